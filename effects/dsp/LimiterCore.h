// The gain computer of the channel limiter: input drive, a feedback detector
// whose attenuation rises fast above a fixed threshold and falls with a
// program-dependent release (one fast and two slow integrators), and an output
// gain that takes back part of the drive.
#pragma once

#include <cstdint>

#include "effects/dsp/SmoothedGain.h"

namespace dsp {

class SignalBuffer;

// Per second the constants give: the attenuation rises by 1000 × the excess,
// each slow state feeds it at 10 per second, it leaks at 24.545 per second;
// slow state 1 follows it at 1.25 per second (0.8 s), slow state 2 at 0.5 per
// second (2 s). A long stretch of limiting charges the slow states, which then
// hold the attenuation up and lengthen the release.
class LimiterCore
{
public:
    // 44100 Hz, two channels, drive 1, states 0: defined before the owner's
    // first setSampleRate and setDrive.
    LimiterCore();

    // Stores the channel count and writes every constant; drive, output gain
    // and the states stay.
    void setSampleRate(float rate, int32_t channels);
    // Linear drive; the output gain becomes drive^−0.22. Both glide there
    // sample by sample (as SmoothedGain does), so that turning the drive
    // never steps the sound.
    void setDrive(float drive);
    // Attenuation and both slow states become 0.
    void reset();

    // One block; `in` as for CompressorCore::process: the main channels, then
    // the side-chain channels, which replace the main ones as detector input.
    void process(SignalBuffer* out, const SignalBuffer* in, int32_t sidechainChannels);

    // 20·log10(exp(−5·s)); the drive is not included.
    float gainReductionDb() const;
    // 120 (input dB, output dB) pairs into curve (240 floats), unless skip is
    // nonzero; drive and output gain included.
    void drawTransferCurve(int32_t skip, float* curve) const;
    // The static curve of one input level in dB, without drive and output gain.
    float staticCurveDb(float x) const;

    // The values set; the gains applied glide towards them.
    float drive() const { return drive_.target; }
    float outputGain() const { return outputGain_.target; }
    float attenuation() const { return s_; }
    float slowState1() const { return slow1_; }
    float slowState2() const { return slow2_; }
    float threshold() const { return threshold_; }
    int32_t channelCount() const { return channels_; }

private:
    template <bool Stereo>
    void run(float* out0, float* out1, const float* in0, const float* in1, const float* det0,
             const float* det1, const float* drive);

    float slowFeed1_ = 1e-5f;
    float slowFeed2_ = 1e-5f;
    float attenuationRate_ = 0.0f;  // 1e6 / rate
    float slowRate1_ = 0.0f;        // 125000 / rate
    float slowRate2_ = 0.0f;        // 50000 / rate
    float attackGain_ = 0.001f;     // weight of the excess above threshold
    float leak_ = 2.4545e-5f;       // weight of the attenuation's own decay
    float s_ = 0.0f;                // applied gain exp(−5·s)
    float slow1_ = 0.0f;
    float slow2_ = 0.0f;
    SmoothedGain drive_;
    SmoothedGain outputGain_;       // drive^−0.22
    float threshold_ = 0.8f;        // linear
    int32_t channels_ = 2;
};

}  // namespace dsp
