// The matching equaliser's correction: the ratio of two captured average
// spectra, limited, raised to an amount, smoothed across frequency, and
// turned into a minimum-phase impulse.
#pragma once

#include <cstdint>

#include "effects/dsp/RealFft.h"

namespace matching {

inline constexpr int32_t kAnalysisSize = 8192;              // N
inline constexpr int32_t kBins = kAnalysisSize / 2 + 1;     // magnitudes 0 … N/2
inline constexpr int32_t kImpulseLength = kAnalysisSize / 2;
inline constexpr float kImpulseRate = 44100.0f;             // Hz, what the convolver is told
// Ratios are limited to ±40 dB.
inline constexpr float kLowestRatio = 0.01f;
inline constexpr float kHighestRatio = 100.0f;
// Captured magnitudes never fall below this: a silent capture reads flat,
// not 0/0.
inline constexpr float kSpectrumFloor = 1e-9f;

// Everything a design reads, copied when it is requested.
struct DesignInputs
{
    uint64_t sequence = 0;  // which request this is
    float sampleRate = 44100.0f;  // Hz, the engine's
    float referenceRate = 44100.0f;
    float targetRate = 44100.0f;
    float amount = 1.0f;  // exponent 0 … 1
    float smooth = 0.0f;  // 0 … 1
    float reference[kBins];
    float target[kBins];
};

// Correction per bin (kBins floats): target/reference with each spectrum read
// at its own capture rate, every ratio limited to 0.01 … 100, bins 1 … N/2−1
// raised to the amount (DC and Nyquist never are), then smoothed forwards
// and backwards when smooth > 0.
void designCorrection(const DesignInputs& in, float* correction);

// The minimum-phase impulse of kImpulseLength samples for a correction: the
// phase from the folded cepstrum of its logarithm, the magnitude from the
// correction itself (normalised), DC and Nyquist removed, a fixed gentle
// low-pass, and the falling half of the analysis window. `window` holds the
// N-point window; `fft` is an N-point work area of the calling thread.
// Allocates its temporaries (never on the audio thread); false, with a log
// line, when that fails.
bool designImpulse(const float* correction, const float* window, dsp::FftWorkArea& fft, float* impulse);

// w[N/2 + i] = w[N/2 − 1 − i] = (cos(3.1415·i/(N/2)) + 1)/2.
void fillAnalysisWindow(float* window);

}  // namespace matching
