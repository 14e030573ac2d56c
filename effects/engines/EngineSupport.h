// Small pieces every engine repeats: its self-description, the held peak
// meters that clear when read, the block-rate glide and the parameter pair of
// engines whose normalized call applies.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/core/EffectEngine.h"
#include "effects/core/EngineInfo.h"
#include "effects/core/EngineParamRow.h"
#include "effects/dsp/SmoothedGain.h"

// The engine group that compressors, limiters, gates and most other engines
// report.
inline constexpr int32_t kDynamicsEngineGroup = 6;

// Fills the table, its row count and the group; channel expansion, latency and
// the memory figure stay as the caller preset them. Answers the table.
inline const EngineParamSpec* describeEngine(EngineInfo& info, const EngineParamSpec* rows,
                                             int32_t rowCount, int32_t group = kDynamicsEngineGroup)
{
    info.params = rows;
    info.paramCount = rowCount;
    info.group = group;
    return rows;
}

// What a held peak meter reads below 1e-4 of full scale.
inline constexpr float kHeldPeakFloorDb = -10000.0f;

// The held peak in dB (−10000 below 1e-4), and the hold cleared: each reading
// covers the audio since the previous one.
inline float takeHeldPeakDb(float& heldPeak)
{
    const float peak = heldPeak;
    heldPeak = 0.0f;
    return peak < 1e-4f ? kHeldPeakFloorDb : 20.0f * std::log10(peak);
}

// Channel counts from the rack are clamped to what the engines process: one
// or two.
inline int32_t engineChannels(int32_t channels)
{
    return channels < 2 ? 1 : 2;
}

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

// Engines whose normalized call applies the value: the plain value of
// `normalized` through the row and the position it applies (clamped into
// the row); false for an index outside the table.
inline bool rowValueAndPosition(const EngineParamSpec* rows, int32_t rowCount, int32_t index, float normalized,
                                float& value, float& position)
{
    const EngineParamSpec* row = paramRowAt(rows, rowCount, index);
    if (row == nullptr)
        return false;
    value = row->denormalize(normalized);
    float plain = value;
    position = row->normalize(plain);
    return true;
}

// Their plain-value call: the clamped position, applied through the
// engine's normalized call unless convertOnly; −1 outside the table.
inline float applyThroughNormalized(EffectEngine& engine, const EngineParamSpec* rows, int32_t rowCount,
                                    int32_t index, float value, int32_t convertOnly)
{
    const EngineParamSpec* row = paramRowAt(rows, rowCount, index);
    if (row == nullptr)
        return -1.0f;
    const float position = row->normalize(value);
    if (convertOnly == 0)
        engine.setParameterNormalized(index, position, 0);
    return position;
}

// The gain of a level in dB.
inline float dbToGain(float dB)
{
    return std::pow(10.0f, dB / 20.0f);
}

// A stepped control's value as the step it selects (rounded to nearest).
inline int32_t wholeNumber(float v)
{
    return int32_t(std::lround(v));
}

// Conversion toward zero, as the designs' fixed-point arithmetic does it.
inline int32_t truncateToInt(float x)
{
    return static_cast<int32_t>(x);
}
