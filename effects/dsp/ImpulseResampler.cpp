/*
 * Resamples a finite array by a Kaiser-windowed sinc evaluated directly at each output time, so
 * the rates may have any ratio. designFor takes corner and width from the lower rate, which holds
 * down what that rate cannot carry. The output starts leadIn samples early to keep the part of the
 * filter that rings before the first input. An empty vector reports failure; after a failed
 * allocation leadIn is already set.
 */
#include "effects/dsp/ImpulseResampler.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/DspConstants.h"
#include "effects/dsp/KaiserWindow.h"
#include "foundation/Log.h"

namespace dsp {

namespace {

// Feeds both the length estimate and the window's beta, which fit each other only at the same
// attenuation.
constexpr double kAttenuationDb = 100.0;
constexpr double kHighestPassEdge = 20000.0;  // Hz
constexpr double kPassShare = 0.4535;         // of the lower rate: 20 kHz at 44.1 kHz

// The filter for the two rates: corner (Hz) and half width (seconds).
struct Design
{
    double passEdge;
    double cutoff;
    double halfWidth;
};

// For 48000 to 44100 Hz the pass edge is 19999 Hz, the stop edge 22050 Hz and the cutoff 21025 Hz.
// The half width is 1.563 ms: 69 output samples of lead-in and about 75 input samples each side.
Design designFor(double fromRate, double toRate)
{
    const double lower = std::min(fromRate, toRate);
    const double passEdge = std::min(kHighestPassEdge, kPassShare * lower);
    const double stopEdge = lower / 2.0;
    // Kaiser's estimate of the filter's length, in seconds.
    const double span = (kAttenuationDb - 7.95) / (2.285 * 2.0 * kPiDouble * (stopEdge - passEdge));
    return {passEdge, (passEdge + stopEdge) / 2.0, span / 2.0};
}

}  // namespace

int32_t bandLimitedLeadIn(double fromRate, double toRate)
{
    // Written as a negation so that NaN rates are turned away too.
    if (!(fromRate > 0.0 && toRate > 0.0))
        return 0;
    return static_cast<int32_t>(std::ceil(designFor(fromRate, toRate).halfWidth * toRate));
}

std::vector<float> resampleBandLimited(const float* samples, int32_t length, double fromRate, double toRate,
                                       int32_t outLength, int32_t& leadIn)
{
    leadIn = 0;
    if (!(fromRate > 0.0 && toRate > 0.0) || samples == nullptr || length < 1 || outLength < 1) {
        logError("resampleBandLimited: %d samples from %g Hz to %g Hz is no resampling\n", length, fromRate,
                 toRate);
        return {};
    }
    const Design design = designFor(fromRate, toRate);
    const double cutoff = design.cutoff;          // Hz, the sinc's corner
    const double halfWidth = design.halfWidth;    // seconds
    const double beta = kaiserBeta(kAttenuationDb);
    leadIn = bandLimitedLeadIn(fromRate, toRate);
    const int32_t total = leadIn + outLength;
    // Gives unit gain at DC, so the waveform keeps its level at any ratio; 48000 to 44100 Hz gives
    // 0.876.
    const double gain = 2.0 * cutoff / fromRate;          // the sinc's area per input sample

    std::vector<float> out;
    try {
        out.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        logError("resampleBandLimited: no memory for %d samples\n", total);
        return {};
    }
    // The window, tabulated over |t|/halfWidth: computing it per tap would cost
    // more than the sum.
    constexpr int32_t kWindowPoints = 8192;
    std::vector<double> window;
    try {
        window.resize(kWindowPoints + 2);
    } catch (const std::bad_alloc&) {
        logError("resampleBandLimited: no memory for the window\n");
        return {};
    }
    for (int32_t i = 0; i <= kWindowPoints; ++i)
        window[size_t(i)] = kaiserWindow(double(i) / kWindowPoints, beta);
    window[kWindowPoints + 1] = 0.0;
    auto taper = [&window](double r) {
        const double at = std::fabs(r) * kWindowPoints;
        // Rounding can put an outermost tap at or just past the window's edge; this also keeps i +
        // 1 inside the table.
        if (at >= kWindowPoints)
            return 0.0;
        const auto i = static_cast<size_t>(at);
        const double f = at - double(i);
        return window[i] + (window[i + 1] - window[i]) * f;
    };

    const double reach = halfWidth * fromRate;            // input samples each side
    for (int32_t m = 0; m < total; ++m) {
        // Computed from m each time, so no rounding error builds up along the output. Output
        // leadIn falls exactly on input 0.
        const double centre = double(m - leadIn) * fromRate / toRate;   // in input samples
        // Inputs outside the array count as zeros. Where the filter does not reach the array at
        // all, last is below first and the output is 0.
        const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(centre - reach)));
        const auto last = std::min<int64_t>(length - 1, static_cast<int64_t>(std::floor(centre + reach)));
        double sum = 0.0;
        for (int64_t n = first; n <= last; ++n) {
            const double t = (double(n) - centre) / fromRate;   // seconds
            const double x = 2.0 * cutoff * t;
            // The sinc's limit at 0, where the quotient would be 0/0.
            const double sinc = x == 0.0 ? 1.0 : std::sin(kPiDouble * x) / (kPiDouble * x);
            sum += double(samples[n]) * sinc * taper(t / halfWidth);
        }
        out[size_t(m)] = float(sum * gain);
    }
    return out;
}

}  // namespace dsp
