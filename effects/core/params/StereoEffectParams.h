// The rows of the vibrato choruses (TA_CEB3 and the scanner chorus), the
// auto-wah (TA_AUTOWAH), the string ensemble (TA_SOLINA_MOD), the dimension
// chorus (TA_DIMENSIOND), the bass enhancer (TA_SRSWOW), the exciter
// (TA_BWEXCITER) and the stereo spacer (TA_BWSPACER).
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kBassChorusParamCount = 6;
extern const EngineParamSpec kBassChorusParams[kBassChorusParamCount];
inline constexpr int32_t kScannerChorusParamCount = 5;
extern const EngineParamSpec kScannerChorusParams[kScannerChorusParamCount];
inline constexpr int32_t kAutoWahParamCount = 10;
extern const EngineParamSpec kAutoWahParams[kAutoWahParamCount];
inline constexpr int32_t kStringEnsembleParamCount = 3;
extern const EngineParamSpec kStringEnsembleParams[kStringEnsembleParamCount];
inline constexpr int32_t kDimensionChorusParamCount = 4;
extern const EngineParamSpec kDimensionChorusParams[kDimensionChorusParamCount];
inline constexpr int32_t kBassWidenParamCount = 4;
extern const EngineParamSpec kBassWidenParams[kBassWidenParamCount];
inline constexpr int32_t kExciterParamCount = 4;
extern const EngineParamSpec kExciterParams[kExciterParamCount];
inline constexpr int32_t kStereoSpacerParamCount = 5;
extern const EngineParamSpec kStereoSpacerParams[kStereoSpacerParamCount];
