/*
 * Sums groups of early taps out of a delay line and sets the coefficients of the filters around
 * them. The only state carried between blocks is the caller's offsets array, which readTapGroup
 * reads and updates.
 */
#include "effects/engines/reverb/EarlyTaps.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/DelayLine.h"
#include "effects/dsp/Prewarp.h"

namespace reverb {

int32_t tapDelay(const dsp::DelayLine& line, int32_t n, float x, int32_t offset)
{
    // A block and the cubic read's three samples must fit behind the tap.
    return std::min(offset + static_cast<int32_t>(float(n) * x), line.size() - 20);
}

void readTapGroup(const dsp::DelayLine& line, const EarlyTapGroup& group, float* sum, float x, int32_t offset,
                  float depth, float lfoLeft, float lfoRight, int32_t* offsets)
{
    // Counts wandering taps only: with the kinds fixed, wander, fixed, wander, the last tap uses
    // offsets[1].
    int32_t wandering = 0;
    for (int32_t i = 0; i < group.count; ++i) {
        const EarlyTap& tap = group.taps[i];
        const int32_t base = tapDelay(line, tap.n, x, offset);
        if (tap.wander == EarlyTap::kFixed) {
            // If the first tap wanders, nothing overwrites sum, so it must already hold valid
            // samples.
            if (i == 0 && group.initialise)
                line.readIntScaled(sum, base, tap.gain);
            else
                line.readIntAdd(sum, base, tap.gain);
            continue;
        }
        const float swing = tap.wander == EarlyTap::kPlusLeft    ? depth * lfoLeft
                            : tap.wander == EarlyTap::kPlusRight ? depth * lfoRight
                                                                 : -depth * lfoLeft;
        // A swing beyond the base would ask for samples not written yet: base 10 with swing -25 is
        // held at 0.
        const float target = std::max(float(base) + swing, 0.0f);
        int32_t& current = offsets[wandering++];
        // The returned position is where the next block's glide starts.
        current = line.readCubicAdd(sum, current, target, tap.gain);
    }
}

void setDiffusers(dsp::DelayLine& left1, dsp::DelayLine& left2, dsp::DelayLine& right1, dsp::DelayLine& right2,
                  float diffusion)
{
    left1.coefficient = right1.coefficient = -0.725f * diffusion;
    left2.coefficient = right2.coefficient = -0.64f * diffusion;
}

void designBandPass(dsp::Biquad& left, dsp::Biquad& right, float rate, float highHz, float lowHz)
{
    constexpr float kPi = 3.14159265f;
    constexpr float kTwoPi = 6.283f;  // the design's own 2π
    const float wH = 1.999941f * kPi * dsp::prewarpedHz(highHz, rate);
    const float wL = kTwoPi * lowHz;
    // This is s/(s + wL) times wH/(s + wH), multiplied out.
    left.setFromAnalog(0.0f, wH, 0.0f, 1.0f, wH + wL, wH * wL);
    right.copyDesignFrom(left);
}

}  // namespace reverb
