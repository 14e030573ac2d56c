// The steady run with AVX2: the output's frames in eight registers of eight
// while every part adds in. SteadyRun.cpp calls it only when the processor
// has AVX2. No FMA: the product is rounded before the sum, as in the other
// version.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "mixer/SteadyRun.h"

namespace steadyrun {

namespace {

inline __m256 widen(const int16_t* in)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
}

}  // namespace

void addRunAvx2(float* out, const Source* sources, int count, int32_t frames)
{
    int32_t k = 0;
    for (; k + 64 <= frames; k += 64) {
        // Every load at a fixed distance from one pointer. The empty asm
        // hides how the pointer was made, so the compiler does not keep (and
        // spill) an offset register for each of the eight loads.
        float* o = out + k;
        __asm__("" : "+r"(o));
        __m256 a[8];
        for (int r = 0; r < 8; ++r)
            a[r] = _mm256_loadu_ps(o + 8 * r);
        for (int j = 0; j < count; ++j) {
            const __m256 g = _mm256_set1_ps(sources[j].gain);
            if (const float* floats = sources[j].floats) {
                const float* in = floats + k;
                __asm__("" : "+r"(in));
                for (int r = 0; r < 8; ++r)
                    a[r] = _mm256_add_ps(a[r], _mm256_mul_ps(g, _mm256_loadu_ps(in + 8 * r)));
            } else {
                const int16_t* ints = sources[j].ints + k;
                __asm__("" : "+r"(ints));
                for (int r = 0; r < 8; ++r)
                    a[r] = _mm256_add_ps(a[r], _mm256_mul_ps(g, widen(ints + 8 * r)));
            }
        }
        for (int r = 0; r < 8; ++r)
            _mm256_storeu_ps(o + 8 * r, a[r]);
    }
    for (; k + 8 <= frames; k += 8) {
        __m256 a = _mm256_loadu_ps(out + k);
        for (int j = 0; j < count; ++j) {
            const __m256 g = _mm256_set1_ps(sources[j].gain);
            a = _mm256_add_ps(a, _mm256_mul_ps(g, sources[j].floats != nullptr ? _mm256_loadu_ps(sources[j].floats + k)
                                                                                : widen(sources[j].ints + k)));
        }
        _mm256_storeu_ps(out + k, a);
    }
    if (k < frames)
        addRunFrames(out, sources, count, k, frames);
}

}  // namespace steadyrun

#if defined(__clang__)
#pragma clang attribute pop
#endif
