#include "effects/core/params/MasterLimiterParams.h"

using namespace param_curves;

// Attack is how long, in milliseconds, the gain takes to reach a peak's level:
// never longer than the look-ahead, so that it arrives in time.
const EngineParamSpec kMasterLimiterParams[kMasterLimiterParamCount] = {
    {kLin, -18.0f, 18.0f, 0.0f, "Gain", "dB"},
    {kExp, 0.05f, 1.0f, 0.0f, "Attack", "mSec"},
    {kExp, 0.05f, 1.0f, 0.0f, "Release", "Sec"},
    {kLin, -15.0f, 0.0f, 0.0f, "SoftKnee", "dB"},
    {kLin, -8.0f, 8.0f, 0.0f, "Enhance", "dB"},
    {kLin, -15.0f, 15.0f, 0.0f, "Master Level", "dB"},
};

const EngineParamSpec kMasterLimiterThresholdParams[kMasterLimiterParamCount] = {
    {kLin, -24.0f, 0.0f, 0.0f, "Threshold", "dB"},
    {kExp, 0.05f, 1.0f, 0.0f, "Attack", "mSec"},
    {kExp, 0.05f, 1.0f, 0.0f, "Release", "Sec"},
    {kLin, -15.0f, 0.0f, 0.0f, "SoftKnee", "dB"},
    {kLin, -8.0f, 8.0f, 0.0f, "Enhance", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Master Level", "dB"},
};

const EngineParamSpec kOneKnobMasteringParams[kOneKnobMasteringParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Saltmere", "%"},
};
