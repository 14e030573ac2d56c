// One block of 16 samples of one channel, 16-byte aligned inside the object.
#pragma once

#include <cstdint>

namespace dsp {

// Every audio path of the effects runs in blocks of this many samples.
inline constexpr int kBlockSize = 16;

// Channel arrays are plain arrays of buffers: channel 1 is the element after
// channel 0, side-chain channels follow the main channels.
//
// The samples are an aligned member and `samples()` derives the pointer from
// it, so a copied buffer owns its own samples (a stored self-pointer would
// keep pointing into the source).
class alignas(16) SignalBuffer
{
public:
    // Zeroed.
    constexpr SignalBuffer() : block_{} {}

    float* samples() { return block_; }
    const float* samples() const { return block_; }

    constexpr float& operator[](int i) { return block_[i]; }
    constexpr float operator[](int i) const { return block_[i]; }

    // Copies 16 floats from src, which need not be aligned.
    void setFromBlock(const float* src);
    void copyFrom(const SignalBuffer& other);
    // Mode 1: sixteen 1.0; mode 2: the next 16 numbers of the shared noise
    // sequence; any other mode: sixteen 0.0.
    void fill(int32_t mode);
    void clear() { fill(0); }
    // True when a sample is subnormal (nonzero with a zero exponent field);
    // zeros, normal numbers, infinities and NaNs do not count.
    bool hasDenormal() const;

private:
    float block_[kBlockSize];
};

static_assert(sizeof(SignalBuffer) == kBlockSize * sizeof(float));

}  // namespace dsp
