// A monophonic pitch detector that reports a note number: an FFT finds the
// fundamental roughly, a band-pass tracks it, and the upward zero crossings
// of the tracked signal time it exactly.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/RealFft.h"

namespace dsp {

// 21 + 12·log2(f/55): the note number of a frequency in Hz (55 Hz → 21,
// 110 Hz → 33).
float frequencyToNote(float frequency);

// Input filters: a first-order high-pass at 360 Hz and a low-pass at
// 1000 Hz. States: 0 silence, 1 start of an analysis (tracking off), 2
// collecting 1024 decimated samples, 3 spectrum taken, 4 peak search. The
// spectrum's first rising peak gives a rough frequency (halved when it is
// about twice the last one; above 600 Hz the analysis restarts) that tunes
// the tracking band-pass pair; from state 2 on every block times the
// tracked signal's upward zero crossings, one per period (a peak envelope
// arms each one), and six periods give the frequency. A note is held for
// 0.1 s without a new measurement. Audio thread only; allocates nothing
// after construction.
class PitchDetector
{
public:
    static constexpr int32_t kAnalysisSize = 1024;
    static constexpr int32_t kCrossingHistory = 32;

    PitchDetector();
    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    // Rate in Hz; ignored unless it differs by more than 0.1 Hz.
    void setSampleRate(float rate);
    void reset();
    // One block of 16 samples; the note number, or −1 for none.
    float process(const float* block);

    int32_t state() const { return state_; }
    int32_t decimationStep() const { return step_; }
    float estimate() const { return estimate_; }  // the spectrum's last estimate in Hz

private:
    void configure();
    // Answers whether a crossing was recorded.
    bool trackCrossings(const float* block);
    void searchPeak();

    float sampleRate_ = 0.0f;
    OnePoleFilter highPass_;
    Biquad lowPass_;
    Biquad tracking_[2];
    float buffer_[kAnalysisSize] = {};
    int32_t fill_ = 0;
    int32_t step_ = 1;
    int32_t skip_ = 0;  // samples until the next one is taken
    FftWorkArea fft_;
    float level_ = 0.0f;
    float peak_ = 0.0f;
    bool armed_ = false;
    float previousTracked_ = 0.0f;
    double crossings_[kCrossingHistory] = {};  // times in samples
    int32_t crossingCount_ = 0;  // recorded, up to the history size
    int32_t crossingIndex_ = 0;  // next slot of the history
    int64_t time_ = 0;  // samples since the last reset
    int32_t state_ = 0;
    float estimate_ = 0.0f;
    float lastNote_ = -1.0f;
    int32_t holdCount_ = 0;  // samples since the last measurement
    float levelAttack_ = 0.0f;
    float levelRelease_ = 0.0f;
    float peakAttack_ = 0.0f;
    float peakDecay_ = 0.0f;
};

}  // namespace dsp
