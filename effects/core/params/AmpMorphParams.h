// The parameter table of the two-slot morphing guitar amplifier, which the
// guitar-amp composite embeds (it has no effect id of its own).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kAmpMorphParamCount = 18;
extern const EngineParamSpec kAmpMorphParams[kAmpMorphParamCount];
