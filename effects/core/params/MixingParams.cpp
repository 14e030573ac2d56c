#include "effects/core/params/MixingParams.h"

using namespace param_curves;

const EngineParamSpec kPathMixerParams[kPathMixerParamCount] = {
    {kOff, -36.0f, 12.0f, 0.0f, "LevelA", "dB"},
    {kLin, -50.0f, 50.0f, 0.0f, "PanA", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "LevelB", "dB"},
    {kLin, -50.0f, 50.0f, 0.0f, "PanB", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "XFade", nullptr},
    {kLin, -100.0f, 100.0f, 0.0f, "StereoA", nullptr},
    {kLin, -100.0f, 100.0f, 0.0f, "StereoB", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "PhaseA", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "PhaseB", nullptr},
    {kLin, 0.0f, 0.00227f, 0.0f, "DelayA", nullptr},  // seconds
    {kLin, 0.0f, 0.00227f, 0.0f, "DelayB", nullptr},  // seconds
};

const EngineParamSpec kCrossoverSplitterParams[kCrossoverSplitterParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Balance", "%"},
    {kExp, 100.0f, 20000.0f, 0.0f, "Xfreq", "Hz"},
    {kExp, 0.2f, 18.0f, 0.0f, "Xspread", "Q"},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "Swap", nullptr},
};

const EngineParamSpec kOutputLevelParams[kOutputLevelParamCount] = {
    {kOff, -48.0f, 6.0f, 0.0f, "Out Level", "dB"},
};

const EngineParamSpec kSendReturnParams[kSendReturnParamCount] = {
    {kOff, -48.0f, 6.0f, 0.0f, "Send Level", "dB"},
    {kOff, -48.0f, 6.0f, 0.0f, "Return Level", "dB"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", nullptr},
};
