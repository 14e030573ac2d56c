#include "effects/core/params/MultibandCompressorParams.h"

using namespace dsp;

// Rows 5 + 5k … 9 + 5k belong to band k (k = 0..3); only the gain row and
// the level range differ between the two engines.
#define MAROVIA_MBC_BAND_ROWS(gainName, gainMin, gainMax, levelMin, levelMax) \
    {kCurveLinear, gainMin, gainMax, 0.0f, gainName, "dB"},                  \
    {kCurveExponential, 0.01f, 0.1f, 0.0f, "Attack", "sec"},                 \
    {kCurveExponential, 0.3f, 10.0f, 0.0f, "Release", "sec"},                \
    {kCurveLinear, 1.5f, 4.7f, 0.0f, "Ratio", ":"},                          \
    {kCurveLinear, levelMin, levelMax, 0.0f, "Level", "dB"}

#define MAROVIA_MBC_TABLE(gainName, gainMin, gainMax, levelMin, levelMax)       \
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "XOver0", "Hz"},                \
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "XOver1", "Hz"},                \
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "XOver2", "Hz"},                \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Master Gain", "dB"},                  \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Master Level", "dB"},                 \
    MAROVIA_MBC_BAND_ROWS(gainName, gainMin, gainMax, levelMin, levelMax),     \
    MAROVIA_MBC_BAND_ROWS(gainName, gainMin, gainMax, levelMin, levelMax),     \
    MAROVIA_MBC_BAND_ROWS(gainName, gainMin, gainMax, levelMin, levelMax),     \
    MAROVIA_MBC_BAND_ROWS(gainName, gainMin, gainMax, levelMin, levelMax),     \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band1 Solo", nullptr},                  \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band2 Solo", nullptr},                  \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band3 Solo", nullptr},                  \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band4 Solo", nullptr},                  \
    {kCurveExponential, 20.0f, 1000.0f, 0.0f, "Sidechain HPF", "Hz"},          \
    {kCurveLinear, 0.0f, 100.0f, 0.0f, "Parallel Mix", "%"}

const EngineParamSpec kMultibandDriveParams[kMultibandCompressorParamCount] = {
    MAROVIA_MBC_TABLE("Drive", -12.0f, 24.0f, -12.0f, 12.0f),
};

const EngineParamSpec kMultibandThresholdParams[kMultibandCompressorParamCount] = {
    MAROVIA_MBC_TABLE("Threshold", -40.0f, 0.0f, -6.0f, 36.0f),
};

#undef MAROVIA_MBC_TABLE
#undef MAROVIA_MBC_BAND_ROWS
