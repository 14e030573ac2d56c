// What the equaliser engines share: the pre-warped design frequency, the
// frequencies of the editor's response curve, and the engine description.
#pragma once

#include <cstdint>

#include "effects/core/EngineInfo.h"

struct EngineParamSpec;

namespace eq {

// Engine groups that EngineInfo::group reports.
inline constexpr int32_t kEqualiserGroup = 4;
inline constexpr int32_t kFilterGroup = 5;
inline constexpr int32_t kDynamicsGroup = 6;

// Fills the table, its row count, the group and the latency; channel
// expansion and the memory figure stay as the caller preset them. Answers the
// table.
inline const EngineParamSpec* describe(EngineInfo& info, const EngineParamSpec* rows,
                                       int32_t rowCount, int32_t group, int32_t latency)
{
    info.params = rows;
    info.paramCount = rowCount;
    info.group = group;
    info.latency = latency;
    return rows;
}

// True for a sample rate a design can use (finite, above 0); false, with a
// log line naming the engine, for any other.
bool usableSampleRate(float rate, const char* engineName);

// Response curves for the editor: the caller writes the number of (frequency
// Hz, level dB) pairs its array holds into the first float. The count, or 0
// (with a log line) when it is not a whole number from 2 to kMaxDisplayPoints:
// one point cannot span 20 Hz to 20 kHz, and a garbage count must not write
// past the caller's array.
inline constexpr int32_t kMaxDisplayPoints = 16384;
int32_t displayPointCount(const float* points);

// Point i of n: 20·1000^(i/(n − 1)) Hz, 20 Hz to 20 kHz.
float displayFrequency(int32_t i, int32_t n);

// 20·log10(magnitude), with a floor of −200 dB for a zero magnitude.
float levelDb(double magnitude);

}  // namespace eq
