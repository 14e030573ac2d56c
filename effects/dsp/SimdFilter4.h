// Four first-order sections in series, run as one 4-lane vector operation per
// sample, with 3 samples of latency.
#pragma once

#include "effects/dsp/FilterCoefficients.h"

namespace dsp {

// The first-order counterpart of SimdBiquadCascade: a sample enters lane 3 and
// leaves through lane 0 three samples later. A new object has every
// coefficient and state zero; the owner loads all four lanes (real sections or
// bypass) before the first block.
class alignas(16) SimdFilter4
{
public:
    static constexpr int kLanes = 4;
    static constexpr int kLatencySamples = 3;

    SimdFilter4();

    // Clears the state, keeps the coefficients.
    void reset();
    // Loads lane 0–3 (other lane numbers are ignored) from an OnePoleFilter's
    // coefficients (OnePoleFilter::coefficients()).
    void setSection(int lane, const FirstOrderCoefficients& section);
    // Runs the 16 samples of a block in place through the four lanes.
    void processBlock(float* block);

private:
    alignas(16) float B0[kLanes];
    alignas(16) float B1[kLanes];
    alignas(16) float A1[kLanes];
    alignas(16) float X[kLanes];  // the current input of each lane
    alignas(16) float Y[kLanes];  // the latest output of each lane
};

}  // namespace dsp
