#include "effects/core/params/BassAmpParams.h"

// Knobs run 0..10 as on the amplifier's panel; the two "Ultra" switches and
// the five-way mid frequency selector are stepped.
const EngineParamSpec kBassAmpParams[kBassAmpParamCount] = {
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Gain", ""},
    {dsp::kCurveStepped, 0.0f, 1.0f, 0.0f, "Ultra Lo", ""},
    {dsp::kCurveStepped, 0.0f, 1.0f, 0.0f, "Ultra Hi", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Midrange", ""},
    {dsp::kCurveStepped, 0.0f, 4.0f, 0.0f, "Mid Freq", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Master", ""},
};
