// The parameter tables of the companding noise-reduction encoders and of the
// sustainer in front of the multi-head echo.
#pragma once

#include "effects/core/EngineParamRow.h"

// The broadband compander encoder (296).
inline constexpr int32_t kCompanderNoiseReductionParamCount = 4;
extern const EngineParamSpec kCompanderNoiseReductionParams[kCompanderNoiseReductionParamCount];

// The sustaining compressor of the multi-head echo (no effect id).
inline constexpr int32_t kSustainerParamCount = 4;
extern const EngineParamSpec kSustainerParams[kSustainerParamCount];

// The four-band encoder (297).
inline constexpr int32_t kBandSplitNoiseReductionParamCount = 5;
extern const EngineParamSpec kBandSplitNoiseReductionParams[kBandSplitNoiseReductionParamCount];

// The model switch over both encoders (no effect id).
inline constexpr int32_t kNoiseReductionModelParamCount = 6;
extern const EngineParamSpec kNoiseReductionModelParams[kNoiseReductionModelParamCount];
