// 2x or 4x oversampling of one 16-sample block around a non-linear stage,
// with a bypass that keeps the same latency.
#pragma once

#include <cstdint>

#include "effects/dsp/Halfband.h"

namespace dsp {

// One per channel. Up: H5 to 2x, then H4 to 4x. Down: H3 from 4x to 2x,
// then H5 to the base rate. The chain delays by about 3 samples at 2x and 4
// at 4x; delayInPlace and bypassWithLatency insert exactly that (the
// `latency()` engines report and add to their dry paths).
//
// Audio thread only; nothing is allocated.
class Oversampler
{
public:
    static constexpr int32_t kLatency2x = 3;  // samples at the base rate
    static constexpr int32_t kLatency4x = 4;

    // Factor 2, all states zero.
    Oversampler() = default;

    // 2 or 4; any other value counts as 2.
    void setFactor(int32_t factor);
    int32_t factor() const { return factor_; }
    int32_t latency() const { return factor_ == 4 ? kLatency4x : kLatency2x; }

    // 16 inputs to 32 (factor 2) or 64 (factor 4) outputs.
    void upsample(float* out, const float* in);
    // 32 to 16, and 16 to 8 (the same stage and state).
    void downsample2x(float* out, const float* in);
    void downsample2xHalfBlock(float* out, const float* in);
    // 8 inputs to 16 at twice the rate (factor 2's stage and state): the way
    // back up from downsample2xHalfBlock.
    void upsample2xHalfBlock(float* out, const float* in);
    // 64 to 16.
    void downsample4x(float* out, const float* in);

    // Delays a 16-sample block in place by latency() samples.
    void delayInPlace(float* block);
    // out = the block delayed by latency() samples through the held input
    // samples; then every filter state and the delayInPlace memory are
    // zeroed, so that switching the stage back on starts from silence.
    void bypassWithLatency(float* out, const float* in);
    // Zeroes every half-band state and the delayInPlace memory.
    void reset();
    // The up- and down-sampling parts cleared, intermediate blocks included.
    void clearInterpolators();

private:
    struct Part
    {
        float block[32] = {};  // the 2x signal between the two stages at 4x
        HalfbandState first;
        HalfbandState second;
    };

    Part up_;
    Part down_;
    int32_t factor_ = 2;
    float delayMemory_[4] = {};  // delayInPlace
    float lastInput_[4] = {};    // in[12 … 15] of the latest block
};

}  // namespace dsp
