// The parameter tables of the master limiter (287) and its threshold
// variant (314).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kMasterLimiterParamCount = 6;
extern const EngineParamSpec kMasterLimiterParams[kMasterLimiterParamCount];
extern const EngineParamSpec kMasterLimiterThresholdParams[kMasterLimiterParamCount];

// The one-knob mastering engine (183).
inline constexpr int32_t kOneKnobMasteringParamCount = 1;
extern const EngineParamSpec kOneKnobMasteringParams[kOneKnobMasteringParamCount];
