// Block codec of PackedArray. Block layouts (also the packed wave file's):
//   plain:      n values, 2 or 3 bytes each, little-endian two's complement;
//   bit-packed: u8 width, i32 base (the block's smallest value), then n values
//               (value - base) in `width` bits each, least significant bit first;
//   difference: u8 width, i32 base (the block's first value), then n - 1 first
//               differences, zigzag-mapped to unsigned, in `width` bits each.
#include "sampledata/PackedArray.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sampledata/ByteOrder.h"
#include "sampledata/PackedKernels.h"

static_assert(std::endian::native == std::endian::little, "the bit reader loads words little-endian");

namespace {

constexpr size_t kPadding = 8;   // wide reads may look up to 7 bytes past the last value

using packedkernels::zigzag;

// The width of the highest set bit: 0 needs 0 bits, 1 needs 1, 255 needs 8 and 256 needs 9.
inline unsigned bitsNeeded(uint32_t v) { return v == 0 ? 0 : unsigned(32 - std::countl_zero(v)); }

// Appends fields of any width up to 32 bits to a byte vector, lowest bits first. At most 7 bits
// wait between calls, so a new field reaches bit 39 at most and fits the 64-bit accumulator. A
// value must have no bits above its width, or it would spoil the next field. Example: put(5, 3)
// and put(3, 2) give 5 + 3 * 8 = 29, which flush writes as one byte.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t value, unsigned width)
    {
        acc_ |= uint64_t(value) << fill_;
        fill_ += width;
        while (fill_ >= 8) {
            out_.push_back(uint8_t(acc_));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    // Fills the last byte up with zero bits, so that the next block starts on a whole byte.
    void flush()
    {
        if (fill_ > 0)
            out_.push_back(uint8_t(acc_));
        acc_ = 0;
        fill_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    unsigned fill_ = 0;
};

// Rounds up to whole bytes: 100 values of 13 bits are 1300 bits, hence 163 bytes. The product is
// taken in 64 bits so that it cannot overflow.
size_t streamBytes(uint32_t values, unsigned width) { return (uint64_t(values) * width + 7) / 8; }

}  // namespace

PackedArray::PackedArray(PackedArray&&) noexcept = default;
PackedArray& PackedArray::operator=(PackedArray&&) noexcept = default;

PackedArray::~PackedArray()
{
    // Unchain iteratively: a very long chain must not recurse deeply.
    std::unique_ptr<PackedArray> piece = std::move(next_);
    // The move takes the next piece out before the old one is deleted, so each piece dies with an
    // empty next_ and its destructor has nothing left to unchain.
    while (piece)
        piece = std::move(piece->next_);
}

void PackedArray::clear()
{
    std::unique_ptr<PackedArray> piece = std::move(next_);
    while (piece)
        piece = std::move(piece->next_);
    data_.clear();
    // clear() alone keeps the capacity, which packedSize would go on counting.
    data_.shrink_to_fit();
    offsets_.clear();
    offsets_.shrink_to_fit();
    frames_ = 0;
    pieceFrames_ = 0;
    view_ = nullptr;
    // The view pointers, here and in the freed pieces, are gone by now, so the memory they pointed
    // into may be released.
    owner_.reset();
}

size_t PackedArray::view16Size(uint32_t count)
{
    constexpr uint32_t kPieceFrames = kBlocksPerPiece * kBlockFrames;
    size_t total = 0;
    for (uint32_t first = 0; first < count;) {
        const uint32_t frames = std::min(kPieceFrames, count - first);
        // Two bytes a frame and one 32-bit offset for each block begun, the same amounts that
        // view16 sets up, counted without building anything.
        total += size_t(frames) * 2 + (frames + kBlockFrames - 1) / kBlockFrames * sizeof(uint32_t);
        first += frames;
    }
    return total;
}

// Makes an array that reads 16-bit samples where they lie, copying none; only the block offsets
// are allocated. The samples must stay in place as long as the array is used, which is what owner
// is for. Null or no frames give an empty array, and owner is then not kept.
PackedArray PackedArray::view16(const int16_t* frames, uint32_t count, std::shared_ptr<const void> owner)
{
    constexpr uint32_t kPieceFrames = kBlocksPerPiece * kBlockFrames;
    PackedArray array;
    if (frames == nullptr || count == 0)
        return array;
    array.mode_ = kPlain;
    array.bits_ = 16;
    array.frames_ = count;
    // Only the first piece holds the owner; the views of the later pieces rely on it as well.
    array.owner_ = std::move(owner);
    PackedArray* piece = &array;
    for (uint32_t first = 0;;) {
        piece->pieceFrames_ = std::min(kPieceFrames, count - first);
        piece->view_ = reinterpret_cast<const uint8_t*>(frames + first);
        piece->offsets_.resize((piece->pieceFrames_ + kBlockFrames - 1) / kBlockFrames);
        // Counted from the piece's own view_, which already points at its first frame, so each
        // piece's offsets start at 0 again.
        for (size_t b = 0; b < piece->offsets_.size(); ++b)
            piece->offsets_[b] = uint32_t(b * kBlockFrames * 2);
        first += piece->pieceFrames_;
        // Tested before a piece is added, so a count that fills its pieces exactly leaves no empty
        // one at the end.
        if (first >= count)
            break;
        piece = array.appendPiece();
    }
    return array;
}

// Adds an empty piece at the tail of the chain and returns it. It inherits mode and bit depth but
// not the frame total: frames_ is set on the head only, and the decoder reads it there.
PackedArray* PackedArray::appendPiece()
{
    PackedArray* last = this;
    while (last->next_)
        last = last->next_.get();
    last->next_ = std::make_unique<PackedArray>();
    last->next_->mode_ = mode_;
    last->next_->bits_ = bits_;
    return last->next_.get();
}

void PackedArray::encode(const int32_t* values, uint32_t frames, int mode, int bits)
{
    clear();
    // 0 and below store plainly, 1 packs bits and anything higher codes differences. A bit depth
    // other than 16 is taken as 24.
    mode_ = mode <= 0 ? kPlain : (mode == 1 ? kBitPacked : kDiffCoded);
    bits_ = bits == 16 ? 16 : 24;
    frames_ = frames;
    // For 16 bits these are 32767 and -32768. Clipping to them keeps plain values within their
    // bytes and keeps differences to 25 bits.
    const int32_t hi = (1 << (bits_ - 1)) - 1;
    const int32_t lo = -hi - 1;
    std::vector<int32_t> clipped(std::min<uint32_t>(frames, kBlocksPerPiece * kBlockFrames));
    PackedArray* piece = this;
    uint32_t done = 0;
    // The second condition lets an empty input through once, so that the head still gets its
    // padding, which exportBlocks later subtracts.
    while (done < frames || piece == this) {
        const uint32_t n = std::min<uint32_t>(frames - done, kBlocksPerPiece * kBlockFrames);
        for (uint32_t i = 0; i < n; ++i)
            clipped[i] = std::clamp(values[done + i], lo, hi);
        piece->encodePiece(clipped.data(), n);
        done += n;
        if (done >= frames)
            break;
        piece = appendPiece();
    }
}

void PackedArray::encodeFloats(const float* samples, uint32_t frames, int mode, int bits)
{
    const double fullScale = bits == 16 ? 32768.0 : 8388608.0;
    std::vector<int32_t> values(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // At 16 bits 0.5 becomes 16384, while 1.0 would be 32768 and is held at 32767; -1.0 gives
        // -32768 exactly. NaN fails each comparison, v == v included, and ends as 0.
        const double v = double(samples[i]) * fullScale;
        // Saturate before converting: NaN and huge values must not be UB.
        values[i] = v >= fullScale - 1 ? int32_t(fullScale - 1)
                    : v <= -fullScale  ? int32_t(-fullScale)
                    : v == v           ? int32_t(std::lround(v))
                                       : 0;
    }
    encode(values.data(), frames, mode, bits);
}

// Encodes one piece's frames, at most kBlocksPerPiece blocks, into data_ and notes where each
// block starts. The values must already be clipped. Each block carries its own base and width, so
// decoding can start at any block without the ones before it.
void PackedArray::encodePiece(const int32_t* values, uint32_t frames)
{
    pieceFrames_ = frames;
    const uint32_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;
    offsets_.resize(blocks);
    data_.clear();
    for (uint32_t b = 0; b < blocks; ++b) {
        offsets_[b] = uint32_t(data_.size());
        const int32_t* v = values + size_t(b) * kBlockFrames;
        const uint32_t n = std::min<uint32_t>(kBlockFrames, frames - b * kBlockFrames);
        if (mode_ == kPlain) {
            for (uint32_t i = 0; i < n; ++i) {
                if (bits_ == 16)
                    le::put16(data_, uint16_t(v[i]));
                else
                    le::put24(data_, v[i]);
            }
            continue;
        }
        // The header bytes go straight into data_, past the writer. That keeps the order right
        // only because the writer holds no bits until the first put.
        BitWriter writer(data_);
        if (mode_ == kBitPacked) {
            const auto [mn, mx] = std::minmax_element(v, v + n);
            // Example: 100, 103 and 107 have base 100 and a spread of 7, so the width is 3 and the
            // fields are 0, 3 and 7. A block of equal values gets width 0 and consists of its five
            // header bytes alone.
            const unsigned width = bitsNeeded(uint32_t(*mx) - uint32_t(*mn));
            data_.push_back(uint8_t(width));
            le::put32(data_, uint32_t(*mn));
            for (uint32_t i = 0; i < n; ++i)
                writer.put(uint32_t(v[i]) - uint32_t(*mn), width);
        } else {
            uint32_t widest = 0;
            // Joining the mapped differences with OR keeps the highest bit of the largest, which
            // is all the width depends on. For 10, 12, 11 the differences 2 and -1 map to 4 and 1;
            // together they give 5, so the width is 3.
            for (uint32_t i = 1; i < n; ++i)
                widest |= zigzag(v[i] - v[i - 1]);
            const unsigned width = bitsNeeded(widest);
            data_.push_back(uint8_t(width));
            le::put32(data_, uint32_t(v[0]));
            for (uint32_t i = 1; i < n; ++i)
                writer.put(zigzag(v[i] - v[i - 1]), width);
        }
        // Must come before the next block notes its offset, or the waiting bits would land inside
        // that block.
        writer.flush();
    }
    // Once per piece is enough: a wide read at the end of an inner block runs into the block after
    // it, and only the last one needs the spare bytes.
    data_.resize(data_.size() + kPadding, 0);
    data_.shrink_to_fit();
}

namespace {

// Whether every value lies within the range of `bits`: value - lowest, taken
// unsigned, is below 2^bits exactly for the values inside it.
bool inSampleRange(const int32_t* values, uint32_t n, int bits)
{
    // For 16 bits, -32768 maps to 0 and 32767 to 65535, while 32768 gives 65536 and -32769 wraps
    // to 0xFFFFFFFF. Since the limit is a power of two, the OR of all results has a bit at or
    // above it exactly when one of them does.
    const uint32_t lowest = uint32_t(-(int32_t(1) << (bits - 1)));
    uint32_t any = 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi32(int32_t(lowest));
    __m128i acc = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
        acc = _mm_or_si128(acc, _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)), low));
    // The two shuffles fold the four lanes together: first the halves are swapped and joined, then
    // the neighbours, until the lowest lane holds the OR of all four.
    acc = _mm_or_si128(acc, _mm_shuffle_epi32(acc, 0x4E));
    acc = _mm_or_si128(acc, _mm_shuffle_epi32(acc, 0xB1));
    any = uint32_t(_mm_cvtsi128_si32(acc));
#endif
    for (; i < n; ++i)
        any |= uint32_t(values[i]) - lowest;
    return (any >> bits) == 0;
}

