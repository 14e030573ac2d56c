#include "effects/core/params/CutFilterParams.h"

using namespace dsp;

// Rows 4–7 are the side branch's copies for the twin; the single filter
// ignores them.
const EngineParamSpec kCutFilterParams[kCutFilterParamCount] = {
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "LPF Freq", "Hz"},
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "LPF order", nullptr},
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "HPF Freq", "Hz"},
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "HPF order", nullptr},
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "LPF Freq", "Hz"},
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "LPF order", nullptr},
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "HPF Freq", "Hz"},
    {kCurveStepped, 0.0f, 2.0f, 0.0f, "HPF order", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "LPF OnOff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "HPF OnOff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "LPF Solo", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "HPF Solo", nullptr},
};
