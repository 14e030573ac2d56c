#include "effects/core/params/PreampDriveParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

const EngineParamSpec kBlendOverdriveParams[kBlendOverdriveParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Tone", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
};

const EngineParamSpec kDualPathBassDriveParams[kDualPathBassDriveParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Blend", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Growl", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Bite", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mod", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
    {kLin, 0.0f, 36.0f, 0.0f, "Gain calibration", ""},
};

const EngineParamSpec kBassPreampDriveParams[kBassPreampDriveParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Presence", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Blend", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
    {kLin, 0.0f, 36.0f, 0.0f, "Gain calibration", ""},
};

const EngineParamSpec kToneControlPreampParams[kToneControlPreampParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
    {kLin, -30.0f, 30.0f, 0.0f, "PreGain", "dB"},
    {kInt, 0.0f, 2.0f, 0.0f, "Model", ""},
};
