/*
 * Multiplies blocks of samples by gains that glide from block to block, and spreads mono signals
 * over stereo pairs. The caller keeps one float of state per gain: a ramped call starts from it
 * and leaves there the gain the next block must start from, so consecutive blocks need the same
 * state in playing order. The overloads that take a pan position build a temporary PanLaw and
 * forward to those that take a finished one.
 */
#include "mixer/GainLaws.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kMaxStep = 1.0f / 128.0f;   // per sample, in short blocks
constexpr int kShortBlock = 128;            // frames

// The step towards gain from state for a block, and whether it was limited.
float rampStep(float gain, float state, int frames, bool& limited)
{
    // The extra 1 leaves the last sample one step short of gain, where the next block takes over:
    // 0 to 1 over 255 frames steps by 1/256 and ends at 255/256.
    float step = (gain - state) / static_cast<float>(frames + 1);
    if (frames < kShortBlock)
    {
        // From 0 to 1 over 64 frames would need 1/65 per sample; held to 1/128 the block ends at
        // 0.5. The flag is only set, never cleared, so two calls can share it.
        if (step > kMaxStep)
        {
            step = kMaxStep;
            limited = true;
        }
        else if (step < -kMaxStep)
        {
            step = -kMaxStep;
            limited = true;
        }
    }
    return step;
}

}  // namespace

void rampGain(float gain, float* samples, int frames, float* state)
{
    if (gain == 0.0f && *state == 0.0f)
    {
        std::memset(samples, 0, sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    if (*state == kNoRamp)
        *state = gain;
    // The exact comparison works because an unlimited ramp stores gain itself, not the rounded sum
    // g.
    if (gain == *state)
    {
        for (int i = 0; i < frames; ++i)
            samples[i] *= gain;
        return;
    }
    bool limited = false;
    const float step = rampStep(gain, *state, frames, limited);
    float g = *state;
    for (int i = 0; i < frames; ++i)
    {
        g += step;
        samples[i] *= g;
    }
    *state = limited ? g : gain;
}

void PanLaw::place(float newPan)
{
    pan = newPan;
    // The ends are exact: a stereo pair (panned 0 and 1) passes bit for bit,
    // where cos(π/2) in floats would leak -147 dB of the other side.
    if (newPan == 0.0f)
    {
        left = 1.0f;
        right = 0.0f;
        return;
    }
    if (newPan == 1.0f)
    {
        left = 0.0f;
        right = 1.0f;
        return;
    }
    // The squares of both gains add up to 1, so the power stays even across the range: pan 0.5
    // gives about 0.707 on each side.
    const float angle = panAngle(newPan);
    left = std::cos(angle);
    right = std::sin(angle);
}

void panMonoToStereo(float gain, float pan, const float* input, float* left, float* right, int frames, bool add,
                     float* leftState, float* rightState)
{
    // A new law holds pan -1, so a pan of 0..1 costs a fresh computation on each call; a PanLaw
    // kept by the caller avoids that.
    PanLaw law;
    law.set(pan);
    panMonoToStereo(gain, law, input, left, right, frames, add, leftState, rightState);
}

// __restrict promises that input, left and right do not overlap, so a buffer cannot be panned in
// place.
void panMonoToStereo(float gain, const PanLaw& law, const float* __restrict input, float* __restrict left,
                     float* __restrict right, int frames, bool add, float* leftState, float* rightState)
{
    const float leftGain = law.left * gain;
    const float rightGain = law.right * gain;
    const bool ramped = leftState != nullptr && rightState != nullptr;

    // With states, both must have reached 0 as well; otherwise a fade-out would be cut off at the
    // block's start.
    if (gain == 0.0f && (!ramped || (*leftState == 0.0f && *rightState == 0.0f)))
    {
        if (!add)
        {
            std::memset(left, 0, sizeof(float) * static_cast<size_t>(frames));
            std::memset(right, 0, sizeof(float) * static_cast<size_t>(frames));
        }
        if (ramped)
            *leftState = *rightState = 0.0f;
        return;
    }

    float gl = leftGain;
    float gr = rightGain;
    float stepLeft = 0.0f;
    float stepRight = 0.0f;
    // Shared by both sides: when either is limited, both states store the gain reached, so the
    // other side, if moving, covers its last step in the next block.
    bool limited = false;
    if (ramped)
    {
        if (*leftState == kNoRamp)
            *leftState = leftGain;
        if (*rightState == kNoRamp)
            *rightState = rightGain;
        gl = *leftState;
        gr = *rightState;
        if (leftGain != gl)
            stepLeft = rampStep(leftGain, gl, frames, limited);
        if (rightGain != gr)
            stepRight = rampStep(rightGain, gr, frames, limited);
    }

    if (stepLeft == 0.0f && stepRight == 0.0f)
    {
        if (add)
            for (int i = 0; i < frames; ++i)
            {
                left[i] += input[i] * gl;
                right[i] += input[i] * gr;
            }
        else
            for (int i = 0; i < frames; ++i)
            {
                left[i] = input[i] * gl;
                right[i] = input[i] * gr;
            }
    }
    else
    {
        for (int i = 0; i < frames; ++i)
        {
            gl += stepLeft;
            gr += stepRight;
            const float x = input[i];
            if (add)
            {
                left[i] += x * gl;
                right[i] += x * gr;
            }
            else
            {
                left[i] = x * gl;
                right[i] = x * gr;
            }
        }
    }
    if (ramped)
    {
        *leftState = limited ? gl : leftGain;
        *rightState = limited ? gr : rightGain;
    }
}

void panAdd(float gain, float pan, const float* input, float* left, float* right, int frames)
{
    PanLaw law;
    law.set(pan);
    panAdd(gain, law, input, left, right, frames);
}

void panAdd(float gain, const PanLaw& law, const float* __restrict input, float* __restrict left,
            float* __restrict right, int frames)
{
    // Leaves left and right as they are, since the routine only adds.
    if (gain == 0.0f)
        return;
    const float gl = law.left * gain;
    const float gr = law.right * gain;
    for (int i = 0; i < frames; ++i)
    {
        left[i] += input[i] * gl;
        right[i] += input[i] * gr;
    }
}
