// The built-in impulse responses of the rotary speaker: the treble horn, the
// bass rotor's baffle and the cabinet, as samples at 44100 Hz.
#pragma once

#include <cstdint>

inline constexpr int32_t kHornImpulseLength = 512;
inline constexpr int32_t kRotorImpulseLength = 512;
inline constexpr int32_t kCabinetImpulseLength = 4096;

// Each answers its table, built once before main and never changed.
const float* hornImpulse();
const float* rotorImpulse();
const float* cabinetImpulse();
