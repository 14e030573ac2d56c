// The 5-row table of the matching equaliser (id 317).
#pragma once

#include "effects/core/EngineParamSpec.h"

inline constexpr int32_t kMatchingEqParamCount = 5;
extern const EngineParamSpec kMatchingEqParams[kMatchingEqParamCount];
