// The 16-row table of the modulated filter (id 289).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kModFilterParamCount = 16;
extern const EngineParamSpec kModFilterParams[kModFilterParamCount];
