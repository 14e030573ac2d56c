// The parameter tables of the multi-model amplifier (71) with its per-model
// channel rows, of the gate inside it, and of the guitar-amp composite (280).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kAmpModelParamCount = 26;
extern const EngineParamSpec kAmpModelParams[kAmpModelParamCount];

// "Amp Channel" under each amplifier model: 0..12, 0..2, 0..1 and 0..0.
inline constexpr int32_t kAmpModelChannelRowCount = 4;
extern const EngineParamSpec kAmpModelChannelRows[kAmpModelChannelRowCount];

inline constexpr int32_t kAmpGateParamCount = 4;
extern const EngineParamSpec kAmpGateParams[kAmpGateParamCount];

// Row 0 "Model" (the nine amplifiers), then the amp-morph engine's rows 1–17
// with "ModelB" as a two-position switch.
inline constexpr int32_t kGuitarAmpParamCount = 18;
extern const EngineParamSpec kGuitarAmpParams[kGuitarAmpParamCount];
