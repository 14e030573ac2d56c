#include "effects/core/params/RackGlobalParams.h"

using namespace param_curves;

// Five rows per LFO (17 + 5n .. 21 + 5n).
#define MAROVIA_LFO_ROWS(n)                                          \
    {kStep, 0.0f, 3.0f, 0.0f, "LFO" #n " Waveform", nullptr},       \
    {kExp, 0.1f, 10.0f, 0.0f, "LFO" #n " Speed", "Hz"},              \
    {kStep, 0.0f, 18.0f, 0.0f, "LFO" #n " Sync Speed", nullptr},    \
    {kStep, 0.0f, 1.0f, 0.0f, "LFO" #n " Sync", nullptr},           \
    {kLin, 0.0f, 100.0f, 0.0f, "LFO" #n " Depth", "%"}

const EngineParamSpec kRackGlobalParams[kRackGlobalParamCount] = {
    {kLin, -24.0f, 24.0f, 0.0f, "In Level", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Gate on/off", nullptr},
    {kLin, -80.0f, 0.0f, 0.0f, "Gate Thresh", "dB"},
    {kOff, -40.0f, 12.0f, 0.0f, "Out Level", "dB"},
    {kLin, -9.0f, 9.0f, 0.0f, "Low", "dB"},
    {kLin, -9.0f, 9.0f, 0.0f, "High", "dB"},
    {kLin, -1.0f, 1.0f, 0.0f, "Reverb offs", nullptr},
    {kLin, -1.0f, 1.0f, 0.0f, "Delay offs", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "High/Low Level", nullptr},
    {kStep, 0.0f, 2.0f, 0.0f, "Mono/Stereo", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "In Rail Level", "dB"},
    {kOff, -40.0f, 0.0f, 0.0f, "Aux1 Send Amount", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "In Phase", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "Aux1 Phase", nullptr},
    {kOff, -40.0f, 0.0f, 0.0f, "Aux2 Send Amount", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Aux2 Phase", nullptr},
    {kOff, -40.0f, 0.0f, 0.0f, "Aux1 --> Aux2 Send Amount", "dB"},
    MAROVIA_LFO_ROWS(1),
    MAROVIA_LFO_ROWS(2),
    MAROVIA_LFO_ROWS(3),
    MAROVIA_LFO_ROWS(4),
    {kStep, 0.0f, 1.0f, 0.0f, "In Mute", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "Aux1 Mute", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "Aux2 Mute", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "In Solo", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "Aux1 Solo", nullptr},
    {kStep, 0.0f, 1.0f, 0.0f, "Aux2 Solo", nullptr},
    {kLin, -50.0f, 50.0f, 0.0f, "In Pan", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "Aux1 Level", "dB"},
    {kLin, -50.0f, 50.0f, 0.0f, "Aux1 Pan", nullptr},
    {kOff, -36.0f, 12.0f, 0.0f, "Aux2 Level", "dB"},
    {kLin, -50.0f, 50.0f, 0.0f, "Aux2 Pan", nullptr},
};

#undef MAROVIA_LFO_ROWS
