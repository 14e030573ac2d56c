// Fundamental-frequency estimate of a mono input in 16-sample blocks: a
// low-pass, decimation, and an energy-normalised autocorrelation over a
// fixed set of lags, kept up to date incrementally in integers.
#pragma once

#include <cstdint>

#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

// The decimated samples live as 16-bit integers in a ring whose second half
// mirrors the first, so every window reads without wrapping. Calls
// alternate: an evaluating call turns the sums into ratios and looks for the
// first clear peak after the first zero crossing of the ratio curve (its
// vertex, by a parabola through three lags, gives the frequency); the next,
// updating call adds the samples of both calls to the sums and removes the
// oldest ones. So an estimate changes at most every second block and every
// sum covers the pairs of samples lag L apart within the latest 2·Lmax − 1
// decimated samples.
//
// Setup allocates (the ring); process never does. Audio thread only.
class InputAnalyzer
{
public:
    static constexpr int32_t kMaxLags = 150;
    static constexpr float kNoResult = -1.0f;

    InputAnalyzer() = default;
    ~InputAnalyzer();
    InputAnalyzer(const InputAnalyzer&) = delete;
    InputAnalyzer& operator=(const InputAnalyzer&) = delete;

    // Rate in Hz, decimation D (4 up to 48 kHz, 8 above in the rack), the
    // lowest frequency sought f0 (Hz) and the clarity c (threshold 0.5·c):
    // builds the filter, the lags and the ring, and clears everything. False,
    // with a log line, for values it cannot analyse with or without memory
    // for the ring (process then answers −1).
    bool setup(float sampleRate, int32_t decimation, float lowestFrequency, float clarity);
    // Clears the sums, the ring, the positions and the filter; no estimate.
    void reset();
    // One block; the current estimate in Hz, −1 for none.
    float process(const SignalBuffer& block);

    float decimatedRate() const { return decimatedRate_; }
    int32_t lagCount() const { return lagCount_; }
    int32_t lag(int32_t k) const { return lags_[k]; }
    int32_t ringSize() const { return ringSize_; }
    float threshold() const { return threshold_; }
    float ratio(int32_t k) const { return ratios_[k]; }

private:
    void updateSums();
    float evaluate();

    SignalBuffer work_;
    OnePoleFilter antiAlias_;
    float sampleRate_ = 44100.0f;
    float decimatedRate_ = 11025.0f;  // Hz
    int32_t decimation_ = 4;
    int32_t newPerBlock_ = 4;  // decimated samples per call
    int32_t phase_ = 0;        // 0: the next call evaluates; 1: it updates
    float result_ = kNoResult;
    float threshold_ = 0.35f;
    int32_t lagCount_ = 0;
    int32_t lags_[kMaxLags] = {};
    // Σ x[m]·x[m+L] >> 9 and Σ (x[m]² + x[m+L]²) >> 9 per lag. In 64 bits:
    // a full-scale window of about 900 pairs passes 2^31.
    int64_t correlation_[kMaxLags] = {};
    int64_t energy_[kMaxLags] = {};
    float ratios_[kMaxLags] = {};
    int32_t longestLag_ = 0;
    int32_t ringSize_ = 0;
    int32_t ringMask_ = 0;
    int32_t writePosition_ = 0;
    int32_t snapshot_ = 0;
    int16_t* ring_ = nullptr;  // 2R samples
};

}  // namespace dsp
