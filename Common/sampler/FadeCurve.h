// The arithmetic voice parts share: the shape of a release fade, two fades in
// series, and the playback rate that treats ratios close to 1 as exactly 1.
#pragma once

#include <cmath>
#include <cstdint>

// Gain of a fade x frames after its start; the fade lasts length frames and
// falls exponentially with time constant decay (frames) until decay frames
// before its end, then along a straight line to 0. decay 0: a straight line.
inline float fadeCurve(int32_t x, int32_t length, int32_t decay)
{
    const int32_t left = length - x;
    if (left <= 0)
        return 0.0f;
    if (decay == 0)
        return 1.0f - float(x) / float(length);
    const float c = float(decay);
    if (decay < left)
        return std::exp(-float(x) / c);
    const float knee = float(length - decay);
    return std::exp(-knee / c) * (1.0f - (float(x) - knee) / c);
}

// The time constant of two exponential fades in series (frames).
inline int32_t combinedTimeConstant(int32_t p, int32_t q)
{
    if (p == 0)
        return q;
    if (q == 0)
        return p;
    return int32_t(1.0f / (1.0f / float(p) + 1.0f / float(q)));
}

// Pitch ratios within this of 1 play at exactly 1 (no resampling, no drift).
inline constexpr double kUnityRatioTolerance = 0.002;

// Sample frames per output frame of a voice of pitch `pitch` on a cell
// loaded with inversePitch (the difference to 1 taken in double precision).
inline float playbackRate(float pitch, float inversePitch)
{
    const float r = pitch * inversePitch;
    const double d = double(r) - 1.0;
    return (d >= -kUnityRatioTolerance && d <= kUnityRatioTolerance) ? 1.0f : r;
}
