#include "effects/core/params/ReverbParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

// "Predelay BPM" picks a note length from 1/32 to 1/2 (0..8).
const EngineParamSpec kHallReverbParams[kHallReverbParamCount] = {
    {kExp, 0.6f, 20.0f, 0.0f, "Time", "Sec"},
    {kLin, 0.0f, 100.0f, 0.0f, "Size", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Diffusion", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Shape", "%"},
    {kExp, 0.25f, 4.0f, 0.0f, "High", "x"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Spread", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Predelay", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "FB Left", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "FB Right", "%"},
    {kExp, 800.0f, 18000.0f, 0.0f, "Damping", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Spin", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wander", "%"},
    {kExp, 0.25f, 4.0f, 0.0f, "Low", "x"},
    {kExp, 30.0f, 960.0f, 0.0f, "Low Freq", "Hz"},
    {kExp, 1100.0f, 18000.0f, 0.0f, "High Freq", "Hz"},
    {kExp, 20.0f, 1000.0f, 0.0f, "Low Cut", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Predelay Sync", ""},
    {kInt, 0.0f, 8.0f, 0.0f, "Predelay BPM", ""},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
};

// "Wet" has no unit here, unlike the other reverbs; presets store it so.
const EngineParamSpec kPlateReverbParams[kPlateReverbParamCount] = {
    {kExp, 0.5f, 20.0f, 0.0f, "Time", "Sec"},
    {kLin, 0.0f, 100.0f, 0.0f, "Size", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Diffusion", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Shape", "%"},
    {kExp, 0.25f, 4.0f, 0.0f, "High", "x"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", ""},
    {kExp, 0.25f, 4.0f, 0.0f, "Low", "x"},
    {kExp, 30.0f, 960.0f, 0.0f, "Low Freq", "Hz"},
    {kExp, 1100.0f, 18000.0f, 0.0f, "High Freq", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Motion", "%"},
    {kExp, 3000.0f, 18000.0f, 0.0f, "RtHC", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Predelay", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Regen", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Predelay Sync", ""},
    {kInt, 0.0f, 8.0f, 0.0f, "Predelay BPM", ""},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
};

const EngineParamSpec kRoomReverbParams[kRoomReverbParamCount] = {
    {kExp, 0.2f, 4.5f, 0.0f, "Time", "Sec"},
    {kLin, 0.0f, 100.0f, 0.0f, "Size", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Diffusion", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Decay", "%"},
    {kExp, 720.0f, 18000.0f, 0.0f, "High", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Predelay", "Sec"},
    {kExp, 1500.0f, 18000.0f, 0.0f, "Damping", "Hz"},
    {kExp, 30.0f, 720.0f, 0.0f, "Low", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Spin", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wander", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Predelay Sync", ""},
    {kInt, 0.0f, 8.0f, 0.0f, "Predelay BPM", ""},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
};

// "Time BPM" picks a note length from 1/16 triplet to 3/4 (0..11).
const EngineParamSpec kInverseReverbParams[kInverseReverbParamCount] = {
    {kExp, 0.1f, 1.5f, 0.0f, "Time", "Sec"},
    {kLin, 0.0f, 100.0f, 0.0f, "Diffusion", "%"},
    {kExp, 720.0f, 18000.0f, 0.0f, "High", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Predelay", "Sec"},
    {kExp, 30.0f, 720.0f, 0.0f, "Low", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Spin", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wander", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Predelay Sync", ""},
    {kInt, 0.0f, 8.0f, 0.0f, "Predelay BPM", ""},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Time Sync", ""},
    {kInt, 0.0f, 11.0f, 0.0f, "Time BPM", ""},
};

const EngineParamSpec kSpringReverbParams[kSpringReverbParamCount] = {
    {kInt, 0.0f, 3.0f, 0.0f, "Model", ""},
    {kExp, 2.0f, 6.0f, 0.0f, "Time", "Sec"},
    {kLin, 0.0f, 100.0f, 0.0f, "Boingy", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Bright", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kExp, 0.8f, 1.25f, 0.0f, "Tension", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Drive", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", ""},
    {kLin, 0.0f, 0.5f, 0.0f, "Predelay", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Level perc", ""},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix offset", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Predelay Sync", ""},
    {kInt, 0.0f, 8.0f, 0.0f, "Predelay BPM", ""},
};

// "Level" at position 0 is silence (the curve's "off").
const EngineParamSpec kImpulseReverbParams[kImpulseReverbParamCount] = {
    {dsp::kCurveTwoSlopeWithOff, -48.0f, 6.0f, 0.0f, "Level", "dB"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kLin, 10.0f, 100.0f, 0.0f, "Length", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Predelay", "sec"},
};

// "Dry" and "Wet" at position 0 are silence.
const EngineParamSpec kNonlinearReverbParams[kNonlinearReverbParamCount] = {
    {dsp::kCurveLinearWithOff, -40.0f, 0.0f, 0.0f, "Dry", "dB"},
    {dsp::kCurveLinearWithOff, -40.0f, 0.0f, 0.0f, "Wet", "dB"},
    {kLin, 0.0f, 9.0f, 0.0f, "Decay", ""},
    {kLin, 0.0f, 0.1f, 0.0f, "Predelay", "sec"},
    {kLin, -9.0f, 0.0f, 0.0f, "High", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
};

const EngineParamSpec kAmbienceReverbParams[kAmbienceReverbParamCount] = {
    {kExp, 0.44f, 10.0f, 0.0f, "Time", "Sec"},
    {kLin, 0.0f, 100.0f, 0.0f, "Size", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Diffusion", "%"},
    {kExp, 500.0f, 2000.0f, 0.0f, "Color", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Ringing", "%"},
};
