// The parameter table of the rotary speaker (TA_LESLIE, 158).
#pragma once

#include "EngineParamSpec.h"

inline constexpr int32_t kRotarySpeakerParamCount = 14;
extern const EngineParamSpec kRotarySpeakerParams[kRotarySpeakerParamCount];
