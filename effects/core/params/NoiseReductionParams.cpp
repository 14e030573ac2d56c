#include "effects/core/params/NoiseReductionParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

const EngineParamSpec kCompanderNoiseReductionParams[kCompanderNoiseReductionParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Compression", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
};

const EngineParamSpec kSustainerParams[kSustainerParamCount] = {
    {kLin, 0.0f, 36.0f, 0.0f, "Sustain", "dB"},
    {kExp, 0.4f, 2.5f, 0.0f, "Release", "sec"},
    {kLin, 0.0f, 10.0f, 0.0f, "Ratio", ""},
    {kLin, -24.0f, 0.0f, 0.0f, "Level", "dB"},
};

const EngineParamSpec kBandSplitNoiseReductionParams[kBandSplitNoiseReductionParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Vocal Mod", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Compression", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
};

const EngineParamSpec kNoiseReductionModelParams[kNoiseReductionModelParamCount] = {
    {kInt, 0.0f, 1.0f, 0.0f, "Model", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Vocal Mod", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Compression", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
};
