// The de-esser's gain computer: a hard-knee 5:1 gain law on the detector
// level, smoothed by attack and release and by a low-pass on the gain.
#pragma once

#include <cstdint>

#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"

// Above the threshold the output level rises with `slope` (1/ratio):
// gain = ((1 − slope)·T + slope·c)/c for a detector level c > T, 1 below.
// A new computer reduces nothing (threshold 1, slope 1, attack and release
// 0.5 s); its owner sets the values it works with (DeEsserEngine::setUpDetector).
class DeEsserGainComputer
{
public:
    DeEsserGainComputer();

    // Stores the rate and re-derives the gain low-pass and both coefficients
    // from the stored times.
    void setSampleRate(float rate);
    // Stores the attack time, redesigns the gain low-pass (200 rad/s) and
    // recomputes the attack coefficient.
    void setAttack(float seconds);
    // Stores the release time and recomputes the release coefficient.
    void setRelease(float seconds);
    // Gain state 1; the gain low-pass memory cleared.
    void reset();

    // In place: the detector block becomes the gain block.
    void process(float* block);
    // 120 (input dB, output dB) pairs into points (240 floats).
    void drawTransferCurve(float* points) const;

    float meter() const { return meter_; }
    float gain() const { return gain_; }
    float attackCoefficient() const { return attackCoef_; }
    float releaseCoefficient() const { return releaseCoef_; }

    float threshold = 1.0f;  // linear
    float slope = 1.0f;      // output-level slope above the threshold
    dsp::SmoothedGain scale; // factor on the gain

private:
    void updateRelease();

    float sampleRate_ = 44100.0f;
    dsp::OnePoleFilter gainFilter_;  // 200/(s + 200)
    float gain_ = 1.0f;
    float attackCoef_ = 0.0f;
    float releaseCoef_ = 0.0f;
    float attackTime_ = 0.5f;     // seconds
    float releaseTime_ = 0.5f;    // seconds
    float meter_ = 1.0f;          // the first gain of the last block
};

// The de-esser's detector under the name its owner's design gives it.
using DeEsserDetector = DeEsserGainComputer;
