#include "effects/core/params/AmpParams.h"

using namespace param_curves;

const EngineParamSpec kBassCabinetParams[kBassCabinetParamCount] = {
    {kStep, 0.0f, 1.0f, 0.0f, "Xpos", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Zpos", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Tweeter", ""},
};

// "Imp Size" is kept by presets only: the length class follows the impulse.
const EngineParamSpec kCabinetIrParams[kCabinetIrParamCount] = {
    {kStep, 0.0f, 2.0f, 0.0f, "Imp Size", ""},
    {kLin, -20.0f, 20.0f, 0.0f, "Level", "dB"},
};

// Shared by every tube amplifier model; a model uses the rows it needs and
// the "EQ" rows and the second "Bass" only convert.
const EngineParamSpec kTubeAmpParams[kTubeAmpParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid Freq", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Density", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Presence", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Volume", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Boost", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode1", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode2", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode3", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode4", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode5", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ0", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ1", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ2", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ3", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ4", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ5", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ6", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ7", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
};
