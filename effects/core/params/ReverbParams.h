// The rows of the algorithmic reverbs: the hall (TA_REVHALL).
#pragma once

#include "EngineParamSpec.h"

inline constexpr int32_t kHallReverbParamCount = 21;
extern const EngineParamSpec kHallReverbParams[kHallReverbParamCount];
