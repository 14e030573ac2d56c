/*
 * Packs blocks of integer samples into 32-bit words and unpacks them again. The encoder picks a
 * predictor pair (b, c) for each block, stores the first three samples raw and writes the
 * prediction errors in groups, each with its own shift k: a short variable-length code for the
 * high part, then k plain bits. The decoder reads the same fields in the same order and rebuilds
 * each sample from its three predecessors, so the prediction arithmetic must match on both sides.
 * The stereo classes pair two such blocks back to back, and decodeStream walks a whole stream into
 * float buffers.
 */
#include "effects/dsp/BlockCodec.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"

namespace dsp {

namespace {

constexpr int32_t kGroups = kCodecBlockSamples / kCodecGroupSize;  // 16
constexpr int32_t kMaxBlockBits = kCodecMaxBlockWords * 32;

// Header fields (bits).
constexpr int32_t kWordCountBits = 9;
// B is stored as b + 64, so −64..−16 becomes 0..48 and fits 6 bits.
constexpr int32_t kBBits = 6;
// C is stored as c + 63, so −32..64 becomes 31..127 and fits 7 bits.
constexpr int32_t kCBits = 7;
constexpr int32_t kSampleBits = 24;
constexpr int32_t kKBits = 5;
constexpr int32_t kHeaderBits = kWordCountBits + kBBits + kCBits + 3 * kSampleBits;  // 94

// Ranges the encoder searches and stores.
constexpr int32_t kMinB = -64, kMaxB = -16;
constexpr int32_t kMinC = -32, kMaxC = 64;
// Tested between rounds, and a round adds at most 4, so the count can end slightly above it.
constexpr int32_t kDescentLimit = 40;  // cost evaluations of the descent

constexpr int32_t kMax24 = (1 << 23) - 1;
constexpr int32_t kMin24 = -(1 << 23);
// Stereo input is held to 23 bits so that left + right still fits the 24-bit start values: 2 ·
// 4194303 = 8388606.
constexpr int32_t kMax23 = (1 << 22) - 1;
constexpr int32_t kMin23 = -(1 << 22);
// No block our encoder writes decodes to values beyond this; larger ones mean
// a corrupt stream (and would overflow the prediction sums).
constexpr int64_t kLargestDecoded = int64_t(1) << 28;

// Code length (bits) of the high part h = −8..7, at index h + 8.
constexpr int32_t kCodeLength[16] = {8, 8, 7, 6, 5, 4, 3, 2, 2, 3, 4, 5, 6, 7, 8, 8};

// The code of h in stream order, first bit lowest: h ≥ 0 is h + 1 ones and a
// zero (7: eight ones), h < 0 is −h zeros and a one (−8: eight zeros).
uint32_t codeBits(int32_t h)
{
    // Eight equal bits need no closing bit, because no code is longer than eight.
    if (h >= 7)
        return 0xFFu;
    if (h >= 0)
        return (1u << (h + 1)) - 1u;
    if (h <= -8)
        return 0u;
    // For h = −3 this is binary 1000: three zeros, then the one, in stream order, matching the
    // table length of 4.
    return 1u << -h;
}

int32_t bitLength(uint32_t magnitude)
{
    // Zero gives 0, since all 32 bits count as leading zeros.
    return 32 - std::countl_zero(magnitude);
}

// k of a group: 3 bits of the largest magnitude stay in the code.
int32_t groupShift(const int32_t* e, int32_t count)
{
    // Widening to 64 bits before abs keeps the most negative 32-bit value from overflowing.
    uint32_t largest = 0;
    for (int32_t i = 0; i < count; ++i)
        largest = std::max(largest, uint32_t(std::abs(int64_t(e[i]))));
    // Keeps every e >> k within −8..7, the range of the code table. For a largest magnitude of 100
    // (7 bits) k is 4: 100 >> 4 = 6 and −100 >> 4 = −7. A silent group has k = 0.
    return std::max(0, bitLength(largest) - 3);
}

// Exact bits of a block with these residuals.
int32_t blockBits(const int32_t* e)
{
    // Must mirror what encode() writes, since encode() relies on it to decide whether the block
    // fits.
    int32_t bits = kHeaderBits;
    for (int32_t g = 0; g < kGroups; ++g) {
        const int32_t* group = e + g * kCodecGroupSize;
        const int32_t k = groupShift(group, kCodecGroupSize);
        bits += kKBits + k * kCodecGroupSize;
        for (int32_t i = 0; i < kCodecGroupSize; ++i)
            bits += kCodeLength[(group[i] >> k) + 8];
    }
    return bits;
}

int32_t clampCode(int32_t v, int32_t low, int32_t high)
{
    return std::min(std::max(v, low), high);
}

}  // namespace

// ---------------------------------------------------------------------------

void BitWriter::begin(uint32_t* words)
{
    pending_ = 0;
    pendingBits_ = 0;
    out_ = words;
    wordsWritten_ = 0;
}

void BitWriter::write(uint32_t value, int32_t bits)
{
    // Drops the bits above the field, so callers can pass sign-extended negative values directly.
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1;
    // Fields fill each word from the lowest bit up. Fewer than 32 bits are pending on entry, so a
    // field of up to 32 bits fits the 64-bit buffer.
    pending_ |= (uint64_t(value) & mask) << pendingBits_;
    pendingBits_ += bits;
    // One flush per call is enough: 20 pending bits plus 24 make 44, so one word goes out and 12
    // bits remain.
    if (pendingBits_ >= 32) {
        out_[wordsWritten_++] = uint32_t(pending_);
        pending_ >>= 32;
        pendingBits_ -= 32;
    }
}

int32_t BitWriter::finish()
{
    // The unused top bits of the last word are zero. Nothing is added when the data ends exactly
    // on a word boundary.
    if (pendingBits_ > 0) {
        out_[wordsWritten_++] = uint32_t(pending_);
        pending_ = 0;
        pendingBits_ = 0;
    }
    return wordsWritten_;
}

void BitReader::begin(const uint32_t* words, int32_t wordCount)
{
    current_ = 0;
    unread_ = 0;
    start_ = next_ = words;
    end_ = words + std::max(wordCount, 0);
    overrun_ = false;
}

uint32_t BitReader::read(int32_t bits)
{
    // A single word covers any request of up to 32 bits, and it is placed above the bits still
    // unread.
    if (unread_ < bits) {
        // Past the end every bit reads as 0 and overrun_ stays set until the next begin(), so
        // callers can check it after a run of reads.
        if (next_ == end_) {
            overrun_ = true;
            unread_ = 0;
            current_ = 0;
            return 0;
        }
        current_ |= uint64_t(*next_++) << unread_;
        unread_ += 32;
    }
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1;
    const uint32_t value = uint32_t(current_ & mask);
    current_ >>= bits;
    unread_ -= bits;
    return value;
}

// ---------------------------------------------------------------------------

void codecResiduals(int32_t* e, const int32_t* x, int32_t b, int32_t c)
{
    // Makes b + c + p = −16, so after the shift by 4 a constant signal is predicted exactly and
    // leaves residual 0. With b = −16 and c = 0, p is 0 and the residual is x[n] − x[n−1]; with b
    // = −32 and c = 16 it is the second difference.
    const int64_t p = -int64_t(b) - c - 16;
    // The block header carries these three samples in full, so their residuals are zero.
    e[0] = e[1] = e[2] = 0;
    for (int32_t n = 3; n < kCodecBlockSamples; ++n) {
        // 64-bit sums: the searches try pairs beyond the stored ranges.
        const int64_t prediction =
            (b * int64_t(x[n - 1]) + c * int64_t(x[n - 2]) + p * x[n - 3]) >> 4;
        // The shift rounds down; the decoder subtracts the same rounded term, so the rounding
        // cancels.
        e[n] = int32_t(int64_t(x[n]) + prediction);
    }
}

int32_t BlockEncoder::groupCost(const int32_t* residuals, int32_t count)
{
    const int32_t k = groupShift(residuals, count);
    // The constant part is the same for every pair tried; the shift and the code lengths decide
    // between them.
    int32_t bits = k * count + 4;
    for (int32_t i = 0; i < count; ++i)
        bits += kCodeLength[(residuals[i] >> k) + 8];
    return bits;
}

// The pair is the starting point of the next search, so resetting makes the output independent of
// earlier blocks. The effort level and the clamp report flag are not touched.
void BlockEncoder::reset()
{
    blockCounter_ = 0;
    b_ = kInitialB;
    c_ = kInitialC;
}

int32_t BlockEncoder::cost(const int32_t* block, int32_t b, int32_t c)
{
    // Overwrites residuals_, which after a search belong to the last pair tried, not the best one.
    codecResiduals(residuals_, block, b, c);
    int32_t total = 0;
    for (int32_t g = 0; g < kGroups; ++g)
        total += groupCost(residuals_ + g * kCodecGroupSize, kCodecGroupSize);
    return total;
}

// Tries 49 pairs, up to 3 steps from the centre each way. They are not limited to the storable
// ranges; chooseCoefficients clamps the result.
void BlockEncoder::gridSearch(const int32_t* block, int32_t centreB, int32_t centreC, int32_t step,
                              int32_t& bestB, int32_t& bestC, int32_t& bestCost)
{
    for (int32_t i = -3; i <= 3; ++i) {
        for (int32_t j = -3; j <= 3; ++j) {
            const int32_t b = centreB + i * step;
            const int32_t c = centreC + j * step;
            const int32_t candidate = cost(block, b, c);
            // Strictly less, so on a tie the pair found earlier stays.
            if (candidate < bestCost) {
                bestCost = candidate;
                bestB = b;
                bestC = c;
            }
        }
    }
}

void BlockEncoder::chooseCoefficients(const int32_t* block)
{
    // The exhaustive search tries all 49 · 97 = 4753 storable pairs, so its result needs no
    // clamping.
    if (effort_ > 3) {
        int32_t bestCost = 100000;
        for (int32_t b = kMinB; b <= kMaxB; ++b) {
            for (int32_t c = kMinC; c <= kMaxC; ++c) {
                const int32_t candidate = cost(block, b, c);
                if (candidate < bestCost) {
                    bestCost = candidate;
                    b_ = b;
                    c_ = c;
                }
            }
        }
        return;
    }

    // Coordinate descent from the previous block's pair with unit steps; a
    // step that finds nothing better in either direction becomes 0 for the
    // rest of its round and is tried again from 1 in the next one (the other
    // coordinate may have moved the valley): a round in which neither moves
    // ends the search.
    int32_t b = b_, c = c_;
    // From here on best is the cost of the current (b, c); each accepted step updates both
    // together.
    int32_t best = cost(block, b, c);
    int32_t stepB = 1, stepC = 1;
    int32_t evaluations = 0;
    auto descend = [&](int32_t& value, int32_t& step, bool isB) {
        if (step == 0)
            return;
        // value is a reference to b or c, so the other coordinate is taken at its latest position,
        // including a move made earlier in the same round.
        auto costAt = [&](int32_t v) { return isB ? cost(block, v, c) : cost(block, b, v); };
        const int32_t up = costAt(value + step);
        if (up < best) {
            ++evaluations;
            best = up;
            value += step;
            return;
        }
        const int32_t down = costAt(value - step);
        evaluations += 2;  // both directions tried
        if (down < best) {
            best = down;
            value -= step;
            return;
        }
        // Integer division turns a step of 1 into 0.
        step /= -2;
    };
    while (evaluations < kDescentLimit) {
        if (stepB == 0)
            stepB = 1;
        if (stepC == 0)
            stepC = 1;
        descend(b, stepB, true);
        descend(c, stepC, false);
        if (stepB == 0 && stepC == 0)
            break;
    }

    // Level 0 stops after the descent. encode() counts the block first, so level 1 adds the grid
    // on the second, fourth and later even blocks.
    if (effort_ >= 2 || (effort_ == 1 && blockCounter_ % 2 == 0)) {
        int32_t bestB = b, bestC = c, bestCost = best;
        // Steps of 4 reach 12 away from the descent's result, which can escape a local minimum.
        gridSearch(block, b, c, 4, bestB, bestC, bestCost);
        // The fine grid tries the pairs between the coarse points, and is worth its cost only if
        // the coarse grid moved away from the descent's result.
        if (effort_ == 3 && bestCost < best) {
            const int32_t coarseB = bestB, coarseC = bestC;
            gridSearch(block, coarseB, coarseC, 1, bestB, bestC, bestCost);
        }
        b = bestB;
        c = bestC;
    }
    // The descent and the grids may leave the storable ranges. The clamped pair may never have
    // been costed, so encode() computes its residuals afresh; it also seeds the next block.
    b_ = clampCode(b, kMinB, kMaxB);
    c_ = clampCode(c, kMinC, kMaxC);
}

int32_t BlockEncoder::encode(uint32_t* words, const int32_t* input)
{
    // Values beyond 24 bits cannot be stored in the block's start values and
    // could overflow the prediction: clamp them.
    bool clipped = false;
    for (int32_t n = 0; n < kCodecBlockSamples; ++n) {
        clamped_[n] = clampCode(input[n], kMin24, kMax24);
        clipped |= clamped_[n] != input[n];
    }
    // Logged once per encoder; later blocks are clamped silently.
    if (clipped && !reportedClamp_) {
        logDebug("BlockEncoder: samples beyond 24 bits clamped (block %d)\n", blockCounter_ + 1);
        reportedClamp_ = true;
    }
    const int32_t* x = clamped_;

    ++blockCounter_;
    chooseCoefficients(x);
    // Needed even right after the search, which leaves the residuals of another pair in the
    // buffer.
    codecResiduals(residuals_, x, b_, c_);
    // The search works on estimates; a block that would not fit its 9-bit
    // word count is coded with the first difference (B −16, C 0), which
    // always fits 24-bit input (at most 30 bits per sample).
    if (blockBits(residuals_) > kMaxBlockBits) {
        // The fallback pair is kept, so the next block's search starts from it.
        b_ = kMaxB;
        c_ = 0;
        codecResiduals(residuals_, x, b_, c_);
    }

    writer_.begin(words);
    // Placeholder: the length is known only after finish() and is then put into these nine zero
    // bits.
    writer_.write(0, kWordCountBits);
    writer_.write(uint32_t(b_ + 64), kBBits);
    writer_.write(uint32_t(c_ + 63), kCBits);
    for (int32_t n = 0; n < 3; ++n)
        writer_.write(uint32_t(x[n]), kSampleBits);
    for (int32_t g = 0; g < kGroups; ++g) {
        const int32_t* group = residuals_ + g * kCodecGroupSize;
        const int32_t k = groupShift(group, kCodecGroupSize);
        writer_.write(uint32_t(k), kKBits);
        for (int32_t i = 0; i < kCodecGroupSize; ++i) {
            // The shift rounds down, so the low k bits are a non-negative remainder even for
            // negative residuals: −100 with k = 4 gives h = −7 and low bits 12, and −7 · 16 + 12 =
            // −100.
            const int32_t h = group[i] >> k;
            writer_.write(codeBits(h), kCodeLength[h + 8]);
            if (k > 0)
                writer_.write(uint32_t(group[i]), k);
        }
    }
    const int32_t count = writer_.finish();
    // Stored as count − 1, so nine bits cover 1 to 512 words. The OR works because the field was
    // written as zero.
    words[0] |= uint32_t(count - 1);
    return count;
}

// ---------------------------------------------------------------------------

void StereoBlockEncoder::reset()
{
    for (BlockEncoder& channel : channels_)
        channel.reset();
}

void StereoBlockEncoder::setEffort(int32_t level)
{
    for (BlockEncoder& channel : channels_)
        channel.setEffort(level);
}

// Shares channel 0, and so its search start, with the stereo modes. Mixing modes still decodes,
// since every block carries its own pair.
int32_t StereoBlockEncoder::encodeMono(uint32_t* words, const int32_t* block)
{
    return channels_[0].encode(words, block);
}

int32_t StereoBlockEncoder::encodeStereo(uint32_t* words, const int32_t* left, const int32_t* right)
{
    int32_t* sum = work_;
    int32_t* difference = work_ + kCodecBlockSamples;
    for (int32_t n = 0; n < kCodecBlockSamples; ++n) {
        const int32_t l = clampCode(left[n], kMin23, kMax23);
        const int32_t r = clampCode(right[n], kMin23, kMax23);
        sum[n] = l + r;
        difference[n] = (l - r) >> 1;
    }
    const int32_t first = channels_[0].encode(words, sum);
    // Each block ends on a word boundary, so the second starts directly after the first and the
    // decoder finds it from the first one's length.
    return first + channels_[1].encode(words + first, difference);
}

// Codes the two channels independently, with the full 24-bit range instead of the 23 bits of
// encodeStereo.
int32_t StereoBlockEncoder::encodeDual(uint32_t* words, const int32_t* firstChannel,
                                       const int32_t* secondChannel)
{
    const int32_t first = channels_[0].encode(words, firstChannel);
    return first + channels_[1].encode(words + first, secondChannel);
}

// ---------------------------------------------------------------------------

int32_t StereoBlockDecoder::decodeBlock(BitReader& reader, const uint32_t* words, int32_t wordCount,
                                        int32_t* out)
{
    // Cleared first and filled at the very end, so every failure return leaves silence instead of
    // a partial block.
    std::fill(out, out + kCodecBlockSamples, 0);
    if (words == nullptr || wordCount < 1)
        return -1;
    const int32_t declared = int32_t(words[0] & 0x1FFu) + 1;
    if (declared > wordCount)
        return -1;
    // Limited to the declared words, so damaged codes cannot run on into the following block.
    reader.begin(words, declared);
    reader.read(kWordCountBits);
    const int32_t b = int32_t(reader.read(kBBits)) - 64;
    const int32_t c = int32_t(reader.read(kCBits)) - 63;
    const int64_t p = -int64_t(b) - c - 16;
    // 64-bit, so the prediction sums cannot overflow before a corrupt value is caught by the range
    // check.
    int64_t x[kCodecBlockSamples];
    for (int32_t n = 0; n < 3; ++n) {
        // 24-bit two's complement.
        x[n] = int64_t(int32_t(reader.read(kSampleBits) << 8) >> 8);
    }
    for (int32_t g = 0; g < kGroups; ++g) {
        const int32_t k = int32_t(reader.read(kKBits));
        for (int32_t i = 0; i < kCodecGroupSize; ++i) {
            int32_t h;
            // The first bit gives the sign: a one starts h ≥ 0, a zero starts h < 0. The run
            // length then gives the value, and a run of eight ends by itself.
            if (reader.read(1) != 0) {
                int32_t ones = 1;
                for (;;) {
                    if (ones == 8) {
                        h = 7;
                        break;
                    }
                    if (reader.read(1) != 0) {
                        ++ones;
                    } else {
                        h = ones - 1;
                        break;
                    }
                }
            } else {
                int32_t zeros = 1;
                for (;;) {
                    if (zeros == 8) {
                        h = -8;
                        break;
                    }
                    if (reader.read(1) != 0) {
                        h = -zeros;
                        break;
                    }
                    ++zeros;
                }
            }
            const int64_t low = k > 0 ? int64_t(reader.read(k)) : 0;
            // Rebuilds the residual split by encode(): h = −7, k = 4, low = 12 gives −100.
            const int64_t e = h * (int64_t(1) << k) + low;
            const int32_t n = g * kCodecGroupSize + i;
            // The codes of the first three samples are read to stay in step with the stream, but
            // their values come from the header.
            if (n >= 3) {
                const int64_t v = e - ((b * x[n - 1] + c * x[n - 2] + p * x[n - 3]) >> 4);
                if (v > kLargestDecoded || v < -kLargestDecoded)
                    return -1;
                x[n] = v;
            }
        }
        // One check per group is enough: reads past the end return zeros, which end a code after
        // eight bits, so the loops above cannot hang.
        if (reader.overrun())
            return -1;
    }
    // The codes must end in the block's last word.
    if (reader.wordsUsed() != declared)
        return -1;
    for (int32_t n = 0; n < kCodecBlockSamples; ++n)
        out[n] = int32_t(x[n]);
    return declared;
}

int32_t StereoBlockDecoder::decodeMono(const uint32_t* words, int32_t wordCount, int32_t* out)
{
    return decodeBlock(readers_[0], words, wordCount, out);
}

int32_t StereoBlockDecoder::decodeDual(const uint32_t* words, int32_t wordCount, int32_t* first,
                                       int32_t* second)
{
    const int32_t a = decodeBlock(readers_[0], words, wordCount, first);
    if (a < 0) {
        // decodeBlock has already cleared the first output but never reached the second.
        std::fill(second, second + kCodecBlockSamples, 0);
        return -1;
    }
    const int32_t d = decodeBlock(readers_[1], words + a, wordCount - a, second);
    if (d < 0) {
        // The first block decoded properly, so it has to be cleared here to keep the two outputs
        // consistent.
        std::fill(first, first + kCodecBlockSamples, 0);
        return -1;
    }
    return a + d;
}

int32_t StereoBlockDecoder::decodeStereo(const uint32_t* words, int32_t wordCount,
                                         int32_t* outLeft, int32_t* outRight)
{
    int32_t* sum = work_;
    int32_t* difference = work_ + kCodecBlockSamples;
    const int32_t used = decodeDual(words, wordCount, sum, difference);
    if (used < 0) {
        // decodeDual cleared the work buffers, not the caller's outputs.
        std::fill(outLeft, outLeft + kCodecBlockSamples, 0);
        std::fill(outRight, outRight + kCodecBlockSamples, 0);
        return -1;
    }
    for (int32_t n = 0; n < kCodecBlockSamples; ++n) {
        outLeft[n] = (sum[n] + 2 * difference[n]) >> 1;
        outRight[n] = (sum[n] - 2 * difference[n]) >> 1;
    }
    return used;
}

// ---------------------------------------------------------------------------

int32_t decodeStream(float* outLeft, float* outRight, int32_t capacity, const uint32_t* stream,
                     int32_t streamWords)
{
    if (stream == nullptr || streamWords < kCodecStreamHeaderWords) {
        logError("Coded audio: a stream of %d words has no header\n", streamWords);
        return -1;
    }
    // Any other value in the first word is taken as stereo.
    const bool mono = stream[0] == 1;
    // A count above the int32_t range turns negative and is handled like an empty stream.
    const int32_t frames = int32_t(stream[1]);
    if (frames <= 0)
        return 0;
    // On this failure the outputs are left unwritten, unlike the corrupt-block case below.
    if (frames > capacity || outLeft == nullptr || outRight == nullptr) {
        logError("Coded audio: %d samples do not fit %d\n", frames, capacity);
        return -1;
    }
    StereoBlockDecoder decoder;
    int32_t left[kCodecBlockSamples], right[kCodecBlockSamples];
    constexpr float kScale = 1.0f / kCodecSampleScale;
    int32_t at = kCodecStreamHeaderWords;
    for (int32_t start = 0; start < frames; start += kCodecBlockSamples) {
        // Reaches 0 when the stream ends early; decodeBlock then reports failure without reading.
        const int32_t available = streamWords - at;
        const int32_t used = mono ? decoder.decodeMono(stream + at, available, left)
                                  : decoder.decodeStereo(stream + at, available, left, right);
        if (used < 0) {
            logError("Coded audio: the block at word %d is cut short or corrupt; %d of %d "
                     "samples decoded\n",
                     at, start, frames);
            // Blocks decoded so far stay in place and the rest becomes silence, although the call
            // still returns −1.
            std::fill(outLeft + start, outLeft + frames, 0.0f);
            std::fill(outRight + start, outRight + frames, 0.0f);
            return -1;
        }
        at += used;
        // The last block is decoded at full length, but only the frames still wanted are copied.
        const int32_t count = std::min(kCodecBlockSamples, frames - start);
        for (int32_t n = 0; n < count; ++n) {
            outLeft[start + n] = float(left[n]) * kScale;
            // right is not filled for mono, so the left samples go to both outputs.
            outRight[start + n] = float(mono ? left[n] : right[n]) * kScale;
        }
    }
    return frames;
}

}  // namespace dsp
