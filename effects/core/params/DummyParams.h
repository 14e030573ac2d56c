// The one-row table of the pass-through engine and the sample picker.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kDummyParamCount = 1;
extern const EngineParamSpec kDummyParams[kDummyParamCount];