// out[i] = values[i] * scale for n values.
void scaleToFloats(const int32_t* values, uint32_t n, float scale, float* out)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 k = _mm_set1_ps(scale);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i))), k));
#endif
    // Takes the up to three values left over, or all of them where SSE2 is not built in.
    for (; i < n; ++i)
        out[i] = float(values[i]) * scale;
}

// Walks the stored blocks of one channel (the packed wave file's layout),
// checking each as it goes: its bytes lie inside `blocks` after the previous
// block's (so a file cannot declare more frames than its bytes hold), its
// width is sane and every value lies within the sample range. The values of
// each block go to sink(first frame, values, count), each block's size to
// sizes. False at the first fault.
template <typename Sink>
bool walkStoredBlocks(int mode, int bits, uint32_t frames, std::span<const uint8_t> blocks,
                      std::span<const uint32_t> offsets, std::vector<size_t>& sizes, Sink sink)
{
    const uint32_t blockTotal = (frames + PackedArray::kBlockFrames - 1) / PackedArray::kBlockFrames;
    // An exact match is required, which also keeps every offsets[b] below within its span.
    if (offsets.size() != blockTotal)
        return false;
    const int32_t hi = (1 << (bits - 1)) - 1;
    const int32_t lo = -hi - 1;
    sizes.assign(blockTotal, 0);
    uint8_t scratch[PackedArray::kMaxBlockBytes + kPadding];
    uint32_t fields[PackedArray::kBlockFrames];
    int32_t values[PackedArray::kBlockFrames];
    for (uint32_t b = 0; b < blockTotal; ++b) {
        const uint32_t first = b * PackedArray::kBlockFrames;
        const uint32_t n = std::min<uint32_t>(PackedArray::kBlockFrames, frames - first);
        const size_t at = offsets[b];
        // Blocks may have gaps between them but may neither overlap nor go backwards. An offset
        // right at the end passes here with no room left and is refused by the size tests that
        // follow.
        if (at > blocks.size() || (b > 0 && at < size_t(offsets[b - 1]) + sizes[b - 1]))
            return false;
        const uint8_t* p = blocks.data() + at;
        const size_t room = blocks.size() - at;
        if (mode == PackedArray::kPlain) {
            sizes[b] = PackedArray::plainBlockBytes(bits, n);
            if (sizes[b] > room)
                return false;
            if (bits == 16) {
                for (uint32_t i = 0; i < n; ++i)
                    values[i] = int32_t(le::i16(p + 2 * size_t(i)));
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    values[i] = int32_t(le::i24(p + 3 * size_t(i)));
            }
            sink(first, values, n);
            continue;
        }
        // The header, one width byte and a four-byte base, has to be there before it is read.
        if (room < 5)
            return false;
        const unsigned width = p[0];
        if (width > 32)
            return false;
        // The first value of a difference block is its base, so one field fewer is stored; a block
        // of one frame has none and takes 5 bytes.
        const uint32_t count = mode == PackedArray::kBitPacked ? n : n - 1;
        // Four frames at width 10 take 5 + 5 = 10 bytes when bit-packed and 5 + 4 = 9 as
        // differences.
        sizes[b] = 5 + streamBytes(count, width);
        if (sizes[b] > room)
            return false;
        // Wide reads look up to 7 bytes past the stream: read in place when
        // the buffer goes on that far, else through a padded copy.
        const uint8_t* stream = p + 5;
        if (sizes[b] + kPadding > room) {
            std::memcpy(scratch, p, sizes[b]);
            std::memset(scratch + sizes[b], 0, kPadding);
            stream = scratch + 5;
        }
        const uint32_t base = le::u32(p + 1);
        if (mode == PackedArray::kBitPacked) {
            // Unpacked in one pass of independent reads, then range-checked.
            packedkernels::unpackFields(stream, 0, count, width, fields);
            uint32_t widest = 0;
            for (uint32_t i = 0; i < n; ++i)
                widest = std::max(widest, fields[i]);
            // Fields are unsigned, so the base is the lower bound and base plus the widest field
            // the highest value; checking these two covers the whole block. The sum is taken in 64
            // bits because a 32-bit field could carry it past the int range.
            if (int32_t(base) < lo || int64_t(int32_t(base)) + int64_t(widest) > hi)
                return false;
            for (uint32_t i = 0; i < n; ++i)
                values[i] = int32_t(base + fields[i]);
        } else {
            // Summed with 32-bit wrap-round: every earlier value lies in the
            // sample range (at most 24 bits) and a difference in 32 bits, so
            // the first value that leaves the range still lies outside it
            // after the wrap, and the block check refuses it.
            values[0] = int32_t(base);
            packedkernels::unpackFields(stream, 0, count, width, fields);
            packedkernels::sumDifferences(fields, count, base, values + 1);
            if (!inSampleRange(values, n, bits))
                return false;
        }
        // A block is handed on only after its own checks, but before later blocks are looked at.
        // On a false return a sink may therefore have received the blocks ahead of the fault.
        sink(first, values, n);
    }
    return true;
}

