#include "effects/core/params/MatchingEqParams.h"

using namespace dsp;

const EngineParamSpec kMatchingEqParams[kMatchingEqParamCount] = {
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Start/Stop Reference", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Start/Stop Target", nullptr},
    {kCurveLinear, 0.0f, 100.0f, 0.0f, "Amount", "%"},
    {kCurveLinear, 0.0f, 100.0f, 0.0f, "Smooth", "%"},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mode", nullptr},
};
