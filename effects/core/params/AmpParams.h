// The parameter tables of the speaker cabinets (TA_BASS8X10 282, TA_BASS1x15
// 284, TA_CABIR 290) and of the oversampled tube amplifiers (TA_TWEED_DELUXE
// 323).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kBassCabinetParamCount = 3;
// Both bass cabinets describe only the first row to the rack; the other two
// are reached by index.
inline constexpr int32_t kBassCabinetDescribedRows = 1;
extern const EngineParamSpec kBassCabinetParams[kBassCabinetParamCount];

inline constexpr int32_t kCabinetIrParamCount = 2;
extern const EngineParamSpec kCabinetIrParams[kCabinetIrParamCount];

inline constexpr int32_t kTubeAmpParamCount = 24;
extern const EngineParamSpec kTubeAmpParams[kTubeAmpParamCount];
