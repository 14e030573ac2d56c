#include "effects/core/params/ThreeBandEqParams.h"

using namespace dsp;

const EngineParamSpec kThreeBandEqParams[kThreeBandEqParamCount] = {
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Low mode", nullptr},
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Low Gain", "dB"},
    {kCurveExponential, 40.0f, 400.0f, 0.0f, "Low Freq", "Hz"},
    {kCurveExponential, 0.3f, 5.0f, 0.0f, "Low Q", "Q"},
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Mid Gain", "dB"},
    {kCurveExponential, 80.0f, 5000.0f, 0.0f, "Mid Freq", "Hz"},
    {kCurveExponential, 0.2f, 6.0f, 0.0f, "Mid Q", "Q"},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "High mode", nullptr},
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "High Gain", "dB"},
    {kCurveExponential, 1000.0f, 20000.0f, 0.0f, "High Freq", "Hz"},
    {kCurveExponential, 0.3f, 4.0f, 0.0f, "High Q", "Q"},
    {kCurveLinear, -18.0f, 18.0f, 0.0f, "Level", "dB"},
};
