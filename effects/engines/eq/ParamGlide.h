// One equaliser parameter that moves to a new value over several blocks
// instead of jumping, so that moving a control never clicks.
#pragma once

#include <cstdint>

// Held by value in its owner. An exponential glide (frequencies) moves by a
// factor of 1.005 per block, a linear one (gains in dB, Q) by 0.02 per
// block: at 44100 Hz a frequency doubles in 139 blocks (50 ms) and a gain
// moves 55 dB per second.
struct ParamGlide
{
    static constexpr int32_t kLinear = 0;
    static constexpr int32_t kExponential = 1;   // any mode other than 0

    float current = 0.0f;  // the value the filters are designed from
    float target = 0.0f;   // the value last set
    bool active = false;   // current still moves toward target
    int32_t mode = kLinear;

    static constexpr float kRiseFactor = 1.005f;
    static constexpr float kFallFactor = 0.99502486f;  // 1/1.005
    static constexpr float kLinearStep = 0.02f;

    // A glide at rest at `value`.
    static ParamGlide at(float value, bool exponential)
    {
        return {value, value, false, exponential ? kExponential : kLinear};
    }

    void setTarget(float value)
    {
        target = value;
        active = true;
    }

    // One block. Answers whether the glide was active, including the block
    // in which it arrives (current is then exactly the target).
    bool step()
    {
        if (!active)
            return false;
        const bool falling = current >= target;
        if (mode != kLinear)
            current *= falling ? kFallFactor : kRiseFactor;
        else
            current += falling ? -kLinearStep : kLinearStep;
        if (falling ? current <= target : current >= target) {
            current = target;
            active = false;
        }
        return true;
    }
};
