#include "effects/core/params/ModulationParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

// Each pair of "sync_speed" rows is the synced note (a table index) and then
// the sync switch; the catalog reaches both by index.
const EngineParamSpec kFlangerParams[kFlangerParamCount] = {
    {kExp, 0.1f, 10.0f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Depth", "%"},
    {kExp, 0.001f, 0.007f, 0.0f, "Delay", "mS"},
    {kLin, 0.0f, 100.0f, 0.0f, "Resonance", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kInt, 0.0f, 2.0f, 0.0f, "Dest", ""},
    {kLin, -100.0f, 100.0f, 0.0f, "Amount", "%"},
    {kOff, -40.0f, 12.0f, 0.0f, "Out Level", "dB"},
    {kInt, 0.0f, 18.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
};

const EngineParamSpec kChorusParams[kChorusParamCount] = {
    {kExp, 0.4f, 4.0f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Depth", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", ""},
    {kInt, 0.0f, 18.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Stereo", ""},
};

const EngineParamSpec kVibratoParams[kVibratoParamCount] = {
    {kExp, 0.9f, 20.0f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Depth", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Level", "%"},
    {kInt, 0.0f, 15.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
};

const EngineParamSpec kPhaserParams[kPhaserParamCount] = {
    {kExp, 0.15f, 10.0f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Resonance", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Level", "%"},
    {kInt, 0.0f, 18.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_enable", ""},
};

const EngineParamSpec kTremoloParams[kTremoloParamCount] = {
    {kInt, 0.0f, 2.0f, 0.0f, "Waveform", ""},
    {kExp, 0.3f, 22.2f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 10.0f, 0.0f, "Intens", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "panning", ""},
};

const EngineParamSpec kOctaver2Params[kOctaver2ParamCount] = {
    {dsp::kCurveLinear, -100.0f, 100.0f, 0.0f, "Tone", "%"},
    {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Oct1", "dB"},
    {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Oct2", "dB"},
    {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Dry", "dB"},
};

const EngineParamSpec kOctaverParams[kOctaverParamCount] = {
    {dsp::kCurveLinear, -100.0f, 100.0f, 0.0f, "Tone", "%"},
    {dsp::kCurveLinear, -1.0f, 1.0f, 0.0f, "Dynamic", ""},
    {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Oct1", "dB"},
    {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Oct2", "dB"},
    {dsp::kCurveLinear, -36.0f, 0.0f, 0.0f, "Level", "dB"},
};

const EngineParamSpec kPolyOctaveParams[kPolyOctaveParamCount] = {
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Dry", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "-2 Octave", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "-1 Octave", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "+1 Octave", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "+2 Octave", ""},
    {dsp::kCurveExponential, 0.03f, 5.0f, 0.0f, "Attack", ""},
    {dsp::kCurveExponential, 100.0f, 20000.0f, 0.0f, "Cutoff", ""},
    {dsp::kCurveExponential, 0.3f, 20.0f, 0.0f, "Q", ""},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Detune", ""},
    {dsp::kCurveStepped, 0.0f, 1.0f, 0.0f, "DryIntoAttack", ""},
};
