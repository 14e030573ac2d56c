// Small pieces every engine repeats: its self-description and the held peak
// meters that clear when read.
#pragma once

#include <cmath>
#include <cstdint>

#include "EngineInfo.h"
#include "EngineParamSpec.h"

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
