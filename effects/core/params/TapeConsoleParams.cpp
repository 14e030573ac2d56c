#include "effects/core/params/TapeConsoleParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

// "Fondo scala meter" is the meters' full-scale gain, the name presets keep.
const EngineParamSpec kConsoleParams[kConsoleParamCount] = {
    {kStep, 0.0f, 2.0f, 0.0f, "Console model", ""},
    {kLin, -6.0f, 6.0f, 0.0f, "Input Trim", "dB"},
    {kLin, -6.0f, 6.0f, 0.0f, "Mix Level", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Tolerance On/Off", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "VU/PPM", ""},
    {kStep, 0.0f, 15.0f, 0.0f, "Instance count", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Power", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Channel/Bus", ""},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
};

// "Blend" is kept for presets and moves nothing in the sound.
const EngineParamSpec kTapeMachineParams[kTapeMachineParamCount] = {
    {kLin, -24.0f, 24.0f, 0.0f, "Rec Level", "dB"},
    {kLin, -24.0f, 24.0f, 0.0f, "Play Back Level", "dB"},
    {kStep, 0.0f, 2.0f, 0.0f, "Tape Speed", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Bias", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Noise Level", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "VU/PPM", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Wow/Flutter", ""},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Oversampling", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Blend", "%"},
};

const EngineParamSpec kTapeSimulationParams[kTapeSimulationParamCount] = {
    {dsp::kCurveLinear, 0.0f, 18.0f, 0.0f, "Drive", "dB"},
    {dsp::kCurveLinear, 0.0f, 100.0f, 0.0f, "Bias", "%"},
    {dsp::kCurveExponential, 3.75f, 30.0f, 0.0f, "Speed", ""},
    {dsp::kCurveLinearWithOff, -72.0f, -36.0f, 0.0f, "Noise", "dB"},
    {dsp::kCurveLinear, 0.0f, 100.0f, 0.0f, "Wow", "%"},
    {dsp::kCurveLinear, -15.0f, 15.0f, 0.0f, "Level", ""},
};

const EngineParamSpec kConsoleTapeStripParams[kConsoleTapeStripParamCount] = {
    {kStep, 0.0f, 1.0f, 0.0f, "Console Power", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Console model", ""},
    {kLin, -6.0f, 6.0f, 0.0f, "Input Trim", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Mic Pre On/Off", ""},
    {dsp::kCurveLinearWithOff, -24.0f, 6.0f, 0.0f, "Mix Level", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Tolerance On/Off", ""},
    {kStep, 0.0f, 15.0f, 0.0f, "Instance count", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Meter Input VU/PPM", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Meter Output VU/PPM", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Tape Power", ""},
    {kLin, -24.0f, 24.0f, 0.0f, "Rec Level", "dB"},
    {kLin, -24.0f, 24.0f, 0.0f, "Play Back Level", "dB"},
    {kStep, 0.0f, 2.0f, 0.0f, "Tape Speed", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Bias", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Wow Flutter", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Meter Tape VU/PPM", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Meter Tape In/Out", ""},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Oversampling", ""},
};
