// Levels given in dB as the linear gains that scale the signal.
#pragma once

#include <cmath>

namespace dsp {

// The gain of a level in dB: 10^(dB/20).
inline float dbToGain(float dB)
{
    return std::pow(10.0f, dB / 20.0f);
}

}  // namespace dsp
