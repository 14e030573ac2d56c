// The peak of a signal between its samples: each sample and the three points
// a quarter, a half and three quarters of a sample after it, interpolated by
// a windowed sinc (a 4x oversampled peak reading, as loudness meters take
// it).
#pragma once

#include <cstdint>

namespace dsp {

class TruePeakDetector
{
public:
    // Samples on each side of an interpolated point: 32 taps per phase (12,
    // as some meters use, read a drum loop's peaks 0.35 dB low).
    static constexpr int32_t kHalfTaps = 16;
    // The reading of sample s is ready when sample s + kDelay arrives.
    static constexpr int32_t kDelay = kHalfTaps;

    TruePeakDetector();

    void reset();
    // One 16-sample block in; peaks[i] = the largest magnitude of sample
    // (i − kDelay) of the stream and of the three points after it.
    void process(float* peaks, const float* in);

    // The interpolation filter of phase 1..3 (quarters of a sample after a
    // sample), 2·kHalfTaps taps from kHalfTaps − 1 samples before it on.
    const float* taps(int32_t phase) const { return taps_[phase - 1]; }

private:
    static constexpr int32_t kTaps = 2 * kHalfTaps;  // a multiple of 4: the filter runs four at a time
    alignas(16) float taps_[3][kTaps] = {};
    // The last kTaps samples of the stream, then the new block.
    float history_[kTaps + 16] = {};
};

}  // namespace dsp
