// The value maps between a parameter's normalized position (0..1) and its
// plain value (dB, Hz, seconds, switch positions): curve types 0 to 10.
#pragma once

#include <cstdint>

namespace dsp {

// Curve numbers as parameter tables give them. Any other number maps
// linearly.
enum ParamCurveType : uint32_t {
    kCurveLinear = 0,
    kCurveExponential = 1,
    kCurveStepped = 2,                // switches and modes
    kCurveLinearWithOff = 3,          // position 0 is "off"
    kCurveExponentialWithEnds = 4,    // position 0 gives 0, position 1 gives 1000
    kCurveBipolarLinear = 5,          // zero at the centre
    kCurveBipolarExponential = 6,     // zero at the centre
    kCurveReverseExponential = 7,     // fine steps near the top
    kCurveExponentialAroundOne = 8,   // 1 at the centre
    kCurveTwoSlopeWithOff = 9,        // knee at position 0.5, two thirds of the range
    kCurveBipolarWithOff = 10,        // zero at position 7/9, "off" at 0
};

// The value that curves 3, 9 and 10 give at their off end; engines treat it as
// the control's off state.
inline constexpr float kParamOffValue = -1000.0f;
// The value that curve 4 gives at position 1 exactly.
inline constexpr float kParamTopValue = 1000.0f;

// Plain value for position x by the curve, lo and hi being the row's minimum
// and maximum. x is not clamped: positions outside 0..1 extrapolate. A NaN
// position counts as 0.
float curveDenormalize(uint32_t curve, float lo, float hi, float x);

// Clamps `value` in place as the curve allows (the caller sees the clamped
// value and applies that one), then answers its position. A NaN value is
// taken as lo.
float curveNormalize(uint32_t curve, float lo, float hi, float& value);

}  // namespace dsp
