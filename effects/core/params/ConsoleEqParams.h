// The tables of the console channel strip (24 rows, no effect id of its own)
// and of the EQ84 engine that holds one (id 332, 23 rows).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kConsoleEqParamCount = 24;
extern const EngineParamSpec kConsoleEqParams[kConsoleEqParamCount];

inline constexpr int32_t kEq84ParamCount = 23;
extern const EngineParamSpec kEq84Params[kEq84ParamCount];
