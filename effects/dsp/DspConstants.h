// The numeric constants of the filter designs, as the designs were tuned with
// them: single-precision values, not the exact ones. Changing them moves every
// equaliser band slightly.
#pragma once

namespace dsp {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kPiSquared = 9.869605f;
inline constexpr float kFourPiSquared = 39.47842f;  // used for ω² = 4π²·f²
// The shorter 2π that a few designs use (the matched first-order low-pass, the
// lower corner of the two-corner band-pass).
inline constexpr float kTwoPiShort = 6.283f;

}  // namespace dsp
