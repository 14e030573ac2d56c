// The 31-row tables of the multiband compressors: per-band Drive (id 286)
// and per-band Threshold with automatic make-up (id 313).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kMultibandCompressorParamCount = 31;
extern const EngineParamSpec kMultibandDriveParams[kMultibandCompressorParamCount];
extern const EngineParamSpec kMultibandThresholdParams[kMultibandCompressorParamCount];
