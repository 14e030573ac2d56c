// The rows of the sample player (TA_SAMPLE_PLAYER).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kSamplePlayerParamCount = 14;
extern const EngineParamSpec kSamplePlayerParams[kSamplePlayerParamCount];
