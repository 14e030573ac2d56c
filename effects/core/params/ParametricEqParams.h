// The 45-row table of the five-band parametric equaliser (id 185) and its
// mid/side twin (id 316).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kParametricEqParamCount = 45;
extern const EngineParamSpec kParametricEqParams[kParametricEqParamCount];
