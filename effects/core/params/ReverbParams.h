// The rows of the algorithmic reverbs: the hall (TA_REVHALL).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kHallReverbParamCount = 21;
extern const EngineParamSpec kHallReverbParams[kHallReverbParamCount];

// The plate (TA_REVPLATE), the room (TA_REVROOM) and the inverse reverb
// (TA_REVINVERSE).
inline constexpr int32_t kPlateReverbParamCount = 17;
extern const EngineParamSpec kPlateReverbParams[kPlateReverbParamCount];
inline constexpr int32_t kRoomReverbParamCount = 15;
extern const EngineParamSpec kRoomReverbParams[kRoomReverbParamCount];
inline constexpr int32_t kInverseReverbParamCount = 14;
extern const EngineParamSpec kInverseReverbParams[kInverseReverbParamCount];

// The spring reverb (TA_REVSPRING) and the impulse-response reverb
// (TA_REVIR).
inline constexpr int32_t kSpringReverbParamCount = 14;
extern const EngineParamSpec kSpringReverbParams[kSpringReverbParamCount];
inline constexpr int32_t kImpulseReverbParamCount = 4;
extern const EngineParamSpec kImpulseReverbParams[kImpulseReverbParamCount];

// The gated reverb (TA_AMSRMX16NONLIN) and the ambience, which no id creates.
inline constexpr int32_t kNonlinearReverbParamCount = 6;
extern const EngineParamSpec kNonlinearReverbParams[kNonlinearReverbParamCount];
inline constexpr int32_t kAmbienceReverbParamCount = 5;
extern const EngineParamSpec kAmbienceReverbParams[kAmbienceReverbParamCount];
