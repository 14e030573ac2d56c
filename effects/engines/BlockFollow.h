// Values that follow their targets at block rate: a share of the remaining
// way per block, taken block by block, sample by sample for a gain, or as a
// knob position whose filters are designed again while it moves.
#pragma once

#include <cmath>

#include "effects/dsp/SmoothedGain.h"

// The share of the remaining way that most engines' followed values take
// per block.
inline constexpr float kFollowShare = 0.04f;

// One block's step of a value that follows its target: 4 % (k) of the
// remaining way, exactly 0 below 1e-6 in magnitude.
inline void followTarget(float& current, float target, float k)
{
    current += (target - current) * k;
    if (std::fabs(current) < 1e-6f)
        current = 0.0f;
}

// The same follow taken sample by sample, for a gain that scales audio:
// gains[i] is the gain of sample i, and `current` ends within a rounding of
// where followTarget would leave it (SmoothedGain's glide), so that the gain
// moves without a block-rate staircase.
inline void followTargetRamp(float& current, float target, float* gains)
{
    dsp::SmoothedGain glide;
    glide.current = current;
    glide.setValue(target);
    glide.ramp(gains);
    current = glide.current;
}

// A knob position whose filters are designed again while it moves: it
// follows its target by 4 % of the remaining way per block and takes the
// last 0.0005 at once, so that a turned knob sweeps the sound in small steps
// instead of jumping (a direct-form section whose coefficients jump rings
// with the state it holds). A target set before the engine's first block
// after a reset is taken at once: a slot's set-up does not sweep.
struct KnobGlide
{
    static constexpr float kSnap = 0.0005f;

    float current = 0.0f;
    float target = 0.0f;

    void settle(float v) { current = target = v; }
    // `atOnce`: the engine has not played since its reset.
    void setTarget(float v, bool atOnce)
    {
        target = v;
        if (atOnce)
            current = v;
    }
    bool moving() const { return current != target; }
    // One block; true when the position moved (the owner designs again).
    bool step()
    {
        if (current == target)
            return false;
        current += (target - current) * kFollowShare;
        if (std::fabs(target - current) < kSnap)
            current = target;
        return true;
    }
};
