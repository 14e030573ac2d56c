// The two rows of the output engine (TA_OUTPUT) that sits after the out
// channel's slots: its volume and pan.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kOutputParamCount = 2;
extern const EngineParamSpec kOutputParams[kOutputParamCount];
