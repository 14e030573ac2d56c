// A gain that glides to its target by 4 % of the way per 16-sample block:
// input, output, mix, level and band gains of the engines. Gains that scale
// audio take the glide sample by sample (ramp), so that a jump of a control
// never steps in the middle of a sound; step() serves values read once per
// block.
#pragma once

#include <cmath>

namespace dsp {

struct SmoothedGain
{
    static constexpr float kBlockStep = 0.04f;
    // The same glide per sample: 1 − 0.96^(1/16), so that 16 samples move as
    // far as one block step.
    static constexpr float kSampleStep = 0.0025481227f;
    static constexpr float kSnap = 1e-6f;

    float current = 1.0f;  // the gain applied in the block after step()
    float target = 1.0f;   // value × scaleA × scaleB
    float value = 1.0f;    // as last set
    float scaleA = 1.0f;   // both scales are 1 in every engine here
    float scaleB = 1.0f;

    void setValue(float v)
    {
        value = v;
        target = v * scaleA * scaleB;
    }

    // One block: 4 % of the remaining way to the target. A gain that falls
    // below 1e-6 in magnitude becomes exactly 0, so that a faded-out path is
    // silent instead of subnormal.
    float step()
    {
        current += (target - current) * kBlockStep;
        if (std::fabs(current) < kSnap)
            current = 0.0f;
        return current;
    }

    // One block, sample by sample: gains[i] is the gain of sample i, and
    // `current` ends where step() would leave it. A gain at rest fills the
    // block with its value.
    void ramp(float* gains)
    {
        if (current == target) {
            for (int i = 0; i < 16; ++i)
                gains[i] = current;
            return;
        }
        float g = current;
        for (int i = 0; i < 16; ++i) {
            g += (target - g) * kSampleStep;
            if (std::fabs(g) < kSnap)
                g = 0.0f;
            gains[i] = g;
        }
        // Within a rounding of the target, the glide is over.
        current = std::fabs(target - g) <= 1e-7f * std::fabs(target) ? target : g;
    }
};

}  // namespace dsp
