// The rows of the modulation engines: flanger (TA_FLANGER), chorus
// (TA_BRANTWICK_CHORUS), vibrato (TA_VB2), phaser (TA_PHASE90) and tremolo
// (TA_TREMOLO).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kFlangerParamCount = 10;
extern const EngineParamSpec kFlangerParams[kFlangerParamCount];
inline constexpr int32_t kChorusParamCount = 6;
extern const EngineParamSpec kChorusParams[kChorusParamCount];
inline constexpr int32_t kVibratoParamCount = 5;
extern const EngineParamSpec kVibratoParams[kVibratoParamCount];
inline constexpr int32_t kPhaserParamCount = 5;
extern const EngineParamSpec kPhaserParams[kPhaserParamCount];
inline constexpr int32_t kTremoloParamCount = 6;
extern const EngineParamSpec kTremoloParams[kTremoloParamCount];

// The sub-octavers: the ring-modulating one (145) and the dynamic one (no
// effect id).
inline constexpr int32_t kOctaver2ParamCount = 4;
extern const EngineParamSpec kOctaver2Params[kOctaver2ParamCount];
inline constexpr int32_t kOctaverParamCount = 5;
extern const EngineParamSpec kOctaverParams[kOctaverParamCount];

// TA_POG2 (318): the polyphonic octave generator.
inline constexpr int32_t kPolyOctaveParamCount = 10;
extern const EngineParamSpec kPolyOctaveParams[kPolyOctaveParamCount];
