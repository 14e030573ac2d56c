#include "effects/core/params/ParametricEqParams.h"

namespace {

using namespace dsp;

// Rows 0–16 set the single equaliser (the mid branch of the twin), rows
// 18–34 the side branch of the twin; the single equaliser ignores them. The
// side copies of the two mode rows offer 0..1 only.
#define MAROVIA_EQ_BAND_ROWS(lowModeMax, highModeMax)                 \
    {kCurveStepped, 0.0f, lowModeMax, 0.0f, "Low mode", nullptr},     \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Low Gain", "dB"},            \
    {kCurveExponential, 25.0f, 400.0f, 0.0f, "Low Freq", "Hz"},       \
    {kCurveExponential, 0.3f, 5.0f, 0.0f, "Low Q", "Q"},              \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Mid1 Gain", "dB"},           \
    {kCurveExponential, 25.0f, 5000.0f, 0.0f, "Mid1 Freq", "Hz"},     \
    {kCurveExponential, 0.2f, 6.0f, 0.0f, "Mid1 Q", "Q"},             \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Mid2 Gain", "dB"},           \
    {kCurveExponential, 80.0f, 5000.0f, 0.0f, "Mid2 Freq", "Hz"},     \
    {kCurveExponential, 0.2f, 6.0f, 0.0f, "Mid2 Q", "Q"},             \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Mid3 Gain", "dB"},           \
    {kCurveExponential, 80.0f, 20000.0f, 0.0f, "Mid3 Freq", "Hz"},    \
    {kCurveExponential, 0.2f, 6.0f, 0.0f, "Mid3 Q", "Q"},             \
    {kCurveStepped, 0.0f, highModeMax, 0.0f, "High mode", nullptr},   \
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "High Gain", "dB"},           \
    {kCurveExponential, 1000.0f, 20000.0f, 0.0f, "High Freq", "Hz"},  \
    {kCurveExponential, 0.3f, 4.0f, 0.0f, "High Q", "Q"}

}  // namespace

const EngineParamSpec kParametricEqParams[kParametricEqParamCount] = {
    MAROVIA_EQ_BAND_ROWS(2.0f, 2.0f),
    {kCurveLinear, -18.0f, 18.0f, 0.0f, "Level", "dB"},
    MAROVIA_EQ_BAND_ROWS(1.0f, 1.0f),
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Low onoff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mid1 onoff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mid2 onoff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mid3 onoff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "High onoff", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Low Solo", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mid1 Solo", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mid2 Solo", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Mid3 Solo", nullptr},
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "High Solo", nullptr},
};

#undef MAROVIA_EQ_BAND_ROWS
