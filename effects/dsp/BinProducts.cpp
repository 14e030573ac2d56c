/*
 * Multiplies packed spectra, where pair 0 holds two independent real values and the other pairs
 * are complex numbers. The functions treat pair 0 and a leftover odd pair with scalar code and
 * hand the rest to an SSE helper that takes two pairs at a time. Pointers need no particular
 * alignment.
 */
#include "effects/dsp/BinProducts.h"

#include <emmintrin.h>

namespace dsp {

namespace {

// Two complex products per vector: [xr·hr − xi·hi, xi·hr + xr·hi] for two
// pairs. The subtraction is an addition of the negated product, which rounds
// exactly as the scalar form does.
inline __m128 complexProducts(const float* x, const float* h)
{
    const __m128 xv = _mm_loadu_ps(x);
    const __m128 hv = _mm_loadu_ps(h);
    const __m128 hr = _mm_shuffle_ps(hv, hv, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 hi = _mm_shuffle_ps(hv, hv, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps(xv, xv, _MM_SHUFFLE(2, 3, 0, 1));  // xi, xr, …
    // The sign bits sit in lanes 0 and 2, the real parts. For x = 1 + 2i and h = 3 + 4i the sum is
    // 3 − 8 = −5 and 6 + 4 = 10.
    const __m128 negateReal = _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), 0,
                                                             static_cast<int>(0x80000000u)));
    return _mm_add_ps(_mm_mul_ps(xv, hr), _mm_xor_ps(_mm_mul_ps(swapped, hi), negateReal));
}

// The accumulator must not overlap x or h, since x[0] and h[0] are read again after acc[0] has
// changed.
inline void complexMultiplyAddOne(float* acc, const float* x, const float* h)
{
    acc[0] += x[0] * h[0] - x[1] * h[1];
    acc[1] += x[1] * h[0] + x[0] * h[1];
}

// Pairs from `first` to `pairs` − 1: two at a time, an odd one last.
inline void multiplyAddPairs(float* acc, const float* x, const float* h, int32_t first, int32_t pairs)
{
    int32_t k = first;
    for (; k + 2 <= pairs; k += 2) {
        float* a = acc + 2 * k;
        _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), complexProducts(x + 2 * k, h + 2 * k)));
    }
    if (k < pairs)
        complexMultiplyAddOne(acc + 2 * k, x + 2 * k, h + 2 * k);
}

}  // namespace

void spectrumMultiplyAdd(float* accumulator, const float* x, const float* h, int32_t pairs)
{
    if (pairs <= 0)
        return;
    accumulator[0] += x[0] * h[0];
    accumulator[1] += x[1] * h[1];
    // Pair 1 goes alone so that the vector steps start at pair 2: eight pairs run as 0, 1, then
    // 2–3, 4–5 and 6–7.
    if (pairs > 1)
        complexMultiplyAddOne(accumulator + 2, x + 2, h + 2);
    multiplyAddPairs(accumulator, x, h, 2, pairs);
}

void spectrumMultiplyAddRun(float* accumulator, const float* x, const float* h, int32_t pairs)
{
    multiplyAddPairs(accumulator, x, h, 0, pairs);
}

void spectrumMultiply(float* out, const float* x, const float* h, int32_t n)
{
    if (n < 2)
        return;
    // Every product is formed before its slot is overwritten, so out may be the same array as x or
    // h.
    const float dc = x[0] * h[0];
    const float nyquist = x[1] * h[1];
    // An odd n rounds down, leaving the last float of out untouched.
    const int32_t pairs = n / 2;
    int32_t k = 1;
    if (pairs > 1) {
        const float re = x[2] * h[2] - x[3] * h[3];
        const float im = x[3] * h[2] + x[2] * h[3];
        out[2] = re;
        out[3] = im;
        k = 2;
    }
    for (; k + 2 <= pairs; k += 2)
        _mm_storeu_ps(out + 2 * k, complexProducts(x + 2 * k, h + 2 * k));
    if (k < pairs) {
        const float re = x[2 * k] * h[2 * k] - x[2 * k + 1] * h[2 * k + 1];
        const float im = x[2 * k + 1] * h[2 * k] + x[2 * k] * h[2 * k + 1];
        out[2 * k] = re;
        out[2 * k + 1] = im;
    }
    out[0] = dc;
    out[1] = nyquist;
}

}  // namespace dsp
