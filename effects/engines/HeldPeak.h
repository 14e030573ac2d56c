// Held peak meters that clear when read: each reading covers the audio since
// the previous one.
#pragma once

#include <cmath>

// What a held peak meter reads below 1e-4 of full scale.
inline constexpr float kHeldPeakFloorDb = -10000.0f;

// The held peak in dB (−10000 below 1e-4), and the hold cleared.
inline float takeHeldPeakDb(float& heldPeak)
{
    const float peak = heldPeak;
    heldPeak = 0.0f;
    return peak < 1e-4f ? kHeldPeakFloorDb : 20.0f * std::log10(peak);
}
