/*
 * Defines constant parameter tables in which each row gives a curve, the two ends of the range, a
 * name and a unit. Rows are identified by their position, so inserting or reordering one renumbers
 * all rows after it. The array sizes come from the header: an extra row fails to compile, while a
 * missing one leaves a zeroed row at the end.
 */
#include "effects/core/params/AmpModelParams.h"

using namespace param_curves;

// Rows 2–24 repeat rows 0–22 of kTubeAmpParams in the same order, so a tube amplifier's row n is
// row n + 2 here: "Drive" moves from 0 to 2.
const EngineParamSpec kAmpModelParams[kAmpModelParamCount] = {
    {kStep, 0.0f, 10.0f, 0.0f, "Amp Model", ""},
    {kStep, 0.0f, 12.0f, 0.0f, "Amp Channel", ""},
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
    {kStep, 0.0f, 38.0f, 0.0f, "Model", ""},
};

// Alternatives to row 1 above. Both ends are included, so 0..2 gives three channels and 0..0 just
// one.
const EngineParamSpec kAmpModelChannelRows[kAmpModelChannelRowCount] = {
    {kStep, 0.0f, 12.0f, 0.0f, "Amp Channel", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Amp Channel", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Amp Channel", ""},
    {kStep, 0.0f, 0.0f, 0.0f, "Amp Channel", ""},
};

// Same ranges as the matching rows of kFrequencyGateParams, but "Ratio" comes before "Release"
// here and after it there.
const EngineParamSpec kAmpGateParams[kAmpGateParamCount] = {
    {kLin, -80.0f, 0.0f, 0.0f, "Gate Thresh", "dB"},
    {kLin, -80.0f, 0.0f, 0.0f, "Exp Thresh", "dB"},
    {kLin, 0.1f, 1.0f, 0.0f, "Ratio", ""},
    {kExp, 0.04f, 3.0f, 0.0f, "Release", "sec"},
};

const EngineParamSpec kGuitarAmpParams[kGuitarAmpParamCount] = {
    {kStep, 0.0f, 8.0f, 0.0f, "Model", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "ModelB", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Morph", "%"},
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "High", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Presence", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Volume", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode1", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Mode2", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
    {kStep, 0.0f, 16.0f, 0.0f, "AmpA", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "ChannelA", ""},
    {kStep, 0.0f, 16.0f, 0.0f, "AmpB", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "ChannelB", ""},
    {kLin, 0.0f, 12.0f, 0.0f, "Fireball", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Fireball On/Off", ""},
};
