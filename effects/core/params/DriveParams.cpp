/*
 * Defines the row tables for the drive, distortion and bit-crusher effects. Position identifies a
 * row for the engine and its name identifies it in presets, so both reordering and renaming rows
 * affect existing users of a table.
 */
#include "effects/core/params/DriveParams.h"

using namespace param_curves;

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

// The first three rows match kPedalDriveParams, with "Mode" added at the end so that their indices
// stay the same.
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

// Shares its row count with kBitCrusherParams, so a row added to one must be added to the other.
// Only "Bit" differs, with 24 positions instead of 7.
const EngineParamSpec kBitCrusher2Params[kBitCrusherParamCount] = {
    {kStep, 0.0f, 23.0f, 0.0f, "Bit", ""},
    {kExp, 8000.0f, 44100.0f, 0.0f, "Downsample", "Hz"},
    {kStep, 0.0f, 1.0f, 0.0f, "Antialias", ""},
    {kLin, 0.0f, 10.0f, 0.0f, "Drive", ""},
};

// "Drive" and "Level" are in decibels here, not 0..10, and "Level" is row 5 instead of row 2.
const EngineParamSpec kTubeDistortionParams[kTubeDistortionParamCount] = {
    {kLin, -20.0f, 13.0f, 0.0f, "Drive", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Overdrive", ""},
    {kStep, 0.0f, 9.0f, 0.0f, "Dist Type", ""},
    {kLin, 1.0f, 11.0f, 0.0f, "Bias", ""},
    {kStep, 0.0f, 2.0f, 0.0f, "Filter", ""},
    {kLin, -25.0f, 5.0f, 0.0f, "Level", "dB"},
    {kStep, 0.0f, 1.0f, 0.0f, "Output Damping", ""},
    {kLin, 0.0f, 100.0f, 0.0f, "Parallel", "%"},
    {kLin, -36.0f, 0.0f, 0.0f, "Meter calibration", "dB"},
    {kLin, 0.0f, 24.0f, 0.0f, "Fondo scala meter", "dB"},
    {kStep, 0.0f, 2.0f, 0.0f, "Filter HPF", ""},
};
