#include "effects/core/params/OutputParams.h"

// Volume is off at the bottom of its travel; pan runs from left (-50) to
// right (50).
const EngineParamSpec kOutputParams[kOutputParamCount] = {
    {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Volume", ""},
    {dsp::kCurveLinear, -50.0f, 50.0f, 0.0f, "Pan", ""},
};
