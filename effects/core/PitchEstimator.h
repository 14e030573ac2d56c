// The pitch search behind the rack's tuner.
#pragma once

#include <cstdint>

namespace dsp {
class SignalBuffer;
}

// The tuner hands it one 16-sample block at a time and reads back a
// frequency in Hz, negative while it finds no period. Every rack's tuner
// gets the DSP library's input pitch analyser (InputAnalyzerEstimator); a
// tuner without an estimator reports no pitch.
class PitchEstimator
{
public:
    virtual ~PitchEstimator() = default;
    // Builds the search for the rate: decimation 4 up to 48 kHz and 8 above,
    // lowest frequency 25 Hz, clarity 0.4. May allocate; never called on the
    // audio thread while the tuner runs.
    virtual void setup(float sampleRate, int32_t decimation, float lowestFrequency,
                       float clarity) = 0;
    // Clears the history; the next estimates start from silence.
    virtual void reset() = 0;
    // One block; the current estimate in Hz, negative for none.
    virtual float process(const dsp::SignalBuffer& block) = 0;
};
