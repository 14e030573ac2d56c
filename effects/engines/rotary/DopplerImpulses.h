// The built-in impulse responses of the Doppler rotary speaker: two for the
// bass drum rotor (its cabinet and its baffle) and one for the treble horn,
// as samples at 44100 Hz, synthesised once at start-up.
#pragma once

#include <cstdint>

namespace doppler {

inline constexpr int32_t kDrumALength = 4096;
inline constexpr int32_t kDrumALastTap = 3969;  // zero from the next tap on
inline constexpr int32_t kDrumAPeakTap = 842;   // the largest magnitude
inline constexpr int32_t kDrumBLength = 512;
inline constexpr int32_t kHornLength = 512;

const float* drumImpulseA();
const float* drumImpulseB();
const float* hornImpulse();

}  // namespace doppler
