// The rack's own parameters: the table of effect id 10000 (TA_GLOBAL).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kRackGlobalParamCount = 48;
extern const EngineParamSpec kRackGlobalParams[kRackGlobalParamCount];
