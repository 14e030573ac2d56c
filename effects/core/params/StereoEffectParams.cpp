#include "effects/core/params/StereoEffectParams.h"

#include "effects/dsp/ParamCurve.h"

using namespace param_curves;

// Each pair of "sync_speed" rows is the synced note (a table index) and then
// the sync switch.
const EngineParamSpec kBassChorusParams[kBassChorusParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Effect", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Filter", "%"},
    {kExp, 0.24f, 5.76f, 0.0f, "Speed", "Hz"},
    {kInt, 0.0f, 18.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Depth", "%"},
};

const EngineParamSpec kScannerChorusParams[kScannerChorusParamCount] = {
    {kExp, 0.25f, 3.7f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Depth", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Effect", "%"},
    {kInt, 0.0f, 18.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
};

const EngineParamSpec kAutoWahParams[kAutoWahParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Filter", "%"},
    {kExp, 0.3f, 22.2f, 0.0f, "Speed", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Depth", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Sensitivity", "%"},
    {kExp, 0.06f, 1.5f, 0.0f, "Release", "Sec"},
    {kInt, 0.0f, 2.0f, 0.0f, "Mode", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Polarity", ""},
    {kOff, -40.0f, 12.0f, 0.0f, "Out Level", "dB"},
    {kInt, 0.0f, 18.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_enable", ""},
};

const EngineParamSpec kStringEnsembleParams[kStringEnsembleParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Mod Depth", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
};

const EngineParamSpec kDimensionChorusParams[kDimensionChorusParamCount] = {
    {kInt, 0.0f, 1.0f, 0.0f, "Switch1", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Switch2", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Switch3", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Switch4", ""},
};

const EngineParamSpec kBassWidenParams[kBassWidenParamCount] = {
    {kInt, 0.0f, 1.0f, 0.0f, "Bass Mode", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "TruBass", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wow", "%"},
    {kOff, -40.0f, 12.0f, 0.0f, "Volume", "dB"},
};

const EngineParamSpec kExciterParams[kExciterParamCount] = {
    {kExp, 1000.0f, 7000.0f, 0.0f, "Tune", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Harmonics", ""},
    {kLin, -30.0f, 0.0f, 0.0f, "Threshold", ""},
    {kOff, -30.0f, 0.0f, 0.0f, "Mix", ""},
};

const EngineParamSpec kStereoSpacerParams[kStereoSpacerParamCount] = {
    {kLin, -200.0f, 200.0f, 0.0f, "Width", "%"},
    {kLin, -12.0f, 12.0f, 0.0f, "gain", "dB"},
    {kLin, -100.0f, 100.0f, 0.0f, "asymmetry", "%"},
    {kLin, -100.0f, 100.0f, 0.0f, "rotation", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Shuffle", "%"},
};
