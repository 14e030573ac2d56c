/*
 * Defines the row tables for compressors, limiters, gates and related dynamics effects. The
 * mid/side versions repeat the single version's controls once per branch and put the shared ones
 * outside those groups. Times are in seconds although the unit text varies between "Sec", "sec"
 * and "s". A unit can also be nullptr, so code that prints it must test the pointer first.
 */
#include "effects/core/params/DynamicsParams.h"

using namespace param_curves;

const EngineParamSpec kChannelCompressorParams[kChannelCompressorParamCount] = {
    {kLin, -40.0f, 10.0f, 0.0f, "Threshold", "dB"},
    {kExp, 0.001f, 0.3f, 0.0f, "Attack Time", "Sec"},
    {kExp, 0.04f, 4.0f, 0.0f, "Release Time", "Sec"},
    {kExp, 1.0f, 20.0f, 0.0f, "Ratio", nullptr},
    {kLin, -15.0f, 15.0f, 0.0f, "Makeup", "dB"},
    {kExp, 20.0f, 1000.0f, 0.0f, "Sidechain", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Output Level", "dB"},
};

// Rows 0–5 are the mid branch and 6–11 the side branch, so a side row is its mid row plus 6:
// "Ratio" is 3 and 9. "Mix" and "Output Level" follow as 12 and 13, not 6 and 7 as in the single
// compressor.
const EngineParamSpec kMidSideCompressorParams[kMidSideCompressorParamCount] = {
    {kLin, -40.0f, 10.0f, 0.0f, "Mid Threshold", "dB"},
    {kExp, 0.001f, 0.3f, 0.0f, "Mid Attack Time", "Sec"},
    {kExp, 0.04f, 4.0f, 0.0f, "Mid Release Time", "Sec"},
    {kExp, 1.0f, 20.0f, 0.0f, "Mid Ratio", nullptr},
    {kLin, -15.0f, 15.0f, 0.0f, "Mid Makeup", "dB"},
    {kExp, 20.0f, 1000.0f, 0.0f, "Mid Sidechain", nullptr},
    {kLin, -40.0f, 10.0f, 0.0f, "Side Threshold", "dB"},
    {kExp, 0.001f, 0.3f, 0.0f, "Side Attack Time", "Sec"},
    {kExp, 0.04f, 4.0f, 0.0f, "Side Release Time", "Sec"},
    {kExp, 1.0f, 20.0f, 0.0f, "Side Ratio", nullptr},
    {kLin, -15.0f, 15.0f, 0.0f, "Side Makeup", "dB"},
    {kExp, 20.0f, 1000.0f, 0.0f, "Side Sidechain", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Output Level", "dB"},
};

// "Threshold" runs upwards from 0 to 30 dB, unlike the compressors' −40..10, so values cannot be
// carried over between them.
const EngineParamSpec kChannelLimiterParams[kChannelLimiterParamCount] = {
    {kLin, -15.0f, 0.0f, 0.0f, "Ceiling", "dB"},
    {kLin, 0.0f, 30.0f, 0.0f, "Threshold", "dB"},
    {kExp, 0.5f, 2.4f, 0.0f, "Release", "s"},
    {kInt, 0.0f, 1.0f, 0.0f, "AutoEQ", nullptr},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", nullptr},
};

// "Ceiling" and "Level" are shared, at rows 0 and 7. Between them the side rows are the mid rows
// plus 3, for example "Release" at 2 and 5.
const EngineParamSpec kMidSideLimiterParams[kMidSideLimiterParamCount] = {
    {kLin, -15.0f, 0.0f, 0.0f, "Ceiling", "dB"},
    {kLin, 0.0f, 30.0f, 0.0f, "Mid Threshold", "dB"},
    {kExp, 0.5f, 2.4f, 0.0f, "Mid Release", "s"},
    {kInt, 0.0f, 1.0f, 0.0f, "Mid AutoEQ", nullptr},
    {kLin, 0.0f, 30.0f, 0.0f, "Side Threshold", "dB"},
    {kExp, 0.5f, 2.4f, 0.0f, "Side Release", "s"},
    {kInt, 0.0f, 1.0f, 0.0f, "Side AutoEQ", nullptr},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", nullptr},
};

const EngineParamSpec kTransientDesignerParams[kTransientDesignerParamCount] = {
    {kLin, -15.0f, 15.0f, 0.0f, "Attack", nullptr},
    {kLin, -24.0f, 24.0f, 0.0f, "Sustain", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Mode", nullptr},
};

// "Hold" is linear because it may be 0, which an exponential range cannot start from. The cut
// ranges overlap between 100 and 5000 Hz, so the table alone does not keep "Low Cut" below "High
// Cut".
const EngineParamSpec kFrequencyGateParams[kFrequencyGateParamCount] = {
    {kLin, -80.0f, 0.0f, 0.0f, "Gate Thresh", "dB"},
    {kLin, -80.0f, 0.0f, 0.0f, "Exp Thresh", "dB"},
    {kExp, 0.001f, 0.2f, 0.0f, "Attack", "Sec"},
    {kLin, 0.0f, 0.5f, 0.0f, "Hold", "Sec"},
    {kExp, 0.04f, 3.0f, 0.0f, "Release", "sec"},
    {kLin, 0.1f, 1.0f, 0.0f, "Ratio", nullptr},
    {kExp, 20.0f, 5000.0f, 0.0f, "Low Cut", "Hz"},
    {kExp, 100.0f, 20000.0f, 0.0f, "High Cut", "Hz"},
};

// "Threshold" stops at 0 dB here, where the channel compressor's goes on to 10.
const EngineParamSpec kDeEsserParams[kDeEsserParamCount] = {
    {kInt, 0.0f, 1.0f, 0.0f, "Mode", ""},
    {kLin, -40.0f, 0.0f, 0.0f, "Threshold", "dB"},
    {kExp, 1000.0f, 20000.0f, 0.0f, "Freq", "Hz"},
    {kInt, 0.0f, 1.0f, 0.0f, "Sidechain", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Solo", nullptr},
};

// The Threshold row runs from 0 dB at position 0 down to −48 dB at position 1.
const EngineParamSpec kSlksCompressorParams[kSlksCompressorParamCount] = {
    {kLin, 0.0f, -48.0f, 0.0f, "Threshold", "dB"},
    {kLin, 1.5f, 13.0f, 0.0f, "Ratio", nullptr},
    {kExp, 0.0001f, 0.05f, 0.0f, "Attack", "sec"},
    {kExp, 0.05f, 1.0f, 0.0f, "Release", "sec"},
    {kLin, 0.0f, 20.0f, 0.0f, "Makeup", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Auto Makeup", nullptr},
};

// "Threshold" is a voltage, not decibels: 0.01 to 3 is a ratio of 300, or about 49.5 dB.
const EngineParamSpec kDbx160CompressorParams[kDbx160CompressorParamCount] = {
    {kExp, 0.01f, 3.0f, 0.0f, "Threshold", "Volts"},
    {kExp, 1.0f, 25.0f, 0.0f, "Ratio", nullptr},
    {kLin, -20.0f, 20.0f, 0.0f, "Makeup", "dB"},
};

// "Attack" and "Release" are bare 0..100 positions, not seconds as in the other tables.
const EngineParamSpec kLimiter143Params[kLimiter143ParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Sensitivity", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Attack", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Release", nullptr},
    {kLin, -24.0f, 0.0f, 0.0f, "Level", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo Link", nullptr},
};
