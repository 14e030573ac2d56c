#include "effects/core/params/SamplePlayerParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

const EngineParamSpec kSamplePlayerParams[kSamplePlayerParamCount] = {
    {kInt, 0.0f, 3.0f, 0.0f, "Waveform", ""},
    {kInt, 0.0f, 95.0f, 0.0f, "MIDI Note", ""},
    {kLin, -50.0f, 50.0f, 0.0f, "Synth detune", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Mode", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Random", ""},
    {kLin, -72.0f, 0.0f, 0.0f, "Note On Threshold", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Trigger polarity", ""},
    {kExp, 0.001f, 1.0f, 0.0f, "Attack", ""},
    {kExp, 0.01f, 5.0f, 0.0f, "Decay", ""},
    {kLin, -96.0f, 0.0f, 0.0f, "Sustain", ""},
    {kExp, 0.01f, 20.0f, 0.0f, "Release", ""},
    {kTwoSlope, -48.0f, 6.0f, 0.0f, "Sample Level", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", ""},
    {kLin, -72.0f, 0.0f, 0.0f, "Note Off Threshold", ""},
};
