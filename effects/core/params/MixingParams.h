// Parameter rows of the mixing, splitting and level components (no effect id
// looks them up: their hosts hold them directly).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kPathMixerParamCount = 11;
extern const EngineParamSpec kPathMixerParams[kPathMixerParamCount];

inline constexpr int32_t kCrossoverSplitterParamCount = 5;
extern const EngineParamSpec kCrossoverSplitterParams[kCrossoverSplitterParamCount];

inline constexpr int32_t kOutputLevelParamCount = 1;
extern const EngineParamSpec kOutputLevelParams[kOutputLevelParamCount];

inline constexpr int32_t kSendReturnParamCount = 3;
extern const EngineParamSpec kSendReturnParams[kSendReturnParamCount];
