#include "EchoParams.h"

#include "ParamCurve.h"

namespace {
constexpr uint32_t kLin = dsp::kCurveLinear;
constexpr uint32_t kExp = dsp::kCurveExponential;
constexpr uint32_t kInt = dsp::kCurveStepped;
constexpr uint32_t kOff = dsp::kCurveLinearWithOff;
}  // namespace

const EngineParamSpec kTapeEchoParams[kTapeEchoParamCount] = {
    {kExp, 0.05f, 2.7f, 0.0f, "Time", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Regen", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Spread", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wow/Flut", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Dist", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kInt, 0.0f, 2.0f, 0.0f, "Dest", ""},
    {kLin, -100.0f, 100.0f, 0.0f, "Amount", "%"},
    {kOff, -40.0f, 12.0f, 0.0f, "OutLevel", "dB"},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "WetDry", "%"},
    {kInt, 0.0f, 11.0f, 0.0f, "sync_spread", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_spread", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo Flip", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Reverse", ""},
};

const EngineParamSpec kFilterEchoParams[kFilterEchoParamCount] = {
    {kExp, 0.05f, 2.7f, 0.0f, "Time", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Regen", "%"},
    {kExp, 0.1f, 10.0f, 0.0f, "Speed", "Hz"},
    {kExp, 400.0f, 18000.0f, 0.0f, "Center", "Hz"},
    {kLin, 0.0f, 3.0f, 0.0f, "Depth", "Oct"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kInt, 0.0f, 2.0f, 0.0f, "Dest", ""},
    {kLin, -100.0f, 100.0f, 0.0f, "Amount", "%"},
    {kOff, -40.0f, 12.0f, 0.0f, "OutLevel", "dB"},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "WetDry", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo Flip", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Reverse", ""},
};
