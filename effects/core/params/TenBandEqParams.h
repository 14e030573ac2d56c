// The 131-row table of the ten-band equaliser (id 331): 13 rows per band,
// then the output level.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kTenBandEqRowsPerBand = 13;
inline constexpr int32_t kTenBandEqBandCount = 10;
inline constexpr int32_t kTenBandEqLevelRow = kTenBandEqRowsPerBand * kTenBandEqBandCount;  // 130
inline constexpr int32_t kTenBandEqParamCount = kTenBandEqLevelRow + 1;

extern const EngineParamSpec kTenBandEqParams[kTenBandEqParamCount];
