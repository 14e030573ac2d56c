// The parameter table of the rotary speaker (TA_LESLIE, 158).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kRotarySpeakerParamCount = 14;
extern const EngineParamSpec kRotarySpeakerParams[kRotarySpeakerParamCount];

// The second rotary speaker (TA_LESLIE2, 159) reports the first 13 of these
// rows: the same table without the mono-version switch.
inline constexpr int32_t kRotarySpeaker2ParamCount = 13;
