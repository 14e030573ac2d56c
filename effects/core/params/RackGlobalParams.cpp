#include "RackGlobalParams.h"

namespace {

constexpr uint32_t kLinear = dsp::kCurveLinear;
constexpr uint32_t kLog = dsp::kCurveExponential;
constexpr uint32_t kSteps = dsp::kCurveStepped;
constexpr uint32_t kOff = dsp::kCurveLinearWithOff;

}  // namespace

// Five rows per LFO (17 + 5n .. 21 + 5n).
#define MAROVIA_LFO_ROWS(n)                                          \
    {kSteps, 0.0f, 3.0f, 0.0f, "LFO" #n " Waveform", nullptr},       \
    {kLog, 0.1f, 10.0f, 0.0f, "LFO" #n " Speed", "Hz"},              \
    {kSteps, 0.0f, 18.0f, 0.0f, "LFO" #n " Sync Speed", nullptr},    \
    {kSteps, 0.0f, 1.0f, 0.0f, "LFO" #n " Sync", nullptr},           \
    {kLinear, 0.0f, 100.0f, 0.0f, "LFO" #n " Depth", "%"}

const EngineParamSpec kRackGlobalParams[kRackGlobalParamCount] = {
    {kLinear, -24.0f, 24.0f, 0.0f, "In Level", "dB"},
    {kSteps, 0.0f, 1.0f, 0.0f, "Gate on/off", nullptr},
    {kLinear, -80.0f, 0.0f, 0.0f, "Gate Thresh", "dB"},
    {kOff, -40.0f, 12.0f, 0.0f, "Out Level", "dB"},
    {kLinear, -9.0f, 9.0f, 0.0f, "Low", "dB"},
    {kLinear, -9.0f, 9.0f, 0.0f, "High", "dB"},
    {kLinear, -1.0f, 1.0f, 0.0f, "Reverb offs", nullptr},
    {kLinear, -1.0f, 1.0f, 0.0f, "Delay offs", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "High/Low Level", nullptr},
    {kSteps, 0.0f, 2.0f, 0.0f, "Mono/Stereo", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "In Rail Level", "dB"},
    {kOff, -40.0f, 0.0f, 0.0f, "Aux1 Send Amount", "dB"},
    {kSteps, 0.0f, 1.0f, 0.0f, "In Phase", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "Aux1 Phase", nullptr},
    {kOff, -40.0f, 0.0f, 0.0f, "Aux2 Send Amount", "dB"},
    {kSteps, 0.0f, 1.0f, 0.0f, "Aux2 Phase", nullptr},
    {kOff, -40.0f, 0.0f, 0.0f, "Aux1 --> Aux2 Send Amount", "dB"},
    MAROVIA_LFO_ROWS(1),
    MAROVIA_LFO_ROWS(2),
    MAROVIA_LFO_ROWS(3),
    MAROVIA_LFO_ROWS(4),
    {kSteps, 0.0f, 1.0f, 0.0f, "In Mute", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "Aux1 Mute", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "Aux2 Mute", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "In Solo", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "Aux1 Solo", nullptr},
    {kSteps, 0.0f, 1.0f, 0.0f, "Aux2 Solo", nullptr},
    {kLinear, -50.0f, 50.0f, 0.0f, "In Pan", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "Aux1 Level", "dB"},
    {kLinear, -50.0f, 50.0f, 0.0f, "Aux1 Pan", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "Aux2 Level", "dB"},
    {kLinear, -50.0f, 50.0f, 0.0f, "Aux2 Pan", nullptr},
};

#undef MAROVIA_LFO_ROWS
