// The 12-row table of the stepped channel equaliser (id 405).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kChannelEqParamCount = 12;
extern const EngineParamSpec kChannelEqParams[kChannelEqParamCount];
