// The rows of the modulation engines: flanger (TA_FLANGER), chorus
// (TA_BRANTWICK_CHORUS), vibrato (TA_VB2), phaser (TA_PHASE90) and tremolo
// (TA_TREMOLO).
#pragma once

#include "EngineParamSpec.h"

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
