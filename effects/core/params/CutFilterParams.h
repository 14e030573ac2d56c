// The 12-row table of the low-cut/high-cut filter (id 180) and its mid/side
// twin (id 310).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kCutFilterParamCount = 12;
extern const EngineParamSpec kCutFilterParams[kCutFilterParamCount];
