// Once started, darkens a signal with three gliding low-passes, adds a
// growing low resonance and fades it out: the sound of a tape or record
// slowing to a stop.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace dsp {

// The amount x (0 … 1) sets how fast the cutoffs fall towards the base
// frequency (82 Hz) and how fast the level fades; modes 0 and 1 add the
// resonance (rising to 18 dB or 8 dB), other modes do not. The five
// sections run at 44100 Hz whatever the rate. In place, 16 samples per
// call; allocates nothing.
class DarkeningDecay
{
public:
    DarkeningDecay();

    // Block rate = rate/16 (stored); the gain smoother becomes a low-pass at
    // 159.15962 Hz.
    void setSampleRate(float rate);
    // Starts the decay: cutoffs 1000, 10000, 20000 Hz, Q 8, resonance 0 dB,
    // gain 1, filter states cleared.
    void start(float amount, int32_t mode);
    void process(float* block);

    float currentGain() const { return currentGain_; }
    float targetGain() const { return targetGain_; }
    int32_t blockCount() const { return blockCount_; }
    float cutoff(int32_t i) const { return cutoffs_[i]; }
    float resonanceGainDb() const { return resonanceGainDb_; }
    float resonanceQ() const { return resonanceQ_; }

private:
    OnePoleFilter lowPasses_[3];
    Biquad resonance_;
    OnePoleFilter gainSmoother_;
    alignas(16) float ramp_[16] = {};
    float currentGain_ = 0.0f;
    float amount_ = 0.0f;
    float baseFrequency_ = 82.0f;  // Hz
    float blockRate_ = 44100.0f / 16.0f;
    float cutoffs_[3] = {1000.0f, 10000.0f, 20000.0f};  // Hz
    float resonanceQ_ = 8.0f;
    float resonanceGainDb_ = 0.0f;
    float targetGain_ = 1.0f;
    int32_t blockCount_ = 0;
    int32_t mode_ = 0;
};

}  // namespace dsp