// Expects a mode of 0 or more, which the callers check; 2 and above all mean differences.
int storedMode(int mode) { return mode == 0 ? PackedArray::kPlain : (mode == 1 ? PackedArray::kBitPacked : PackedArray::kDiffCoded); }

}  // namespace

// Takes over stored blocks without re-encoding them. The first walk decodes and checks everything
// with a sink that does nothing, and only then are bytes copied, so a false return leaves the
// array empty.
bool PackedArray::assignBlocks(int mode, int bits, uint32_t frames, std::span<const uint8_t> blocks,
                               std::span<const uint32_t> offsets)
{
    // Frees the old contents at once, so blocks must not point into this array's own data.
    clear();
    if ((bits != 16 && bits != 24) || mode < 0)
        return false;
    const int m = storedMode(mode);
    std::vector<size_t> sizes;
    if (!walkStoredBlocks(m, bits, frames, blocks, offsets, sizes, [](uint32_t, const int32_t*, uint32_t) {}))
        return false;
    const uint32_t blockTotal = uint32_t(sizes.size());

    // Copy into pieces of kBlocksPerPiece blocks.
    mode_ = m;
    bits_ = bits;
    frames_ = frames;
    PackedArray* piece = this;
    // As in encode, zero frames go through once and leave a head with nothing but padding.
    for (uint32_t firstBlock = 0; firstBlock < blockTotal || piece == this;) {
        const uint32_t count = std::min<uint32_t>(kBlocksPerPiece, blockTotal - firstBlock);
        // Each piece but the last is full; the last takes the frames that remain, whose final
        // block may be short.
        piece->pieceFrames_ = std::min<uint32_t>(count * kBlockFrames, frames - firstBlock * kBlockFrames);
        piece->offsets_.resize(count);
        // The padding is counted in from the start, so that the appends and the final resize fit
        // in one allocation.
        size_t bytes = kPadding;
        for (uint32_t b = 0; b < count; ++b)
            bytes += sizes[firstBlock + b];
        piece->data_.reserve(bytes);
        for (uint32_t b = 0; b < count; ++b) {
            // Offsets are counted anew from the start of the piece. The blocks come to lie back to
            // back, whatever gaps the input had, and exportBlocks relies on that.
            piece->offsets_[b] = uint32_t(piece->data_.size());
            const uint8_t* p = blocks.data() + offsets[firstBlock + b];
            piece->data_.insert(piece->data_.end(), p, p + sizes[firstBlock + b]);
        }
        piece->data_.resize(piece->data_.size() + kPadding, 0);
        firstBlock += count;
        if (firstBlock >= blockTotal)
            break;
        piece = appendPiece();
    }
    return true;
}

