// The feedback gain computer shared by the compressors: smoothed input gain,
// high-passed side-chain detector, attack/release gain state, output filter and
// smoothed output gain.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"

namespace dsp {

class SignalBuffer;

// A plain value object embedded in its owner. The owner chooses the gain mode,
// sets rate and channels, attack (setAttack), side-chain frequency
// (setSidechainFrequency), and writes the release coefficient, threshold,
// threshold dB, slope, both gain values and the output filters directly, then
// calls reset; process may then run every block.
//
// Logarithmic mode: the state is an attenuation a in natural-log units and the
// applied gain is exp(−a); each sample the attenuation moves towards
// (L − T)·|slope| by the attack factor, or falls by the release factor.
// Linear mode: the state is the gain itself, multiplied by the attack factor
// while the level is above the threshold, and pulled back to 1 otherwise.
// The detector sees the gained signal: a feedback design.
class CompressorCore
{
public:
    // Defined values for the fields that owners set later (attack, release,
    // threshold), so that a core processed before its owner's first
    // parameters behaves as a gentle compressor instead of reading garbage.
    static constexpr float kDefaultAttackSeconds = 0.01f;
    static constexpr float kDefaultReleaseSeconds = 0.2f;

    CompressorCore();

    // Stores the channel count; a changed rate reaches the core and its three
    // first-order sections. Coefficients follow when the owner next sets
    // attack, release or side-chain frequency.
    void setSampleRate(float rate, int32_t channels);
    // Nonzero: linear mode, gain state 1.0; zero: logarithmic mode, attenuation
    // 1e-6.
    void setLinearMode(int32_t flag);
    // Gain state 1.0 (linear) or 0.0 (logarithmic); side-chain and output
    // filter memories cleared; the gain smoother rests at the gain state.
    void reset();

    // Attack factor 10^(−2/(t·rate)); the linear-mode gain smoother becomes a
    // low-pass at 3.14/t Hz. t in seconds, above 0.
    void setAttack(float seconds);
    // Side-chain filter 0 becomes a first-order high-pass at hz; filter 1
    // copies its rate and coefficients.
    void setSidechainFrequency(float hz);

    // One block. `in`: the main channels (one, or two when channelCount ≥ 2),
    // then sidechainChannels side-chain channels; a single side-chain channel
    // feeds both detector channels of a stereo core. `out`: one or two blocks.
    void process(SignalBuffer* out, const SignalBuffer* in, int32_t sidechainChannels);

    // The current gain in dB (≤ 0): 20·log10(g), or 20·log10(exp(−a)).
    float gainReductionDb() const;
    // 120 (input dB, output dB) pairs into curve (240 floats), unless skip is
    // nonzero. The input gain target moves the curve right, the output gain
    // target up; the threshold dB is the knee.
    void drawTransferCurve(int32_t skip, float* curve) const;

    Biquad outputFilter[2];          // per channel, before the output gain
    OnePoleFilter sidechainFilter[2];  // per channel, on the detector input
    OnePoleFilter gainSmoother;      // low-pass on the linear-mode gain
    int32_t channelCount = 2;        // 1 = mono path, ≥ 2 = stereo path
    float sampleRate = 44100.0f;     // Hz
    SmoothedGain inputGain;          // before detector and output; owners put the threshold here
    SmoothedGain outputGain;         // after the output filter
    float gainState = 1e-6f;         // gain (linear mode) or attenuation ≥ 0 (logarithmic mode)
    float attackFactor = 0.0f;       // 10^(−2/(t·rate))
    float releaseCoefficient = 0.0f; // 10^(−2/(t·rate))
    float threshold = 1.0f;          // detector threshold, linear amplitude
    float thresholdDb = 0.0f;        // the same in dB, read by the transfer curve only
    float slope = -3.0f;             // logarithmic mode; the engines use −5 … −1
    int32_t linearMode = 0;

private:
    // The static curve before averaging: output dB for input level dB.
    float staticCurveDb(float inputDb) const;

    template <bool Stereo>
    void runLogarithmic(float* out0, float* out1, const float* in0, const float* in1,
                        const float* det0, const float* det1, const float* m);
    template <bool Stereo>
    void runLinear(float* out0, float* out1, const float* in0, const float* in1,
                   const float* det0, const float* det1, const float* m);
};

}  // namespace dsp
