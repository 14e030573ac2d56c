// The parameter tables of the dynamics engines: compressors, limiters, gates,
// the transient designer and the de-esser.
#pragma once

#include "effects/core/EngineParamRow.h"

// The channel compressor (182) and its mid/side twin (311).
inline constexpr int32_t kChannelCompressorParamCount = 8;
extern const EngineParamSpec kChannelCompressorParams[kChannelCompressorParamCount];
inline constexpr int32_t kMidSideCompressorParamCount = 14;
extern const EngineParamSpec kMidSideCompressorParams[kMidSideCompressorParamCount];

// The channel limiter (188) and its mid/side twin (312).
inline constexpr int32_t kChannelLimiterParamCount = 5;
extern const EngineParamSpec kChannelLimiterParams[kChannelLimiterParamCount];
inline constexpr int32_t kMidSideLimiterParamCount = 8;
extern const EngineParamSpec kMidSideLimiterParams[kMidSideLimiterParamCount];

// The transient designer (186).
inline constexpr int32_t kTransientDesignerParamCount = 3;
extern const EngineParamSpec kTransientDesignerParams[kTransientDesignerParamCount];

// The frequency-conscious gate (187).
inline constexpr int32_t kFrequencyGateParamCount = 8;
extern const EngineParamSpec kFrequencyGateParams[kFrequencyGateParamCount];

// The de-esser (283).
inline constexpr int32_t kDeEsserParamCount = 5;
extern const EngineParamSpec kDeEsserParams[kDeEsserParamCount];

// The feed-forward compressors (333, 299).
inline constexpr int32_t kSlksCompressorParamCount = 6;
extern const EngineParamSpec kSlksCompressorParams[kSlksCompressorParamCount];
inline constexpr int32_t kDbx160CompressorParamCount = 3;
extern const EngineParamSpec kDbx160CompressorParams[kDbx160CompressorParamCount];

// The control-voltage limiter (320).
inline constexpr int32_t kLimiter143ParamCount = 5;
extern const EngineParamSpec kLimiter143Params[kLimiter143ParamCount];
