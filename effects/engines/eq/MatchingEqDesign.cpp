/*
 * Turns two captured magnitude spectra into a filter in two steps that the caller runs in order:
 * designCorrection writes a gain per bin, then designImpulse shapes those gains into a windowed
 * minimum-phase impulse. The second step takes logarithms, so it relies on the first leaving gains
 * between 0.01 and 100, which holds while amount and smooth stay in 0 … 1. No state is kept
 * between calls; the caller supplies the spectra, window, output arrays and FFT work area.
 */
#include "effects/engines/eq/MatchingEqDesign.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "foundation/Log.h"
#include "effects/dsp/OnePoleFilter.h"

namespace matching {

namespace {

constexpr int32_t kHalf = kAnalysisSize / 2;
constexpr float kWindowPi = 3.1415f;  // the window's own constant
constexpr float kSmoothingCutoff = 100000.0f;  // Hz at 44100: a gentle fixed low-pass

float limitRatio(float c)
{
    if (!(c >= kLowestRatio))  // NaN too
        return kLowestRatio;
    return std::min(c, kHighestRatio);
}

float floored(float v)
{
    return v > kSpectrumFloor ? v : kSpectrumFloor;
}

// Linear interpolation between the two bins around position p (≤ N/2 − 2).
float readSpectrum(const float* spectrum, float p)
{
    const auto i = static_cast<int32_t>(p);
    const float t = p - static_cast<float>(i);
    return floored(spectrum[i] + t * (spectrum[i + 1] - spectrum[i]));
}

}  // namespace

void designCorrection(const DesignInputs& in, float* correction)
{
    correction[0] = limitRatio(floored(in.target[0]) / floored(in.reference[0]));
    correction[kHalf] = limitRatio(floored(in.target[kHalf]) / floored(in.reference[kHalf]));
    // readSpectrum also reads the bin after p, so stopping at 4094 keeps that read at 4095, short
    // of the Nyquist bin.
    const float highest = static_cast<float>(kHalf - 2);
    // With the engine at 96000 Hz and a capture made at 48000 Hz the step is 2: bin 100 reads
    // captured bin 200, and from bin 2047 on the read stays at 4094.
    const float referenceStep = in.sampleRate / in.referenceRate;
    const float targetStep = in.sampleRate / in.targetRate;
    for (int32_t k = 1; k < kHalf; ++k) {
        const float pr = std::min(static_cast<float>(k) * referenceStep, highest);
        const float pt = std::min(static_cast<float>(k) * targetStep, highest);
        const float c = limitRatio(readSpectrum(in.target, pt) / readSpectrum(in.reference, pr));
        // An amount of 0.5 turns a ratio of 4 into 2; an amount of 0 gives 1 everywhere, a flat
        // correction.
        correction[k] = std::pow(c, in.amount);
    }
    if (in.smooth > 0.0f) {
        // The feedback share runs from just above 0.4 to 0.99. Since a + b = 1, each result is a
        // weighted mean and stays within the ratio limits.
        const float a = std::sqrt(in.smooth) * 0.59f + 0.4f;
        const float b = 1.0f - a;
        for (int32_t k = 2; k < kHalf; ++k)
            correction[k] = a * correction[k - 1] + b * correction[k];
        for (int32_t k = kHalf - 2; k >= 1; --k)
            correction[k] = a * correction[k + 1] + b * correction[k];
    }
}

bool designImpulse(const float* correction, const float* window, dsp::FftWorkArea& fft, float* impulse)
{
    std::unique_ptr<float[]> x(new (std::nothrow) float[kAnalysisSize]);
    if (!x || !fft.valid()) {
        logError("Matching EQ: no memory to design the correction filter\n");
        return false;
    }
    // Log spectrum (zero phase) and its cepstrum.
    x[0] = std::log(correction[0]);
    // The work area packs the real Nyquist value into slot 1, beside DC in slot 0.
    x[1] = std::log(correction[kHalf]);
    for (int32_t k = 1; k < kHalf; ++k) {
        x[2 * k] = std::log(correction[k]);
        x[2 * k + 1] = 0.0f;
    }
    fft.inverse(x.get());
    // An odd upper half turns the transform's imaginary part into the
    // minimum phase of the log magnitude.
    x[kHalf] = 0.0f;
    for (int32_t n = kHalf + 1; n < kAnalysisSize; ++n)
        x[n] = -x[n];
    fft.forward(x.get());
    double sum = 0.0;
    for (int32_t k = 1; k < kHalf; ++k) {
        // After the sign flip only x[0] is left of the even part, so the real part, and with it e,
        // is the same in every bin up to rounding.
        const float e = std::exp(x[2 * k]);
        const float phase = x[2 * k + 1];
        const float m = e * correction[k];
        x[2 * k] = m * std::cos(phase);
        x[2 * k + 1] = m * std::sin(phase);
        sum += e;
    }
    // Divides that common factor e out again, which leaves the magnitudes at correction[k] times
    // 4096/4095.
    const float scale = sum > 0.0 ? static_cast<float>(kHalf / sum) : 0.0f;
    for (int32_t k = 1; k < kHalf; ++k) {
        x[2 * k] *= scale;
        x[2 * k + 1] *= scale;
    }
    x[0] = 0.0f;
    x[1] = 0.0f;
    fft.inverse(x.get());

    dsp::OnePoleFilter smoother;
    smoother.sampleRate = kImpulseRate;
    smoother.setLowPass(kSmoothingCutoff);
    // The filter's memory carries over from one 16-sample piece to the next, so the pieces must
    // run in time order.
    for (int32_t i = 0; i < kImpulseLength; i += 16)
        smoother.process(impulse + i, x.get() + i);
    // The window's second half starts at 1 and falls to almost 0, so the impulse keeps its onset
    // and ends without a step.
    for (int32_t n = 0; n < kImpulseLength; ++n)
        impulse[n] *= window[kHalf + n];
    return true;
}

void fillAnalysisWindow(float* window)
{
    for (int32_t i = 0; i < kHalf; ++i) {
        const float w = (std::cos(kWindowPi * static_cast<float>(i) / static_cast<float>(kHalf)) + 1.0f) / 2.0f;
        window[kHalf + i] = w;
        window[kHalf - 1 - i] = w;
    }
}

}  // namespace matching
