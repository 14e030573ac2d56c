// The rows of the echo and delay engines: the tape echo (TA_ECHOTAPE), the
// filter echo (TA_ECHOFILTER), the multi-head echo (TA_ECHOSON) and its swell
// front end, the six-tap delay (TA_ADASTD1) and the stereo echo
// (TA_AMSRMX16ECHO).
// Both carry two rows named "sync_speed" (the note, then the switch) and the
// tape echo two named "sync_spread": the catalog addresses them by index.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kTapeEchoParamCount = 19;
extern const EngineParamSpec kTapeEchoParams[kTapeEchoParamCount];

inline constexpr int32_t kFilterEchoParamCount = 17;
extern const EngineParamSpec kFilterEchoParams[kFilterEchoParamCount];

inline constexpr int32_t kMultiHeadEchoParamCount = 39;
extern const EngineParamSpec kMultiHeadEchoParams[kMultiHeadEchoParamCount];

inline constexpr int32_t kSwellEchoParamCount = 8;
extern const EngineParamSpec kSwellEchoParams[kSwellEchoParamCount];

inline constexpr int32_t kTappedDelayParamCount = 17;
extern const EngineParamSpec kTappedDelayParams[kTappedDelayParamCount];

inline constexpr int32_t kStereoEchoParamCount = 14;
extern const EngineParamSpec kStereoEchoParams[kStereoEchoParamCount];
