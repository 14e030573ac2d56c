// The parameter tables of the three bass amplifier heads (335, 336, 337) and
// of the clean/distortion amplifier pair (321, 322).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kTubeBassAmpParamCount = 7;
extern const EngineParamSpec kTubeBassAmpParams[kTubeBassAmpParamCount];

inline constexpr int32_t kBlendBassAmpParamCount = 9;
extern const EngineParamSpec kBlendBassAmpParams[kBlendBassAmpParamCount];

inline constexpr int32_t kGraphicBassAmpParamCount = 12;
extern const EngineParamSpec kGraphicBassAmpParams[kGraphicBassAmpParamCount];

inline constexpr int32_t kLabSeriesAmpParamCount = 11;
extern const EngineParamSpec kLabSeriesAmpParams[kLabSeriesAmpParamCount];
