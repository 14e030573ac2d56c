// A gain that follows its target by 4 % of the distance per 16-sample block,
// taken sample by sample where it scales audio.
#pragma once

#include <cmath>

#include "effects/dsp/SmoothedGain.h"

// target = base · factor1 · factor2; the factors stay 1 in this system, the
// owner sets base. Per block current moves 0.04 of the way, and a current
// whose magnitude falls below 0.000001 snaps to exactly 0, so a faded-out
// gain stops producing subnormal products.
struct GainRamp
{
    static constexpr float kStep = 0.04f;
    static constexpr float kSnap = 0.000001f;

    float current = 0.0f;
    float target = 0.0f;
    float base = 0.0f;
    float factor1 = 1.0f;
    float factor2 = 1.0f;

    // A ramp resting at `value`.
    static GainRamp at(float value) { return {value, value, value, 1.0f, 1.0f}; }

    void setBase(float value)
    {
        base = value;
        target = base * factor1 * factor2;
    }

    // At its target for good: ramp() fills a block with `current` and
    // leaves it there (a gain below the snap would become 0 instead).
    bool resting() const { return current == target && (current == 0.0f || std::fabs(current) >= kSnap); }

    // One block's step; answers the new current gain.
    float step()
    {
        current += (target - current) * kStep;
        if (std::fabs(current) < kSnap)
            current = 0.0f;
        return current;
    }

    // One block sample by sample (the glide of dsp::SmoothedGain::ramp):
    // gains[i] for sample i; `current` ends as step() would leave it, and is
    // answered.
    float ramp(float* gains)
    {
        dsp::SmoothedGain glide;
        glide.current = current;
        glide.target = target;
        glide.ramp(gains);
        current = std::fabs(glide.current) < kSnap ? 0.0f : glide.current;
        return current;
    }
};
