// The parameter tables of the drives: the pedal family (tube_screamer 0,
// TA_METALPLANET 4, TA_FUZZRACE 6, TA_BIGM 9), the distortion (TA_DIST 16)
// and the bit crushers (TA_BIT_CRUSH 184, TA_BIT_CRUSH2 330).
#pragma once

#include "effects/core/EngineParamRow.h"

// Types 0, 6 and 9: Drive, Tone, Level.
inline constexpr int32_t kPedalDriveParamCount = 3;
extern const EngineParamSpec kPedalDriveParams[kPedalDriveParamCount];
// Type 4: Drive, Low, Level, High, Mid (rows 0 and 2 as above).
inline constexpr int32_t kMetalDriveParamCount = 5;
extern const EngineParamSpec kMetalDriveParams[kMetalDriveParamCount];

inline constexpr int32_t kDistortionParamCount = 4;
extern const EngineParamSpec kDistortionParams[kDistortionParamCount];

inline constexpr int32_t kBitCrusherParamCount = 4;
extern const EngineParamSpec kBitCrusherParams[kBitCrusherParamCount];   // "Bit" 0..6
extern const EngineParamSpec kBitCrusher2Params[kBitCrusherParamCount];  // "Bit" 0..23

// The tube distortion (TA_CULTURE_VULTURE).
inline constexpr int32_t kTubeDistortionParamCount = 11;
extern const EngineParamSpec kTubeDistortionParams[kTubeDistortionParamCount];