bool PackedArray::decodeStoredBlocks(int mode, int bits, uint32_t frames, std::span<const uint8_t> blocks,
                                     std::span<const uint32_t> offsets, float* out)
{
    if ((bits != 16 && bits != 24) || mode < 0)
        return false;
    // The full scale is 32768 for 16 bits and 8388608 for 24. Unlike decode, no gain is applied
    // here.
    const float scale = 1.0f / float(1 << (bits - 1));
    std::vector<size_t> sizes;
    return walkStoredBlocks(storedMode(mode), bits, frames, blocks, offsets, sizes,
                            [out, scale](uint32_t first, const int32_t* values, uint32_t n) {
                                scaleToFloats(values, n, scale, out + first);
                            });
}

bool PackedArray::decodeStoredBlocks16(int mode, uint32_t frames, std::span<const uint8_t> blocks,
                                       std::span<const uint32_t> offsets, int16_t* out)
{
    if (mode < 0)
        return false;
    std::vector<size_t> sizes;
    // Every value lies in the 16-bit range: the walk refuses a block otherwise.
    return walkStoredBlocks(storedMode(mode), 16, frames, blocks, offsets, sizes,
                            [out](uint32_t first, const int32_t* values, uint32_t n) {
                                for (uint32_t i = 0; i < n; ++i)
                                    out[first + i] = int16_t(values[i]);
                            });
}

