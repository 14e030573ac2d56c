#include "effects/core/params/TenBandEqParams.h"

namespace {

using namespace dsp;

// Every band has the same rows; each band's names carry its own number
// ("Band 1 Mode" … "Band 10Side Slope") so that the editor and anything that
// looks rows up by name can tell the bands apart. The main filter runs in
// stereo or on the mid signal, the "Side" filter on the side signal.
#define MAROVIA_TENBAND_ROWS(n)                                                   \
    {kCurveStepped, 0.0f, 9.0f, 0.0f, "Band " #n " Mode", nullptr},               \
    {kCurveLinear, -18.0f, 18.0f, 0.0f, "Band " #n " Gain", nullptr},             \
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "Band " #n " Freq", nullptr},      \
    {kCurveExponential, 0.1f, 10.0f, 0.0f, "Band " #n " Q", nullptr},             \
    {kCurveStepped, 0.0f, 5.0f, 0.0f, "Band " #n " Slope", nullptr},              \
    {kCurveStepped, 0.0f, 9.0f, 0.0f, "Band " #n "Side Mode", nullptr},           \
    {kCurveLinear, -18.0f, 18.0f, 0.0f, "Band " #n "Side Gain", nullptr},         \
    {kCurveExponential, 20.0f, 20000.0f, 0.0f, "Band " #n "Side Freq", nullptr},  \
    {kCurveExponential, 0.1f, 10.0f, 0.0f, "Band " #n "Side Q", nullptr},         \
    {kCurveStepped, 0.0f, 5.0f, 0.0f, "Band " #n "Side Slope", nullptr},          \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band " #n " Mid-Side", nullptr},           \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band " #n " Solo", nullptr},               \
    {kCurveStepped, 0.0f, 1.0f, 0.0f, "Band " #n " Bypass", nullptr}

}  // namespace

const EngineParamSpec kTenBandEqParams[kTenBandEqParamCount] = {
    MAROVIA_TENBAND_ROWS(1), MAROVIA_TENBAND_ROWS(2), MAROVIA_TENBAND_ROWS(3),
    MAROVIA_TENBAND_ROWS(4), MAROVIA_TENBAND_ROWS(5), MAROVIA_TENBAND_ROWS(6),
    MAROVIA_TENBAND_ROWS(7), MAROVIA_TENBAND_ROWS(8), MAROVIA_TENBAND_ROWS(9),
    MAROVIA_TENBAND_ROWS(10),
    {kCurveLinear, -15.0f, 15.0f, 0.0f, "Level", "dB"},
};

#undef MAROVIA_TENBAND_ROWS
