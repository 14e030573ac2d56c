#include "effects/dsp/TruePeakDetector.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "effects/dsp/DspConstants.h"
#include "effects/dsp/KaiserWindow.h"

namespace dsp {

namespace {

// Kaiser window shape: side lobes near −80 dB, enough for a peak reading
// within a few hundredths of a dB up to 0.9 of the Nyquist frequency.
constexpr double kBeta = 8.0;

}  // namespace

TruePeakDetector::TruePeakDetector()
{
    for (int32_t phase = 1; phase <= 3; ++phase) {
        float* h = taps_[phase - 1];
        double sum = 0.0;
        for (int32_t k = 0; k < kTaps; ++k) {
            // Tap k weighs the sample at offset k − (kHalfTaps − 1) from the
            // sample before the point; the point lies phase/4 after it.
            const double t = double(k - (kHalfTaps - 1)) - phase / 4.0;
            const double sinc = std::sin(kPiDouble * t) / (kPiDouble * t);
            const double window = kaiserWindow(t / (kHalfTaps + 0.25), kBeta);
            h[k] = float(sinc * window);
            sum += sinc * window;
        }
        // A constant stays the same constant between the samples.
        for (int32_t k = 0; k < kTaps; ++k)
            h[k] = float(h[k] / sum);
    }
}

void TruePeakDetector::reset()
{
    std::fill(std::begin(history_), std::end(history_), 0.0f);
}

void TruePeakDetector::process(float* peaks, const float* in)
{
    std::memcpy(history_ + kTaps, in, 16 * sizeof(float));
    for (int32_t i = 0; i < 16; ++i) {
        // Sample i − kDelay of the stream sits at history[i + kHalfTaps]; its
        // points use history[i + 1 … i + kTaps].
        const float* x = history_ + i + 1;
        float peak = std::fabs(x[kHalfTaps - 1]);
        for (int32_t phase = 0; phase < 3; ++phase) {
            const float* h = taps_[phase];
            __m128 sum = _mm_setzero_ps();
            for (int32_t k = 0; k < kTaps; k += 4)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(h + k), _mm_loadu_ps(x + k)));
            sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
            sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
            peak = std::fmax(peak, std::fabs(_mm_cvtss_f32(sum)));
        }
        peaks[i] = peak;
    }
    std::memmove(history_, history_ + 16, kTaps * sizeof(float));
}

}  // namespace dsp
