/*
 * Defines the row table for morphing between two amplifier models, with one shared set of tone
 * controls and separate amp and channel selectors for A and B.
 */
#include "effects/core/params/AmpMorphParams.h"

using namespace param_curves;

// Rows 2–17 equal those of kGuitarAmpParams index for index; only the two model rows differ in
// range. Change both tables together to keep the numbering aligned.
const EngineParamSpec kAmpMorphParams[kAmpMorphParamCount] = {
    {kStep, 0.0f, 22.0f, 0.0f, "ModelA", ""},
    {kStep, 0.0f, 22.0f, 0.0f, "ModelB", ""},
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
