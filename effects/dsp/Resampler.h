// Sample-rate change by an arbitrary ratio with a fractional read position
// carried across calls; four interpolation kernels chosen by the ratio.
#pragma once

#include <cstdint>

namespace dsp {

// The ratio is input samples consumed per output sample. Near or below 1 a
// Catmull-Rom cubic reads between samples; faster reads take kernels that
// also low-pass (three taps, crossfaded by the phase), so that less of what
// lies above the new Nyquist folds back:
//
//   smoothing   [0.2037347, 0.5926, 0.2037347]    (sum 1.0000694)
//   decimating  [0.24649934, 0.507, 0.24649934]   (sum 0.99999868)
//
// Each kernel reads from a pointer p into the input and forms output sample i
// between p[1] and p[2] at the phase. The owner sets the ratio (it may change
// between calls) and zeroes phase and history on reset. Audio thread only; the
// caller guarantees enough input.
struct Resampler
{
    float phase = 0.0f;        // 0 ≤ phase < 1, between input samples
    float ratio = 1.0f;        // input samples per output sample
    float history[4] = {};     // last four input samples, for processWithHistory
    int32_t consumed = 0;      // input samples used by a call

    // Count outputs from `in`, which must hold trunc(count·ratio + phase) + 3
    // samples (the count of new ones is stored in `consumed`). Kernels: cubic
    // up to 1.25, linear up to 1.5, smoothing below 2, decimating from 2.
    void process(float* out, const float* in, int32_t count);

    // Count outputs from a stream kept across calls: `in` has four free slots
    // in front of the `consumed` new samples, which the owner stored before
    // the call (the whole part of count·ratio + phase). The history goes into
    // the slots, and in[consumed … consumed + 3] becomes the next history.
    // Kernels: cubic below 1, linear up to 1.25, smoothing below 2, decimating
    // from 2.
    void processWithHistory(float* out, float* in, int32_t count);

    // The kernels of processWithHistory unrolled for exactly 16 outputs, with
    // identical arithmetic (the effect chain's fixed blocks). They read from
    // `in` as the kernels do and store the phase.
    void linear16(float* out, const float* in);
    void smooth16(float* out, const float* in);
    void decimate16(float* out, const float* in);

    // One kernel over count outputs from in; each answers the input samples
    // that it stepped over and stores the phase.
    int32_t runCubic(float* out, const float* in, int32_t count);
    int32_t runLinear(float* out, const float* in, int32_t count);
    int32_t runSmooth(float* out, const float* in, int32_t count);
    int32_t runDecimate(float* out, const float* in, int32_t count);
};

}  // namespace dsp