size_t PackedArray::packedSize() const
{
    size_t total = 0;
    // A view counts two bytes a frame although the samples belong to its owner. For stored data
    // the capacity is counted, not the size, since that is what is allocated.
    for (const PackedArray* piece = this; piece != nullptr; piece = piece->next_.get())
        total += (piece->view_ != nullptr ? size_t(piece->pieceFrames_) * 2 : piece->data_.capacity())
                 + piece->offsets_.capacity() * sizeof(uint32_t);
    return total;
}

// Hands count values from frame first on to sink(index, value), one block a pass, and zeros for
// what lies past the end. Without a position, a start inside a difference block means summing that
// block from its beginning. pos carries the last value from call to call, so that consecutive
// reads skip this work; it must be used with the same array throughout.
template <typename Sink>
void PackedArray::decodeRange(uint32_t first, uint32_t count, DecodePos* pos, Sink sink) const
{
    constexpr uint32_t kPieceFrames = kBlocksPerPiece * kBlockFrames;
    // A nextFrame of 0 stands for no position. Nothing is lost by that, since frame 0 starts a
    // block and needs no earlier value.
    const bool known = pos != nullptr && pos->nextFrame != 0;
    bool haveLast = known && pos->nextFrame == first;
    int32_t last = haveLast ? pos->lastValue : 0;
    uint32_t outIndex = 0;
    // Fields and values are taken a run at a time, on the stack (the audio
    // thread decodes packed samples).
    constexpr uint32_t kRun = 256;
    uint32_t fields[kRun];
    int32_t values[kRun];
    // Example: the last call ended with nextFrame 100 and this one asks from 99. The kept value is
    // frame 99, so it is given out and decoding goes on at 100, with no need to sum the block
    // again.
    if (known && count > 0 && first + 1 == pos->nextFrame) {
        // One frame back: the value the last call ended on, then on from there.
        last = pos->lastValue;
        haveLast = true;
        sink(0, last);
        outIndex = 1;
        ++first;
        --count;
    }

    while (count > 0 && first < frames_) {
        const PackedArray* piece = this;
        // Each piece but the last holds exactly kPieceFrames, so the division tells how many links
        // to follow.
        for (uint32_t skip = first / kPieceFrames; skip > 0 && piece->next_; --skip)
            piece = piece->next_.get();
        const uint32_t inPiece = first % kPieceFrames;
        const uint32_t block = inPiece / kBlockFrames;
        const uint32_t within = inPiece % kBlockFrames;
        const uint32_t blockFrames = std::min<uint32_t>(kBlockFrames, piece->pieceFrames_ - block * kBlockFrames);
        // Stops at the end of the block, since the next one has its own width and base; the outer
        // loop then moves on to it.
        const uint32_t n = std::min<uint32_t>(count, blockFrames - within);
        const uint8_t* p = piece->bytes() + piece->offsets_[block];

        if (mode_ == kPlain) {
            if (bits_ == 16) {
                for (uint32_t i = 0; i < n; ++i)
                    sink(outIndex + i, last = le::i16(p + 2 * (within + i)));
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    sink(outIndex + i, last = le::i24(p + 3 * (within + i)));
            }
        } else if (mode_ == kBitPacked) {
            const unsigned width = p[0];
            const uint32_t base = le::u32(p + 1);
            for (uint32_t done = 0; done < n;) {
                const uint32_t m = std::min(kRun, n - done);
                packedkernels::unpackFields(p + 5, within + done, m, width, fields);
                for (uint32_t i = 0; i < m; ++i)
                    sink(outIndex + done + i, int32_t(base + fields[i]));
                done += m;
            }
            // The last run's fields are still in the buffer. For n = 600 the runs are 256, 256 and
            // 88, and 599 % 256 = 87 is the last of them.
            last = int32_t(base + fields[(n - 1) % kRun]);
        } else {
            const unsigned width = p[0];
            uint32_t value;
            uint32_t index;   // index within the block of `value`
            if (within == 0) {
                value = le::u32(p + 1);
                index = 0;
                sink(outIndex, int32_t(value));
            } else if (haveLast) {
                // The carried value is the frame just before first, at index within - 1 of this
                // block, and the difference with that same index leads on to first.
                value = uint32_t(last);
                index = within - 1;
            } else {
                // No carried position: run the differences from the block start.
                value = le::u32(p + 1);
                // Frame within - 1 is reached after within - 1 differences: for within = 300 that
                // is 299, taken as runs of 256 and 43. The single values are not wanted here, only
                // the running sum.
                for (uint32_t done = 0; done + 1 < within;) {
                    const uint32_t m = std::min(kRun, within - 1 - done);
                    packedkernels::unpackFields(p + 5, done, m, width, fields);
                    value = packedkernels::sumDifferences(fields, m, value, values);
                    done += m;
                }
                index = within - 1;
            }
            // Difference `index` of the block leads to its frame index + 1.
            for (uint32_t emitted = within == 0 ? 1 : 0; emitted < n;) {
                // The frame at the block's start has already gone out from the base, so emitted
                // then begins at 1 and the runs cover the other n - 1 frames.
                const uint32_t m = std::min(kRun, n - emitted);
                packedkernels::unpackFields(p + 5, index, m, width, fields);
                value = packedkernels::sumDifferences(fields, m, value, values);
                for (uint32_t i = 0; i < m; ++i)
                    sink(outIndex + emitted + i, values[i]);
                emitted += m;
                index += m;
            }
            last = int32_t(value);
        }
        haveLast = true;
        outIndex += n;
        first += n;
        count -= n;
    }
    // Whatever is still asked for lies past the last frame and is given as silence. first does not
    // move on here, so a read that runs over the end leaves nextFrame at the end.
    for (uint32_t i = 0; i < count; ++i)
        sink(outIndex + i, 0);
    if (pos != nullptr) {
        pos->nextFrame = first;
        pos->lastValue = last;
    }
}

