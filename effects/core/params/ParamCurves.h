// Short names of the value curves, for the row tables of the engines' parameters.
#pragma once

#include <cstdint>

#include "effects/dsp/ParamCurve.h"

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
