// The parameter tables of the vintage compressor models: the FET compressor
// (406), the variable-mu compressor (404), the optical leveller (298) and the
// optical compressor that no id creates.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kFetCompressorParamCount = 23;
extern const EngineParamSpec kFetCompressorParams[kFetCompressorParamCount];

inline constexpr int32_t kVariMuCompressorParamCount = 21;
extern const EngineParamSpec kVariMuCompressorParams[kVariMuCompressorParamCount];

inline constexpr int32_t kOptoLevelerParamCount = 6;
extern const EngineParamSpec kOptoLevelerParams[kOptoLevelerParamCount];

inline constexpr int32_t kOptoCompressorParamCount = 19;
extern const EngineParamSpec kOptoCompressorParams[kOptoCompressorParamCount];
