/*
 * Designs an impulse by going from log magnitudes to a cepstrum, folding that, and returning
 * through the complex exponential to the time domain. The spectra are packed with the two real end
 * bins in x[0] and x[1] and real and imaginary pairs after them. The magnitudes are read in full
 * before the output is written.
 */
#include "effects/dsp/MinimumPhase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "effects/dsp/DspConstants.h"
#include "foundation/Log.h"
#include "effects/dsp/RealFft.h"

namespace dsp {

namespace {

constexpr float kMagnitudeFloor = 1e-9f;  // −180 dB
constexpr float kSmoothFeedForward = 0.8769048f;
constexpr float kSmoothFeedback = 0.7538096f;

}  // namespace

bool minimumPhaseFromMagnitude(float* out, int32_t n, const float* m)
{
    if (n < 16 || (n & (n - 1)) != 0) {
        logError("minimumPhaseFromMagnitude: length %d is not a power of two of at least 16\n", n);
        return false;
    }
    const int32_t size = 2 * n;
    FftWorkArea fft(size);
    std::unique_ptr<float[]> x(new (std::nothrow) float[static_cast<size_t>(size)]);
    if (!fft.valid() || !x) {
        logError("minimumPhaseFromMagnitude: no memory for a %d-point design\n", size);
        return false;
    }
    auto logMagnitude = [](float v) { return std::log(std::max(v, kMagnitudeFloor)); };

    // Log spectrum (zero phase), then its real cepstrum.
    x[0] = logMagnitude(m[0]);
    // The input stops at bin n − 1, so the Nyquist bin borrows its neighbour's magnitude.
    x[1] = logMagnitude(m[n - 1]);
    for (int32_t k = 1; k < n; ++k) {
        x[2 * k] = logMagnitude(m[k]);
        x[2 * k + 1] = 0.0f;
    }
    fft.inverse(x.get());

    // Folding the cepstrum onto its causal half makes the phase minimum.
    for (int32_t i = 1; i < n; ++i)
        x[i] *= 2.0f;
    // Entries 0 and n are their own mirror images and stay as they are. Doubling the rest of the
    // first half makes up for the half cleared here, so the log magnitude survives while the
    // imaginary part becomes the phase.
    for (int32_t i = n + 1; i < size; ++i)
        x[i] = 0.0f;
    fft.forward(x.get());
    x[0] = std::exp(x[0]);
    x[1] = std::exp(x[1]);
    for (int32_t k = 1; k < n; ++k) {
        const float magnitude = std::exp(x[2 * k]);
        const float phase = x[2 * k + 1];
        x[2 * k] = magnitude * std::cos(phase);
        x[2 * k + 1] = magnitude * std::sin(phase);
    }
    fft.inverse(x.get());

    float previousIn = 0.0f;
    float previousOut = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float in = x[i];
        // Unity gain at DC, since 2·0.8769048 = 1 + 0.7538096, and a zero at Nyquist from the sum
        // of neighbouring inputs.
        previousOut = kSmoothFeedForward * (in + previousIn) - kSmoothFeedback * previousOut;
        previousIn = in;
        out[i] = previousOut;
    }
    const int32_t half = n / 2;
    const float c = 1.0f / static_cast<float>(half);
    for (int32_t i = half; i < n; ++i) {
        const auto b = static_cast<float>(i - half);
        out[i] *= 0.5f * (std::cos(b * kFadePi * c) + 1.0f);
    }
    return true;
}

// Entries i and 256 − i add up to 1 within rounding, for example about 0.146 at 64 and 0.854 at
// 192.
void fillHalfCosineFade(float* table)
{
    for (int32_t i = 0; i < 256; ++i)
        table[i] = static_cast<float>(0.5 * (1.0 - std::cos(static_cast<double>(kPi) * i / 256.0)));
    table[256] = 1.0f;
}

}  // namespace dsp
