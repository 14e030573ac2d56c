// The parameter table of the bass amplifier (TA_SVT_CL, 157).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kBassAmpParamCount = 8;
extern const EngineParamSpec kBassAmpParams[kBassAmpParamCount];
