// The rows of the blend overdrive (TA_CENTAUR), the two bass drives
// (TA_ALPHAOMEGA, TA_T21BASSDRIVE) and the tone-control preamp (TA_TCPRE).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kBlendOverdriveParamCount = 3;
extern const EngineParamSpec kBlendOverdriveParams[kBlendOverdriveParamCount];
inline constexpr int32_t kDualPathBassDriveParamCount = 10;
extern const EngineParamSpec kDualPathBassDriveParams[kDualPathBassDriveParamCount];
inline constexpr int32_t kBassPreampDriveParamCount = 8;
extern const EngineParamSpec kBassPreampDriveParams[kBassPreampDriveParamCount];
inline constexpr int32_t kToneControlPreampParamCount = 5;
extern const EngineParamSpec kToneControlPreampParams[kToneControlPreampParamCount];
