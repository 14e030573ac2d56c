#include "MasterLimiterParams.h"

namespace {

constexpr uint32_t kLin = dsp::kCurveLinear;
constexpr uint32_t kExp = dsp::kCurveExponential;

}  // namespace

// Attack is the time constant of the gain smoother in seconds (its corner is
// 3.14/Attack Hz); presets store positions, so the unit text is free to say so.
const EngineParamSpec kMasterLimiterParams[kMasterLimiterParamCount] = {
    {kLin, -18.0f, 18.0f, 0.0f, "Gain", "dB"},
    {kExp, 0.05f, 1.0f, 0.0f, "Attack", "Sec"},
    {kExp, 0.05f, 1.0f, 0.0f, "Release", "Sec"},
    {kLin, -15.0f, 0.0f, 0.0f, "SoftKnee", "dB"},
    {kLin, -8.0f, 8.0f, 0.0f, "Enhance", "dB"},
    {kLin, -15.0f, 15.0f, 0.0f, "Master Level", "dB"},
};

const EngineParamSpec kMasterLimiterThresholdParams[kMasterLimiterParamCount] = {
    {kLin, -24.0f, 0.0f, 0.0f, "Threshold", "dB"},
    {kExp, 0.05f, 1.0f, 0.0f, "Attack", "Sec"},
    {kExp, 0.05f, 1.0f, 0.0f, "Release", "Sec"},
    {kLin, -15.0f, 0.0f, 0.0f, "SoftKnee", "dB"},
    {kLin, -8.0f, 8.0f, 0.0f, "Enhance", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Master Level", "dB"},
};
