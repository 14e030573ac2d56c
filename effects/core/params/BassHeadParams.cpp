/*
 * Defines four independent amplifier tables whose rows are found by position. Controls with the
 * same name sit at different indices, "Master" being row 6, 8, 3 and 10 in turn, so an index from
 * one table must not be used with another.
 */
#include "effects/core/params/BassHeadParams.h"

using namespace param_curves;

const EngineParamSpec kTubeBassAmpParams[kTubeBassAmpParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Gain", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Compression", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Color", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Master", ""},
};

// "Low Mid" and "High Mid" take the place of a single "Mid", which moves "Color" to row 7.
const EngineParamSpec kBlendBassAmpParams[kBlendBassAmpParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Gain", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Blend", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Low", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Low Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "High Mid", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "High", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Shape", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Color", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Master", ""},
};

// Band n is row 5 + n, so "Band6" is row 11, the last; a new row before the bands would break that
// sum.
const EngineParamSpec kGraphicBassAmpParams[kGraphicBassAmpParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Gain", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Shape", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Color", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Master", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Mute", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band0", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band1", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band2", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band3", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band4", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band5", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Band6", ""},
};

// "Mid Freq" is in plain numbers, not a 0..10 knob: 100 to 6400 is a factor of 64, or six octaves.
const EngineParamSpec kLabSeriesAmpParams[kLabSeriesAmpParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Bass", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
    {kExp, 100.0f, 6400.0f, 0.0f, "Mid Freq", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Treble", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Volume", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Multifilter", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Lo/Hi", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Bright", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Compr on/off", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Compressor", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Master", ""},
};
