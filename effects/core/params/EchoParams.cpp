#include "EchoParams.h"

#include "ParamCurve.h"

namespace {
constexpr uint32_t kLin = dsp::kCurveLinear;
constexpr uint32_t kExp = dsp::kCurveExponential;
constexpr uint32_t kInt = dsp::kCurveStepped;
constexpr uint32_t kOff = dsp::kCurveLinearWithOff;
constexpr uint32_t kExpEnds = dsp::kCurveExponentialWithEnds;
}  // namespace

const EngineParamSpec kTapeEchoParams[kTapeEchoParamCount] = {
    {kExp, 0.05f, 2.7f, 0.0f, "Time", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Regen", "%"},
    {kLin, 0.0f, 0.5f, 0.0f, "Spread", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wow/Flut", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Dist", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kInt, 0.0f, 2.0f, 0.0f, "Dest", ""},
    {kLin, -100.0f, 100.0f, 0.0f, "Amount", "%"},
    {kOff, -40.0f, 12.0f, 0.0f, "OutLevel", "dB"},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "WetDry", "%"},
    {kInt, 0.0f, 11.0f, 0.0f, "sync_spread", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_spread", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo Flip", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Reverse", ""},
};

const EngineParamSpec kFilterEchoParams[kFilterEchoParamCount] = {
    {kExp, 0.05f, 2.7f, 0.0f, "Time", "S"},
    {kLin, 0.0f, 100.0f, 0.0f, "Regen", "%"},
    {kExp, 0.1f, 10.0f, 0.0f, "Speed", "Hz"},
    {kExp, 400.0f, 18000.0f, 0.0f, "Center", "Hz"},
    {kLin, 0.0f, 3.0f, 0.0f, "Depth", "Oct"},
    {kLin, 0.0f, 100.0f, 0.0f, "Mix", "%"},
    {kInt, 0.0f, 2.0f, 0.0f, "Dest", ""},
    {kLin, -100.0f, 100.0f, 0.0f, "Amount", "%"},
    {kOff, -40.0f, 12.0f, 0.0f, "OutLevel", "dB"},
    {kLin, -1.0f, 1.0f, 0.0f, "Mix Offset", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_speed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "WetDry", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Wet", "%"},
    {kLin, 0.0f, 100.0f, 0.0f, "Dry", "%"},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo Flip", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Reverse", ""},
};

const EngineParamSpec kMultiHeadEchoParams[kMultiHeadEchoParamCount] = {
    {kLin, -15.0f, 15.0f, 0.0f, "In Level", "dB"},
    {kLin, 0.0f, 10.0f, 0.0f, "Mix", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Out Level", "dB"},
    {kExp, 0.07f, 1.3f, 0.0f, "Time", "s"},
    {kInt, 0.0f, 10.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_onoff", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Feedback Top", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Selector Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 1 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 2 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 3 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 4 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 1 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 2 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 3 Top", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 4 Top", ""},
    {kExp, 0.5f, 2.0f, 0.0f, "2nd Time Mult", "x"},
    {kLin, 0.0f, 10.0f, 0.0f, "Feedback Bot", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Selector Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 1 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 2 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 3 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Play 4 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 1 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 2 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 3 Bot", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Rec 4 Bot", ""},
    {kLin, -10.0f, 10.0f, 0.0f, "Tone", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Stereo Mode", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Wow", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "EQon", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ1 Gain", ""},
    {kExp, 40.0f, 5000.0f, 0.0f, "EQ1 Freq", ""},
    {kExpEnds, 0.2f, 20.0f, 0.0f, "EQ1 Q", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "EQ2 Gain", ""},
    {kExp, 200.0f, 20000.0f, 0.0f, "EQ2 Freq", ""},
    {kExpEnds, 0.2f, 20.0f, 0.0f, "EQ2 Q", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo hide/show", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Noise", ""},
};

const EngineParamSpec kSwellEchoParams[kSwellEchoParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Swell", ""},
    {kExp, 0.07f, 1.3f, 0.0f, "Time", "s"},
    {kInt, 0.0f, 10.0f, 0.0f, "sync_speed", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "sync_onoff", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Selector", ""},
    {kInt, 0.0f, 11.0f, 0.0f, "Switch", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mix", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Out Level", "dB"},
};

// The tap rows keep the spelling "Assing" under which presets store them.
const EngineParamSpec kTappedDelayParams[kTappedDelayParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "MixA", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "MixB", ""},
    {kLin, -15.0f, 27.0f, 0.0f, "Level", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Regeneration", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Regen Level", "%"},
    {kExp, 800.0f, 12000.0f, 0.0f, "Regen HiCut", "Hz"},
    {kInt, 0.0f, 2.0f, 0.0f, "Regen Tap", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Tap0 Assing", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Tap1 Assing", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Tap2 Assing", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Tap3 Assing", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Tap4 Assing", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Tap5 Assing", ""},
    {kLin, 1.0f, 5.0f, 0.0f, "Delay Fixed", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Delay CV Mix", ""},
    {kExp, 0.04f, 10.0f, 0.0f, "Delay Sweep", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Delay Mod", ""},
};

const EngineParamSpec kStereoEchoParams[kStereoEchoParamCount] = {
    {kOff, -40.0f, 0.0f, 0.0f, "Dry", "dB"},
    {kOff, -40.0f, 0.0f, 0.0f, "Wet", "dB"},
    {kExp, 0.01f, 1.2f, 0.0f, "DelayL", "sec"},
    {kLin, 0.0f, 9.0f, 0.0f, "DecayL", ""},
    {kExp, 0.01f, 1.2f, 0.0f, "DelayR", "sec"},
    {kLin, 0.0f, 9.0f, 0.0f, "DecayR", ""},
    {kLin, -9.0f, 9.0f, 0.0f, "Bass", ""},
    {kLin, -9.0f, 0.0f, 0.0f, "High", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Reverse", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "DelayL Sync", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "DelayL BPM", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "DelayR Sync", ""},
    {kInt, 0.0f, 15.0f, 0.0f, "DelayR BPM", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", ""},
};
