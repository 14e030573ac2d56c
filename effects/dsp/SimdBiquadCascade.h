// Four second-order sections in series, run as one 4-lane vector operation
// per sample, with 3 samples of latency.
#pragma once

#include "effects/dsp/FilterCoefficients.h"

namespace dsp {

// Each vector lane holds one section. A sample enters lane 3; on every later
// sample the output of lane k moves into the input of lane k − 1, so it leaves
// through lane 0 three samples later: the output is the four sections in
// series (3, 2, 1, 0; the order does not change the response) delayed by
// exactly kLatencySamples. Engines that use a cascade report that latency.
//
// Lanes that an owner leaves unused are set to bypass (a wire that still
// takes its one-sample step). Coefficients may change between blocks without
// clearing the state. A new cascade has every coefficient and state zero
// (it outputs silence until sections are loaded).
//
// 16-byte aligned: embed it in an aligned owner, or make it with
// alignedCreate (AlignedAlloc.h).
class alignas(16) SimdBiquadCascade
{
public:
    static constexpr int kLanes = 4;
    static constexpr int kLatencySamples = 3;

    SimdBiquadCascade();

    // Clears the state, keeps the coefficients.
    void reset();

    // Loads lane 0–3 (other lane numbers are ignored) from a Biquad's
    // coefficients (Biquad::coefficients()).
    void setSection(int lane, const BiquadCoefficients& section);
    // From an OnePoleFilter's coefficients; b2 = a2 = 0.
    void setSectionFirstOrder(int lane, const FirstOrderCoefficients& section);
    // b0 = 1, others 0.
    void setSectionBypass(int lane);
    // All coefficients 0: the cascade outputs silence.
    void setSectionMute(int lane);
    // b0 = −1, others 0: polarity inversion.
    void setSectionInvert(int lane);

    // The next block moves the lane's coefficients to these sample by
    // sample (as Biquad::processToward), so that a redesign sweeps instead
    // of stepping; the lane then holds them. A later set of the same lane
    // before that block replaces the target.
    void setSectionGliding(int lane, const BiquadCoefficients& section);
    void setSectionFirstOrderGliding(int lane, const FirstOrderCoefficients& section);

    // Runs the 16 samples of a block in place through the four lanes.
    void processBlock(float* block);

private:
    void setLane(int lane, float b0, float b1, float b2, float a1, float a2);
    void setTarget(int lane, float b0, float b1, float b2, float a1, float a2);
    void processGliding(float* block);

    alignas(16) float B0[kLanes];
    alignas(16) float B1[kLanes];
    alignas(16) float B2[kLanes];
    alignas(16) float A1[kLanes];  // feedback, added as in Biquad
    alignas(16) float A2[kLanes];
    alignas(16) float X[kLanes];   // the current input of each lane
    alignas(16) float X1[kLanes];  // the previous input of each lane
    alignas(16) float Y[kLanes];   // the latest output of each lane
    alignas(16) float Y1[kLanes];  // the output before that
    // Where a gliding block takes the coefficients (equal to them otherwise).
    alignas(16) float TB0[kLanes];
    alignas(16) float TB1[kLanes];
    alignas(16) float TB2[kLanes];
    alignas(16) float TA1[kLanes];
    alignas(16) float TA2[kLanes];
    bool gliding_ = false;
};

}  // namespace dsp
