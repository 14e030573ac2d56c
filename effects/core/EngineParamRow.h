// One row of an effect engine's static parameter table, the conversions
// between a parameter's normalized position and its plain value, and the short
// names of the curves that the row tables are written with.
#pragma once

#include <cstdint>

#include "effects/dsp/ParamCurve.h"

// Rows lie in constant arrays, one per engine class or family, indexed by the
// engine's parameter index; the host, the editor and the presets see the
// position 0..1, the engine works with the plain value (dB, Hz, seconds,
// switch positions). The curve numbers are dsp::ParamCurveType.
struct EngineParamSpec
{
    uint32_t curve;      // 0–10; other numbers map linearly
    float minimum;       // value at position 0 (for the bipolar curves: see each curve)
    float maximum;       // value at position 1
    float reserved;      // 0 in every row; no conversion reads it
    const char* name;    // shown and stored by name: "Threshold", "Attack", "Dummy"
    const char* unit;    // "dB", "Hz", "%", "sec"; null for unitless switches

    // The plain value for position x. x is not clamped: positions outside
    // 0..1 extrapolate.
    float denormalize(float x) const { return dsp::curveDenormalize(curve, minimum, maximum, x); }

    // Clamps value in place as the curve allows, then answers its position.
    // Engines apply the clamped value, not the one they were given.
    float normalize(float& value) const
    {
        return dsp::curveNormalize(curve, minimum, maximum, value);
    }
};

// The row for a parameter index, or null when index lies outside 0 ..
// rowCount − 1. Engines look their rows up through this before they read one:
// host automation and presets can carry any index, and a row read past the
// table's end would hand garbage limits to the conversions.
inline const EngineParamSpec* paramRowAt(const EngineParamSpec* rows, int32_t rowCount,
                                         int32_t index)
{
    if (rows == nullptr || index < 0 || index >= rowCount)
        return nullptr;
    return rows + index;
}

// Short names of the value curves, for the row tables of the engines' parameters.
namespace param_curves {

inline constexpr uint32_t kLin = dsp::kCurveLinear;
inline constexpr uint32_t kExp = dsp::kCurveExponential;
inline constexpr uint32_t kStep = dsp::kCurveStepped;
inline constexpr uint32_t kInt = dsp::kCurveStepped;  // whole-number rows: a count, a mode
inline constexpr uint32_t kOff = dsp::kCurveLinearWithOff;
inline constexpr uint32_t kLinOff = dsp::kCurveLinearWithOff;
inline constexpr uint32_t kTwoSlope = dsp::kCurveTwoSlopeWithOff;
inline constexpr uint32_t kExpEnds = dsp::kCurveExponentialWithEnds;

}  // namespace param_curves
