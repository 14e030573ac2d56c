// The scaled sum with AVX2: eight frames per vector. MixKernels.cpp calls it
// only when the processor has AVX2. No FMA: the product is rounded before
// the sum, as in the other versions.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "sampler/MixKernels.h"

namespace mixkernels {

void addScaledAvx2(float* out, const float* in, int32_t frames, float gain)
{
    const __m256 g = _mm256_set1_ps(gain);
    int32_t k = 0;
    for (; k + 16 <= frames; k += 16) {
        const __m256 a = _mm256_add_ps(_mm256_loadu_ps(out + k), _mm256_mul_ps(g, _mm256_loadu_ps(in + k)));
        const __m256 b = _mm256_add_ps(_mm256_loadu_ps(out + k + 8), _mm256_mul_ps(g, _mm256_loadu_ps(in + k + 8)));
        _mm256_storeu_ps(out + k, a);
        _mm256_storeu_ps(out + k + 8, b);
    }
    for (; k + 8 <= frames; k += 8)
        _mm256_storeu_ps(out + k, _mm256_add_ps(_mm256_loadu_ps(out + k), _mm256_mul_ps(g, _mm256_loadu_ps(in + k))));
    for (; k < frames; ++k)
        out[k] += gain * in[k];
}

void addScaled16Avx2(float* out, const int16_t* in, int32_t frames, float gain)
{
    const __m256 g = _mm256_set1_ps(gain);
    int32_t k = 0;
    for (; k + 16 <= frames; k += 16) {
        const __m256 x0 =
            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k))));
        const __m256 x1 =
            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 8))));
        _mm256_storeu_ps(out + k, _mm256_add_ps(_mm256_loadu_ps(out + k), _mm256_mul_ps(g, x0)));
        _mm256_storeu_ps(out + k + 8, _mm256_add_ps(_mm256_loadu_ps(out + k + 8), _mm256_mul_ps(g, x1)));
    }
    for (; k < frames; ++k)
        out[k] += gain * float(in[k]);
}

}  // namespace mixkernels

#if defined(__clang__)
#pragma clang attribute pop
#endif
