// Gate gain envelope from a detector block: open while the block peak is above
// the open threshold, hold, then close towards a downward-expansion gain, or
// to silence under the floor threshold. NoiseGate and PlainNoiseGate.
#pragma once

#include <cstdint>

namespace dsp {

// Adds one quiet block (16 samples) to a hold counter. The counter stops near
// the top of its range instead of wrapping: a gate left closed for half a day
// would otherwise overflow into "just went quiet" and hold open again.
void countQuietBlock(int32_t& holdCounter);

// A plain value object. The owner writes openThreshold, floorThreshold and
// exponent directly and sets times through the setters; reset must run once
// before the first block. The decision (open, hold or close) and the closing
// target are taken once per block; the gain moves per sample and is written
// into a block that the owner multiplies its audio by.
class NoiseGate
{
public:
    NoiseGate() = default;

    // Stores the rate and recomputes both coefficients and the hold length.
    void setSampleRate(float rate);
    // Seconds; each recomputes its own coefficient, or the hold length
    // (truncated to whole samples).
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setHold(float seconds);
    // Gain 0 and a full hold counter: the first block below the thresholds
    // already closes.
    void reset();

    // Gains for one block into `gains` from the detector block.
    void process(float* gains, const float* detector);

    // 20·log10(gain), or −1000 for a closed gate (gain below 1e-5).
    float gainDb() const;
    // 120 (input dB, output dB) pairs into curve (240 floats), unless skip is
    // nonzero.
    void drawCurve(int32_t skip, float* curve) const;

    float gain() const { return gain_; }
    int32_t holdCounter() const { return holdCounter_; }
    int32_t holdLength() const { return holdLength_; }
    float attackCoefficient() const { return attackCoef_; }
    float releaseCoefficient() const { return releaseCoef_; }
    float sampleRate() const { return sampleRate_; }

    float openThreshold = 0.0039810715f;  // linear (−48 dB)
    float floorThreshold = 0.001f;        // linear (−60 dB)
    float exponent = 0.6f;                // on peak / open threshold while closing

private:
    float sampleRate_ = 44100.0f;
    float gain_ = 0.0f;
    float attackCoef_ = 0.099158205f;     // those of the initial times at 44100 Hz
    float releaseCoef_ = 0.00017402756f;
    float attackTime_ = 0.001f;
    float releaseTime_ = 0.6f;
    float holdTime_ = 0.05f;
    int32_t holdCounter_ = 0;             // samples since the peak was last above the thresholds
    int32_t holdLength_ = 2205;           // samples
};

// A second gate of the same design without the floor threshold: a reset gate
// first opens for the hold length, it closes once the counter reaches the hold
// length, and its closing target is always the expansion gain. Nothing in the
// program creates one.
class PlainNoiseGate
{
public:
    PlainNoiseGate() = default;

    void setSampleRate(float rate);
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setHold(float seconds);
    // Gain 0 and hold counter 0.
    void reset();
    void process(float* gains, const float* detector);

    float gain() const { return gain_; }
    int32_t holdCounter() const { return holdCounter_; }
    int32_t holdLength() const { return holdLength_; }

    float openThreshold = 0.0031622776f;  // linear (−50 dB)
    float exponent = 0.6f;

private:
    float sampleRate_ = 44100.0f;
    float gain_ = 0.0f;
    float attackCoef_ = 0.099158205f;
    float releaseCoef_ = 0.00017402756f;
    float attackTime_ = 0.001f;
    float releaseTime_ = 0.6f;
    float holdTime_ = 0.05f;
    int32_t holdCounter_ = 0;
    int32_t holdLength_ = 2205;
};

}  // namespace dsp
