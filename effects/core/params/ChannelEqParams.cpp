#include "effects/core/params/ChannelEqParams.h"

using namespace dsp;

// Switch positions; gains switch 5 is flat.
const EngineParamSpec kChannelEqParams[kChannelEqParamCount] = {
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "High Freq", nullptr},
    {kCurveStepped, 0.0f, 10.0f, 0.0f, "High Gain", nullptr},
    {kCurveStepped, 0.0f, 10.0f, 0.0f, "Mid Freq", nullptr},
    {kCurveStepped, 0.0f, 10.0f, 0.0f, "Mid Gain", nullptr},
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "Mid Q", nullptr},
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "Low Freq", nullptr},
    {kCurveStepped, 0.0f, 10.0f, 0.0f, "Low Gain", nullptr},
    {kCurveStepped, 0.0f, 3.0f, 0.0f, "HPF", nullptr},
    {kCurveStepped, 0.0f, 4.0f, 0.0f, "LPF", nullptr},
    {kCurveLinear, -10.0f, 10.0f, 0.0f, "In Gain", "dB"},
    {kCurveLinear, -10.0f, 10.0f, 0.0f, "Out Level", "dB"},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Oversampling", nullptr},
};
