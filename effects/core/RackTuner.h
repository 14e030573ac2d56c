// The rack's tuner: a level gate around the pitch estimator, conversion to a
// fractional note number, octave correction and hysteresis.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/dsp/OnePoleFilter.h"
#include "effects/core/PitchEstimator.h"
#include "effects/dsp/SignalBuffer.h"

class RackTuner
{
public:
    static constexpr float kNoNote = -1.0f;

    // Rate 44100 Hz, no estimator.
    RackTuner();

    // Hands the tuner its pitch search (set up at once for the current rate).
    // Not while the tuner runs.
    void setPitchEstimator(std::unique_ptr<PitchEstimator> estimator);
    bool hasPitchEstimator() const { return analyzer != nullptr; }

    // Only when the rate differs from the stored one by more than 0.1 Hz:
    // the high-pass, the level ballistics and the estimator follow it.
    void setSampleRate(float rate);
    // Clears the filter, the level and the detection state.
    void reset();
    // One block of the input's first channel; the fractional note number of
    // this block, 12 per octave (the reference, 440 Hz, reads 81: an A), or
    // −1.0 for none.
    float detect(const dsp::SignalBuffer& in);

    dsp::SignalBuffer work;
    dsp::OnePoleFilter highPass;  // 42 Hz
    float sampleRate = 0.0f;
    float attack = 0.0f;   // level rise per block: 1 − 2.7185^(−3999.9998/rate)
    float release = 0.0f;  // level fall factor: 2.7185^(−1600/rate)
    float level = 0.0f;    // smoothed RMS of the filtered block
    bool present = false;  // a signal is present (hysteresis 0.0035 .. 0.006)
    float lastNote = kNoNote;
    int32_t holdCount = 0;  // samples a jump has been pending
    int32_t runCount = 0;   // samples of continuous detection
    std::unique_ptr<PitchEstimator> analyzer;
    float reference = 440.0f;  // Hz
};
