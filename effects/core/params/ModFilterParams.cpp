#include "effects/core/params/ModFilterParams.h"

using namespace dsp;

// An empty unit is shown as an empty text, a missing one not at all.
const EngineParamSpec kModFilterParams[kModFilterParamCount] = {
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "Center Freq", "Hz"},
    {kCurveExponential, 0.2f, 20.0f, 0.0f, "Resonance", "Q"},
    {kCurveStepped, 0.0f, 3.0f, 0.0f, "Poles", ""},
    {kCurveStepped, 0.0f, 3.0f, 0.0f, "Mode", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Analog", nullptr},
    {kCurveStepped, 0.0f, 5.0f, 0.0f, "Modulation Type", ""},
    {kCurveLinear, 0.0f, 100.0f, 0.0f, "Modulation", "%"},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Polarity", nullptr},
    {kCurveLinearWithOff, -40.0f, 12.0f, 0.0f, "Out Level", "dB"},
    {kCurveExponential, 0.3f, 22.2f, 0.0f, "LFO Speed", "Hz"},
    {kCurveStepped, 0.0f, 4.0f, 0.0f, "LFO Waveform", ""},
    {kCurveStepped, 0.0f, 18.0f, 0.0f, "LFO Sync Speed", nullptr},
    {kCurveExponential, 0.06f, 1.5f, 0.0f, "Envelope Release", "Sec"},
    {kCurveStepped, 0.0f, 9.0f, 0.0f, "Sequence", nullptr},
    {kCurveExponential, 0.3f, 9.0f, 0.0f, "Sequence Speed", "Sec"},
    {kCurveStepped, 0.0f, 18.0f, 0.0f, "Sequence Sync Speed", nullptr},
};
