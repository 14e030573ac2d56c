// Gate gain envelope from a detector block: open above a threshold, hold,
// then close towards a downward expansion, or to silence below a floor.
#pragma once

#include <cstdint>

namespace dsp {

// The owner feeds a detector block (the signal itself, or the larger
// magnitude of two channels) and multiplies its audio by the 16 gains it gets
// back. The decision and the closing target are taken once per block; the
// gain moves per sample. The owner writes the thresholds and the exponent
// directly and calls reset after construction.
struct NoiseGate
{
    static constexpr float kClosedGain = 1e-5f;  // below this at a block's end: exactly 0

    float sampleRate = 44100.0f;            // Hz
    float gain = 0.0f;                      // current gain 0..1
    float openThreshold = 0.0039810715f;    // linear (−48 dB): a peak above it opens
    float floorThreshold = 0.001f;          // linear (−60 dB): below it the gate closes fully
    float attackCoefficient = 0.0f;         // 1 − 10^(−2/(attack·rate))
    float releaseCoefficient = 0.0f;        // 1 − 10^(−2/(release·rate))
    float attackTime = 0.001f;              // seconds
    float releaseTime = 0.6f;               // seconds
    float holdTime = 0.05f;                 // seconds
    float exponent = 0.6f;                  // expansion below the open threshold
    int32_t holdCounter = 0;                // samples since the peak was last above the thresholds
    int32_t holdLength = 2205;              // samples, (int)(holdTime·rate)

    // The initial times at 44100 Hz.
    NoiseGate();

    // Stores the rate and recomputes both coefficients and the hold length.
    void setSampleRate(float rate);
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setHold(float seconds);
    // Full hold counter (so the first quiet block already closes), gain 0.
    void reset();
    // One 16-sample block: 16 gains from 16 detector samples.
    void process(float* gains, const float* detector);
    // 20·log10(gain), or −1000 below 1e-5.
    float gainDb() const;
    // Unless skip is nonzero: 120 pairs (input dB, output dB) of the static
    // curve, input −96 .. 23 dB, into curve[0..239], each output the mean of
    // five neighbouring points.
    void drawCurve(int32_t skip, float* curve) const;
};

}  // namespace dsp
