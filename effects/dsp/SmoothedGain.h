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
    // Factors on top of the value, 1 unless an engine sets them: the FET and
    // opto compressors' mid/side solo mute the output gain through scaleA
    // (0 or 1), the console EQ's phase switch flips its input gain through
    // scaleB (−1 or 1).
    float scaleA = 1.0f;
    float scaleB = 1.0f;

    void setValue(float v)
    {
        value = v;
        target = v * scaleA * scaleB;
    }
    // A new factor glides in like a new value.
    void setScaleA(float a)
    {
        scaleA = a;
        setValue(value);
    }
    void setScaleB(float b)
    {
        scaleB = b;
        setValue(value);
    }

    // Value, target and current all v: no glide (construction defaults).
    void settle(float v)
    {
        setValue(v);
        current = target;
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
    // `current` ends where step() would leave it. The distance to the target
    // shrinks by the same factor each sample (kDecay), taken from the
    // block's start; within a rounding of the target, or where rounding
    // stops it short, the glide is over.
    void ramp(float* gains)
    {
        const float distance = current - target;
        if (distance == 0.0f) {
            for (int i = 0; i < 16; ++i)
                gains[i] = current;
            return;
        }
        for (int i = 0; i < 16; ++i) {
            float g = target + distance * kDecay[i];
            if (std::fabs(g) < kSnap)
                g = 0.0f;
            gains[i] = g;
        }
        // Float rounding leaves the glide some ulps short of the target,
        // where a block no longer moves it: there the glide is over too.
        const float last = gains[15];
        current = last == current || std::fabs(last - target) <= 1e-7f * std::fabs(target) ? target : last;
    }

    // (1 − kSampleStep)^(i + 1): what is left of the distance after sample i.
    static constexpr float kDecay[16] = {0.997451877f, 0.994910248f, 0.992375094f, 0.989846401f,
                                         0.987324151f, 0.984808328f, 0.982298915f, 0.979795897f,
                                         0.977299257f, 0.974808979f, 0.972325046f, 0.969847442f,
                                         0.967376152f, 0.964911159f, 0.962452447f, 0.96f};
};

// The per-sample gains of a dry/wet blend at an output level, both gliding:
// wet = share·level, dry = (1 − share)·level.
inline void rampMixGains(SmoothedGain& wetShare, SmoothedGain& level, float* wet, float* dry)
{
    float share[16];
    wetShare.ramp(share);
    level.ramp(wet);
    for (int i = 0; i < 16; ++i) {
        dry[i] = (1.0f - share[i]) * wet[i];
        wet[i] *= share[i];
    }
}

}  // namespace dsp
