// Minimum-phase impulses from magnitude responses, by the real cepstrum, and
// the half-cosine fade table of the crossfades.
#pragma once

#include <cstdint>

namespace dsp {

// An impulse of n samples (n a multiple of 16, at least 16) whose magnitude
// response follows the n magnitudes m[0..n−1] (bin k of a 2n-point transform;
// the Nyquist bin takes m[n−1]) with all of its energy as early as possible.
// The result is smoothed by the fixed first-order section
// y[i] = 0.8769048·(x[i] + x[i−1]) − 0.7538096·y[i−1], and its second half
// faded out with 0.5·(cos(π·b/(n/2)) + 1) (π as 3.1415). Magnitudes at or
// below 1e-9 count as 1e-9 (−180 dB), so a zero never turns the whole impulse
// into NaN. Allocates its transform tables and work block on every call (not
// for the audio thread); false, with `out` untouched, when that fails or n
// is not a power of two of at least 16.
bool minimumPhaseFromMagnitude(float* out, int32_t n, const float* magnitudes);

// 257 floats: 0.5·(1 − cos(π·i/256)) for i = 0 … 255 (the cosine in double
// precision from the single-precision π), and 1.0 at 256.
void fillHalfCosineFade(float* table);

}  // namespace dsp