void PackedArray::decode(const PackedArray& array, float* out, uint32_t first, uint32_t count, DecodePos* pos)
{
    // Gain and full scale are joined into one factor, so each value costs a single multiplication.
    // Both are taken from the head and hold for the whole chain.
    const float scale = array.gain_ / float(1 << (array.bits_ - 1));
    array.decodeRange(first, count, pos, [out, scale](uint32_t i, int32_t v) { out[i] = float(v) * scale; });
}

// Gives the stored integers as they are, with neither the gain nor the scaling of decode.
void PackedArray::decodeInts(int32_t* out, uint32_t first, uint32_t count, DecodePos* pos) const
{
    decodeRange(first, count, pos, [out](uint32_t i, int32_t v) { out[i] = v; });
}

void PackedArray::exportBlocks(std::vector<uint8_t>& blocks, std::vector<uint32_t>& offsets) const
{
    for (const PackedArray* piece = this; piece != nullptr; piece = piece->next_.get()) {
        // The padding is no part of the last block and is left out; a view has none and ends after
        // two bytes a frame.
        const size_t end = piece->view_ != nullptr ? size_t(piece->pieceFrames_) * 2 : piece->data_.size() - kPadding;
        const uint8_t* bytes = piece->bytes();
        for (size_t b = 0; b < piece->offsets_.size(); ++b) {
            const size_t from = piece->offsets_[b];
            const size_t to = b + 1 < piece->offsets_.size() ? piece->offsets_[b + 1] : end;
            // Taken before the bytes are added. The offsets run on over all pieces and count from
            // the start of the output vector, including anything it already held on entry.
            offsets.push_back(uint32_t(blocks.size()));
            blocks.insert(blocks.end(), bytes + from, bytes + to);
        }
    }
}
