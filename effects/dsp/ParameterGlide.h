// A control value that moves to its target in fixed steps, one step per
// 16-sample block, so that a redesigned equaliser band does not zipper.
#pragma once

#include <cstdint>

namespace dsp {

// Multiplicative steps are ×1.005 up and ×0.99502486 down (about 0.043 dB
// per block, a decade in 462 steps); additive steps are 0.001, or 0.01 with
// the coarse-step flag set.
struct ParameterGlide
{
    float current = 0.0f;
    float target = 0.0f;
    uint8_t active = 0;
    int32_t multiplicative = 0;
    uint8_t fineStep = 0;  // set: steps of 0.01 instead of 0.001 (additive mode)

    // Starts a glide to `value` from the current value.
    void setTarget(float value)
    {
        target = value;
        active = 1;
    }

    // Jumps to `value` with no glide.
    void snapTo(float value)
    {
        current = target = value;
        active = 0;
    }

    // One step toward the target. Answers 1 when a glide was active before
    // the call (the value moved, or arrived), else 0. The step that reaches or
    // passes the target lands on it and ends the glide.
    int32_t step()
    {
        if (active == 0)
            return 0;
        const bool down = current >= target;
        float next;
        if (multiplicative != 0)
            next = down ? current * 0.99502486f : current * 1.005f;
        else
            next = down ? current - (fineStep != 0 ? 0.01f : 0.001f)
                        : current + (fineStep != 0 ? 0.01f : 0.001f);
        if (down ? next <= target : next >= target) {
            current = target;
            active = 0;
        } else {
            current = next;
        }
        return 1;
    }
};

}  // namespace dsp
