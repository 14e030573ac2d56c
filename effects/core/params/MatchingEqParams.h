// The 5-row table of the matching equaliser (id 317).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kMatchingEqParamCount = 5;
extern const EngineParamSpec kMatchingEqParams[kMatchingEqParamCount];
