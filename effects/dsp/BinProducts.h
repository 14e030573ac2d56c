// Products of packed spectra (see RealFft.h): the multiply-accumulates of the
// partitioned convolution.
#pragma once

#include <cstdint>

namespace dsp {

// accumulator += x·h over bin pairs 0 … pairs − 1: pair 0 as two real
// products (DC·DC, Nyquist·Nyquist), every other pair as a complex product
// (re = xr·hr − xi·hi, im = xi·hr + xr·hi). A whole spectrum of n floats has
// n/2 pairs.
void spectrumMultiplyAdd(float* accumulator, const float* x, const float* h, int32_t pairs);

// The same complex accumulation over a run of pairs that does not contain
// pair 0; the pointers address the run's first pair.
void spectrumMultiplyAddRun(float* accumulator, const float* x, const float* h, int32_t pairs);

// out = x·h for a whole packed spectrum of n floats (pair 0 as above).
void spectrumMultiply(float* out, const float* x, const float* h, int32_t n);

}  // namespace dsp
