#include "effects/core/params/RotarySpeakerParams.h"

// The catalog shows speed, drive, room, balance, level and the mono version;
// the rotor speeds and their acceleration times keep their built-in values
// there but are rows all the same.
const EngineParamSpec kRotarySpeakerParams[kRotarySpeakerParamCount] = {
    {dsp::kCurveStepped, 0.0f, 2.0f, 0.0f, "Speed", ""},
    {dsp::kCurveLinear, 0.0f, 20.0f, 0.0f, "Distortion", ""},
    {dsp::kCurveLinearWithOff, -35.0f, 0.0f, 0.0f, "Room", "dB"},
    {dsp::kCurveLinear, -100.0f, 100.0f, 0.0f, "Lo Hi Balance", ""},
    {dsp::kCurveExponential, 0.2f, 1.0f, 0.0f, "Bass Slow", "Hz"},
    {dsp::kCurveExponential, 1.0f, 8.0f, 0.0f, "Bass Fast", "Hz"},
    {dsp::kCurveExponential, 0.2f, 1.0f, 0.0f, "Treble Slow", "Hz"},
    {dsp::kCurveExponential, 1.0f, 8.0f, 0.0f, "Treble Fast", "Hz"},
    {dsp::kCurveExponential, 0.5f, 10.0f, 0.0f, "Bass Accel", "Sec"},
    {dsp::kCurveExponential, 0.5f, 10.0f, 0.0f, "Bass Decel", "Sec"},
    {dsp::kCurveExponential, 0.5f, 10.0f, 0.0f, "Treble Accel", "Sec"},
    {dsp::kCurveExponential, 0.5f, 10.0f, 0.0f, "Treble Decel", "Sec"},
    {dsp::kCurveLinear, -15.0f, 15.0f, 0.0f, "Level", "dB"},
    {dsp::kCurveStepped, 0.0f, 1.0f, 0.0f, "New Mono Mode", ""},
};
