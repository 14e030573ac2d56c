// The numeric constants of the filter designs, as the designs were tuned with
// them: single-precision values, not the exact ones. Changing them moves every
// equaliser band slightly.
#pragma once

#include <numbers>

namespace dsp {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kPiSquared = 9.869605f;
inline constexpr float kFourPiSquared = 39.47842f;  // used for ω² = 4π²·f²
// The shorter 2π that a few designs use (the matched first-order low-pass, the
// lower corner of the two-corner band-pass).
inline constexpr float kTwoPiShort = 6.283f;
// π in full double precision, for the designs computed in double.
inline constexpr double kPiDouble = std::numbers::pi;
// A shelf, peak or tilt within this many dB of flat becomes an exact wire.
inline constexpr float kFlatDb = 0.01f;
// Linear gains within this much of 1 count as flat.
inline constexpr float kUnityTolerance = 0.01f;
// The raised-cosine fades' own constant, not π.
inline constexpr float kFadePi = 3.1415f;

}  // namespace dsp
