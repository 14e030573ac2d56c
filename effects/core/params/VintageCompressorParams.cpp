#include "VintageCompressorParams.h"

namespace {

constexpr uint32_t kLin = dsp::kCurveLinear;
constexpr uint32_t kInt = dsp::kCurveStepped;
constexpr uint32_t kLinOff = dsp::kCurveLinearWithOff;

}  // namespace

const EngineParamSpec kFetCompressorParams[kFetCompressorParamCount] = {
    {kLinOff, -48.0f, 0.0f, 0.0f, "Input", "dB"},
    {kLinOff, -36.0f, 12.0f, 0.0f, "Output", "dB"},
    {kLin, 0.0f, 7.0f, 0.0f, "Attack", ""},
    {kLin, 0.0f, 7.0f, 0.0f, "Release", ""},
    {kInt, 0.0f, 4.0f, 0.0f, "Ratio", ""},
    {kLin, -48.0f, 0.0f, 0.0f, "Side Input", "dB"},
    {kLin, -36.0f, 12.0f, 0.0f, "Side Output", "dB"},
    {kLin, 0.0f, 7.0f, 0.0f, "Side Attack", ""},
    {kLin, 0.0f, 7.0f, 0.0f, "Side Release", ""},
    {kInt, 0.0f, 4.0f, 0.0f, "Side Ratio", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Mode", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Parallel", "%"},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Mid Solo", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Side Solo", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Revision", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "Master In Level", "dB"},
    {kLin, -15.0f, 15.0f, 0.0f, "Master Output", "dB"},
    {kLin, -15.0f, 15.0f, 0.0f, "Harmonics", nullptr},
    {kLin, 0.0f, 15.0f, 0.0f, "LF Sens", "dB"},
    {kInt, 0.0f, 2.0f, 0.0f, "Oversampling", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Out level post-parallel", nullptr},
};

const EngineParamSpec kVariMuCompressorParams[kVariMuCompressorParamCount] = {
    {kLin, -6.0f, 14.0f, 0.0f, "Right/Side Gain", "dB"},
    {kLin, 0.0f, 10.0f, 0.0f, "Right/Side Threshold", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Right/Side DC Threshold", ""},
    {kInt, 0.0f, 5.0f, 0.0f, "Right/Side Mode", ""},
    {kLin, -6.0f, 14.0f, 0.0f, "Left/Mid Gain", "dB"},
    {kLin, 0.0f, 10.0f, 0.0f, "Left/Mid Threshold", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Left/Mid DC Threshold", ""},
    {kInt, 0.0f, 5.0f, 0.0f, "Left/Mid Mode", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Parallel Mix", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Level", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Lat-Vert On/Off", ""},
    {kLin, 30.0f, 480.0f, 0.0f, "Sidechain Right/Side", "Hz"},
    {kLin, 30.0f, 480.0f, 0.0f, "Sidechain Left/Mid", "Hz"},
    {kLin, -15.0f, 15.0f, 0.0f, "Right/Side Level", "dB"},
    {kLin, -15.0f, 15.0f, 0.0f, "Left/Mid Level", "dB"},
    {kInt, 0.0f, 2.0f, 0.0f, "Model", nullptr},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Oversampling", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Stereo Link", nullptr},
    {kLin, -23.0f, 15.0f, 0.0f, "Harmonics", nullptr},
};

const EngineParamSpec kOptoLevelerParams[kOptoLevelerParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Gain", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Peak Reduction", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Comp/Limit", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Sidechain", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Parallel", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Out Level", "dB"},
};

const EngineParamSpec kOptoCompressorParams[kOptoCompressorParamCount] = {
    {kLin, 0.0f, 100.0f, 0.0f, "Gain", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Peak Reduction", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Comp/Limit", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Side Gain", nullptr},
    {kLin, 0.0f, 100.0f, 0.0f, "Side Peak Reduction", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Side Comp/Limit", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Model", ""},
    {kLin, -15.0f, 15.0f, 0.0f, "In Level", "dB"},
    {kInt, 0.0f, 1.0f, 0.0f, "Mid-Side Mode", ""},
    {kLin, 0.0f, 480.0f, 0.0f, "Sidechain", "Hz"},
    {kLin, 0.0f, 100.0f, 0.0f, "Parallel", "%"},
    {kLin, -15.0f, 15.0f, 0.0f, "Output", "dB"},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
    {kLin, -15.0f, 15.0f, 0.0f, "Harmonics", nullptr},
    {kInt, 0.0f, 1.0f, 0.0f, "Mid Solo", ""},
    {kInt, 0.0f, 1.0f, 0.0f, "Side Solo", ""},
    {kInt, 0.0f, 2.0f, 0.0f, "Oversampling", nullptr},
    {kLin, -1.0f, 1.0f, 0.0f, "Time Constant modifier", nullptr},
};
