// A gate gain computer on whole 16-sample blocks: the block peak against a
// threshold opens the gate and holds it open for a hold time; the owner
// multiplies its signal by the gain block.
#pragma once

#include <cstdint>

#include "effects/dsp/SignalBuffer.h"

class PeakHoldGate
{
public:
    PeakHoldGate();

    // Recomputes every derived value at the new rate; the gain and the
    // counter stay.
    void setSampleRate(float rate);
    void reset();
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setHold(float seconds);
    void setThreshold(float dB);

    // Writes the gain of each of the 16 samples to destination; detection is
    // only read. Answers destination.
    dsp::SignalBuffer& process(dsp::SignalBuffer& destination, const dsp::SignalBuffer& detection);

    float getGain() const { return gain_; }
    int32_t holdLength() const { return holdLength_; }
    float attackCoefficient() const { return ka_; }
    float releaseFactor() const { return kr_; }
    float thresholdLevel() const { return thresholdLevel_; }
    // A block the owner may hand to process as its destination.
    dsp::SignalBuffer& gainBlock() { return gainBlock_; }

private:
    // Below this a closed gate's gain is exactly 0.
    static constexpr float kGainFloor = 1e-5f;

    float rate_ = 44100.0f;          // Hz
    float threshold_ = -50.0f;       // dB
    float attackTime_ = 0.001f;      // seconds
    float releaseTime_ = 0.2f;       // seconds
    float holdTime_ = 0.1f;          // seconds
    float thresholdLevel_ = 0.0f;    // linear
    float ka_ = 0.0f;                // 99 % of the way to 1 in the attack time
    float kr_ = 0.0f;                // down to 1 % in the release time
    int32_t holdLength_ = 0;         // samples
    float gain_ = 0.0f;
    int32_t holdCounter_ = 0;        // samples since the last loud block began
    dsp::SignalBuffer gainBlock_;
};
