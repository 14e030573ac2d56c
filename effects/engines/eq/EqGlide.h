// One equaliser parameter that moves to a new value over several blocks
// instead of jumping, so that moving a control never clicks.
#pragma once

#include <cstdint>

// Held by value in its owner. A logarithmic glide (frequencies) moves by a
// factor of 1.005 per block, a linear one (gains in dB, Q) by 0.02 per
// block: at 44100 Hz a frequency doubles in 139 blocks (50 ms) and a gain
// moves 55 dB per second.
struct EqGlide
{
    float current = 0.0f;  // the value the filters are designed from
    float target = 0.0f;   // the value last set
    uint8_t active = 0;    // 1 while current still moves toward target
    uint8_t logarithmic = 0;

    static constexpr float kRiseFactor = 1.005f;
    static constexpr float kFallFactor = 0.99502486f;  // 1/1.005
    static constexpr float kLinearStep = 0.02f;

    // A glide at rest at `value`.
    static EqGlide at(float value, bool isLogarithmic)
    {
        return {value, value, 0, static_cast<uint8_t>(isLogarithmic ? 1 : 0)};
    }

    void setTarget(float value)
    {
        target = value;
        active = 1;
    }

    // One block. Answers whether the glide was active, including the block
    // in which it arrives (current is then exactly the target).
    bool step()
    {
        if (active == 0)
            return false;
        const bool falling = current >= target;
        if (logarithmic != 0)
            current *= falling ? kFallFactor : kRiseFactor;
        else
            current += falling ? -kLinearStep : kLinearStep;
        if (falling ? current <= target : current >= target) {
            current = target;
            active = 0;
        }
        return true;
    }
};
