// The 12-row table of the three-band equaliser (id 181).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kThreeBandEqParamCount = 12;
extern const EngineParamSpec kThreeBandEqParams[kThreeBandEqParamCount];
