// Fixed-point values that engines write straight into the DSP blocks'
// registers.
#pragma once

#include <cstdint>

// One sample in the delay lines' 19.13 read registers.
inline constexpr float kLinearOne = 8192.0f;

// The phase a dsp::Lfo restarts from when its engine resets.
inline constexpr int32_t kLfoRestartPhase = int32_t(0x80008000u);
