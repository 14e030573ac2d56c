#include "DriveParams.h"

namespace {
constexpr uint32_t kLin = dsp::kCurveLinear;
constexpr uint32_t kStep = dsp::kCurveStepped;
constexpr uint32_t kExp = dsp::kCurveExponential;
}  // namespace

const EngineParamSpec kPedalDriveParams[kPedalDriveParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Tone", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
};

// Presets store values by row name: "High" drives the 800 Hz peak and "Mid"
// the first-order treble section.
const EngineParamSpec kMetalDriveParams[kMetalDriveParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Low", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "High", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Mid", ""},
};

const EngineParamSpec kDistortionParams[kDistortionParamCount] = {
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Tone", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Level", ""},
    {kStep, 0.0f, 1.0f, 0.0f, "Mode", ""},
};

const EngineParamSpec kBitCrusherParams[kBitCrusherParamCount] = {
    {kStep, 0.0f, 6.0f, 0.0f, "Bit", ""},
    {kExp, 8000.0f, 44100.0f, 0.0f, "Downsample", "Hz"},
    {kStep, 0.0f, 1.0f, 0.0f, "Antialias", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
};

const EngineParamSpec kBitCrusher2Params[kBitCrusherParamCount] = {
    {kStep, 0.0f, 23.0f, 0.0f, "Bit", ""},
    {kExp, 8000.0f, 44100.0f, 0.0f, "Downsample", "Hz"},
    {kStep, 0.0f, 1.0f, 0.0f, "Antialias", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
};
