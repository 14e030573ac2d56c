// The compressed sample block codec: 512 signed 24-bit samples per channel
// block, a three-tap integer predictor with two free coefficients per block,
// residuals in groups of 32 with a small variable-length code; stereo as a
// sum and a halved difference.
#pragma once

#include <cstdint>

namespace dsp {

// Samples per channel block, and the most words a block may take (the block
// header counts its words in 9 bits).
inline constexpr int32_t kCodecBlockSamples = 512;
inline constexpr int32_t kCodecMaxBlockWords = 512;
// Residuals per group of one k.
inline constexpr int32_t kCodecGroupSize = 32;

// Fields go into 32-bit words least significant bit first.
class BitWriter
{
public:
    void begin(uint32_t* words);
    // The low `bits` bits of value (1..32).
    void write(uint32_t value, int32_t bits);
    // Writes out the partial last word (its high bits zero); the words written.
    int32_t finish();

private:
    uint64_t pending_ = 0;  // bits not yet stored, lowest first
    int32_t pendingBits_ = 0;
    uint32_t* out_ = nullptr;
    int32_t wordsWritten_ = 0;
};

// Reads fields back within a given number of words; reading past them sets
// overrun() and gives zeros.
class BitReader
{
public:
    void begin(const uint32_t* words, int32_t wordCount);
    uint32_t read(int32_t bits);  // 1..32
    bool overrun() const { return overrun_; }
    // Words started so far.
    int32_t wordsUsed() const { return int32_t(next_ - start_); }

private:
    uint64_t current_ = 0;
    int32_t unread_ = 0;
    const uint32_t* start_ = nullptr;
    const uint32_t* next_ = nullptr;
    const uint32_t* end_ = nullptr;
    bool overrun_ = false;
};

// One channel's encoder: chooses the predictor pair (B, C) for each block,
// starting its search from the previous block's pair.
//
// Prediction: P = −B − C − 16 (the weights sum to −16), residual
// e[n] = x[n] + ((B·x[n−1] + C·x[n−2] + P·x[n−3]) >> 4) for n ≥ 3, e[0..2] = 0.
class BlockEncoder
{
public:
    static constexpr int32_t kInitialB = -40;
    static constexpr int32_t kInitialC = 16;

    // Block counter 0, B and C to their initial values.
    void reset();
    // 1: descent, with the coarse grid on every second block; 2: descent and
    // the coarse grid; 3: and a fine grid when the coarse one helped; above 3:
    // exhaustive search.
    void setEffort(int32_t level) { effort_ = level; }
    // Codes 512 samples (values outside 24 bits are clamped) into `words`,
    // which must hold kCodecMaxBlockWords; answers the words written (1..512).
    int32_t encode(uint32_t* words, const int32_t* block);

    // Estimated bits of one group: the code lengths plus k·count plus 4.
    static int32_t groupCost(const int32_t* residuals, int32_t count);

    int32_t coefficientB() const { return b_; }
    int32_t coefficientC() const { return c_; }
    int32_t blockCounter() const { return blockCounter_; }

private:
    // Sum of groupCost over the 16 groups for the pair (b, c).
    int32_t cost(const int32_t* block, int32_t b, int32_t c);
    void chooseCoefficients(const int32_t* block);
    void gridSearch(const int32_t* block, int32_t centreB, int32_t centreC, int32_t step,
                    int32_t& bestB, int32_t& bestC, int32_t& bestCost);

    int32_t blockCounter_ = 0;
    int32_t b_ = kInitialB;
    int32_t c_ = kInitialC;
    int32_t effort_ = 1;
    BitWriter writer_;
    int32_t residuals_[kCodecBlockSamples] = {};
    int32_t clamped_[kCodecBlockSamples] = {};
    bool reportedClamp_ = false;  // the log hears of clamping once per encoder
};

// The residuals of x under (b, c); e[0..2] = 0.
void codecResiduals(int32_t* residuals, const int32_t* x, int32_t b, int32_t c);

// Two channel encoders and the work area of the sum and difference channels.
class StereoBlockEncoder
{
public:
    // Both channels: block counter 0, B −40, C 16.
    void reset();
    void setEffort(int32_t level);

    // One block of 512 samples: the words written.
    int32_t encodeMono(uint32_t* words, const int32_t* block);
    // Left and right as A = L + R and D = (L − R) >> 1, two blocks (A first);
    // `words` must hold 2·kCodecMaxBlockWords. Samples are clamped to 23 bits
    // so that the sum fits the block's 24-bit start values.
    int32_t encodeStereo(uint32_t* words, const int32_t* left, const int32_t* right);
    // Two independent channels, two blocks.
    int32_t encodeDual(uint32_t* words, const int32_t* first, const int32_t* second);

private:
    int32_t work_[2 * kCodecBlockSamples] = {};
    BlockEncoder channels_[2];
};

// Decodes blocks; keeps nothing from block to block. Every call is told how
// many words the stream still holds: a block whose word count runs past them,
// whose codes run past its own word count, or whose values leave the range a
// coded block can hold is refused: −1, and the output block is zeros.
class StereoBlockDecoder
{
public:
    // The words consumed (the block's word count), or −1.
    int32_t decodeMono(const uint32_t* words, int32_t wordCount, int32_t* out);
    // L = (A + 2·D) >> 1, R = (A − 2·D) >> 1: where L − R is odd, L comes back
    // one step low.
    int32_t decodeStereo(const uint32_t* words, int32_t wordCount, int32_t* outLeft,
                         int32_t* outRight);
    int32_t decodeDual(const uint32_t* words, int32_t wordCount, int32_t* first, int32_t* second);

private:
    int32_t decodeBlock(BitReader& reader, const uint32_t* words, int32_t wordCount, int32_t* out);

    int32_t work_[2 * kCodecBlockSamples] = {};
    BitReader readers_[2];
};

// The stream container: word 0 the channel count (1 mono, any other value
// stereo block pairs), word 1 the samples per channel, word 2 a float level
// (not read here), then the blocks, the last padded to 512 samples.
inline constexpr int32_t kCodecStreamHeaderWords = 3;
// Samples are integers with 20 fractional bits.
inline constexpr float kCodecSampleScale = 1048576.0f;  // 2^20

// Decodes a whole stream of `streamWords` words into outLeft and outRight
// (each `capacity` floats; a mono stream is copied to outRight), scaling by
// 2^−20. Answers the samples per channel written, 0 for an empty stream, or
// −1 (logged) for a stream that is cut short or corrupt or longer than
// capacity; the samples of blocks that could not be decoded are zeros.
int32_t decodeStream(float* outLeft, float* outRight, int32_t capacity, const uint32_t* stream,
                     int32_t streamWords);

}  // namespace dsp
