// The rows of the tape echo (TA_ECHOTAPE) and the filter echo (TA_ECHOFILTER).
// Both carry two rows named "sync_speed" (the note, then the switch) and the
// tape echo two named "sync_spread": the catalog addresses them by index.
#pragma once

#include "EngineParamSpec.h"

inline constexpr int32_t kTapeEchoParamCount = 19;
extern const EngineParamSpec kTapeEchoParams[kTapeEchoParamCount];

inline constexpr int32_t kFilterEchoParamCount = 17;
extern const EngineParamSpec kFilterEchoParams[kFilterEchoParamCount];
