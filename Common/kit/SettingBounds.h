// What a kit's pad configuration, a pad preset or a state's pad settings may
// give a setting, by kind: generous for what kits hold, and finite, so that
// no value read overflows a frame count, a sum of voices or a conversion to
// int. The readers keep every number within these (CheckedNumber.h).
#pragma once

namespace settingbounds {

inline constexpr float kMaxSeconds = 60.0f;
// Linear gains up to +24 dB.
inline constexpr float kMaxGain = 16.0f;
// Plain multipliers, either sign.
inline constexpr float kMaxFactor = 16.0f;
// Pitch ratios, four octaves either way.
inline constexpr float kMinRatio = 1.0f / 16.0f;
inline constexpr float kMaxRatio = 16.0f;
// Frame counts and offsets in samples (six minutes at 44.1 kHz).
inline constexpr int kMaxSamples = 1 << 24;
// Voices, repeats and other counts.
inline constexpr int kMaxCount = 1024;
// Layers of a pad (its velocity rows).
inline constexpr int kMaxLayers = 128;

}  // namespace settingbounds
