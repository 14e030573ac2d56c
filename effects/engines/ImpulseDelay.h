// The delay an engine reports, found the way the rack's compensation sees it:
// the sample at which a path's impulse response peaks.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"

// Feeds an impulse at sample 0 followed by silence, `blocks` blocks of 16,
// through processBlock(float* block) (in place) and answers the index of the
// largest magnitude. Allocates nothing; the caller passes scratch filters.
template <class ProcessBlock>
int32_t impulsePeak(ProcessBlock&& processBlock, int32_t blocks)
{
    int32_t peakAt = 0;
    float peak = 0.0f;
    for (int32_t b = 0; b < blocks; ++b) {
        float block[dsp::kBlockSize] = {};
        if (b == 0)
            block[0] = 1.0f;
        processBlock(block);
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            if (std::fabs(block[n]) > peak) {
                peak = std::fabs(block[n]);
                peakAt = b * dsp::kBlockSize + n;
            }
        }
    }
    return peakAt;
}

// The measured delay of a 2x round trip through an Oversampler (up, then
// down): what a clipper at twice the rate delays its path by, and what the
// clean path beside it must match (Oversampler::delayInPlace).
inline int32_t oversamplerRoundTripDelay()
{
    dsp::Oversampler probe;
    alignas(16) float work[2 * dsp::kBlockSize];
    return impulsePeak(
        [&](float* x) {
            probe.upsample(work, x);
            probe.downsample2x(x, work);
        },
        8);
}
