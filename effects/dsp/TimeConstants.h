// The per-sample factors behind every attack, release and follower time of
// the dynamics blocks.
#pragma once

#include <cmath>

namespace dsp {

// The factor by which a level falls 40 dB in `seconds`: 10^(−2/(seconds·rate)).
// A state multiplied by it every sample has covered 99 % of the way to 0 after
// seconds·rate samples. A time of 0 (or less) gives 0: the step is immediate.
inline float fallFactor(float seconds, float rate)
{
    const double samples = double(seconds) * double(rate);
    if (!(samples > 0.0))
        return 0.0f;
    return static_cast<float>(std::pow(10.0, -2.0 / samples));
}

// 1 − fallFactor: the share of the remaining distance a follower covers per
// sample, 99 % of a step in `seconds`.
inline float followCoefficient(float seconds, float rate)
{
    const double samples = double(seconds) * double(rate);
    if (!(samples > 0.0))
        return 1.0f;
    return static_cast<float>(1.0 - std::pow(10.0, -2.0 / samples));
}

// Meters and envelope followers raise this single-precision stand-in for e
// (bit pattern 0x402DFBE7), not e itself, to their time constants.
inline constexpr float kMeterE = 2.7185f;

// 1 − E^(−1/(seconds·rate)): a meter covers 1 − 1/E (63 %) of a step in
// `seconds`. A time of 0 (or less) gives 1: the meter jumps.
inline float meterCoefficient(float seconds, float rate)
{
    const double samples = double(seconds) * double(rate);
    if (!(samples > 0.0))
        return 1.0f;
    return static_cast<float>(1.0 - std::pow(double(kMeterE), -1.0 / samples));
}

}  // namespace dsp
