// The tables of the graphic equaliser engine (one per circuit model: 6 rows
// for model 0, 8 for models 1 and 2) and of the graphic equaliser bank (18
// rows). No effect id reaches them: the engines are built by
// createGraphicEqEngine and inside the amplifier engines.
#pragma once

#include "effects/core/EngineParamRow.h"

inline constexpr int32_t kGraphicEqModel0ParamCount = 6;
inline constexpr int32_t kGraphicEqModel12ParamCount = 8;
inline constexpr int32_t kGraphicEqBankParamCount = 18;

extern const EngineParamSpec kGraphicEqModel0Params[kGraphicEqModel0ParamCount];
extern const EngineParamSpec kGraphicEqModel1Params[kGraphicEqModel12ParamCount];
extern const EngineParamSpec kGraphicEqModel2Params[kGraphicEqModel12ParamCount];
extern const EngineParamSpec kGraphicEqBankParams[kGraphicEqBankParamCount];
