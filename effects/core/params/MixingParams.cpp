#include "MixingParams.h"

namespace {

constexpr uint32_t kLinear = dsp::kCurveLinear;
constexpr uint32_t kLog = dsp::kCurveExponential;
constexpr uint32_t kSteps = dsp::kCurveStepped;
constexpr uint32_t kOff = dsp::kCurveLinearWithOff;

}  // namespace

const EngineParamSpec kPathMixerParams[kPathMixerParamCount] = {
    {kOff, -36.0f, 12.0f, 0.0f, "LevelA", "dB"},
    {kLinear, -50.0f, 50.0f, 0.0f, "PanA", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "LevelB", "dB"},
    {kLinear, -50.0f, 50.0f, 0.0f, "PanB", nullptr},
    {kLinear, 0.0f, 100.0f, 0.0f, "XFade", nullptr},
    {kLinear, -100.0f, 100.0f, 0.0f, "StereoA", nullptr},
    {kLinear, -100.0f, 100.0f, 0.0f, "StereoB", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "PhaseA", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "PhaseB", nullptr},
    {kLinear, 0.0f, 0.00227f, 0.0f, "DelayA", nullptr},  // seconds
    {kLinear, 0.0f, 0.00227f, 0.0f, "DelayB", nullptr},  // seconds
};

const EngineParamSpec kCrossoverSplitterParams[kCrossoverSplitterParamCount] = {
    {kLinear, 0.0f, 100.0f, 0.0f, "Balance", "%"},
    {kLog, 100.0f, 20000.0f, 0.0f, "Xfreq", "Hz"},
    {kLog, 0.2f, 18.0f, 0.0f, "Xspread", "Q"},
    {kSteps, 0.0f, 2.0f, 0.0f, "Mode", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "Swap", nullptr},
};

const EngineParamSpec kOutputLevelParams[kOutputLevelParamCount] = {
    {kOff, -48.0f, 6.0f, 0.0f, "Out Level", "dB"},
};

const EngineParamSpec kSendReturnParams[kSendReturnParamCount] = {
    {kOff, -48.0f, 6.0f, 0.0f, "Send Level", "dB"},
    {kOff, -48.0f, 6.0f, 0.0f, "Return Level", "dB"},
    {kLinear, 0.0f, 100.0f, 0.0f, "Mix", nullptr},
};
