// The steady run with AVX2: the output's frames in up to eight registers of eight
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

// One tile of 8 * R frames from k on: R registers of the output while every
// part adds in. Each register is a chain of its own, so the parts' sums do
// not wait on one another.
template <int R, bool Fresh>
inline void addTile(float* out, const Source* sources, int count, int32_t k)
{
    // Every load at a fixed distance from one pointer. The empty asm hides
    // how the pointer was made, so the compiler does not keep (and spill) an
    // offset register for each load.
    float* o = out + k;
    __asm__("" : "+r"(o));
    __m256 a[R];
    for (int r = 0; r < R; ++r)
        a[r] = Fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(o + 8 * r);
    for (int j = 0; j < count; ++j) {
        const __m256 g = _mm256_set1_ps(sources[j].gain);
        if (const float* floats = sources[j].floats) {
            const float* in = floats + k;
            __asm__("" : "+r"(in));
            for (int r = 0; r < R; ++r)
                a[r] = _mm256_add_ps(a[r], _mm256_mul_ps(g, _mm256_loadu_ps(in + 8 * r)));
        } else {
            const int16_t* ints = sources[j].ints + k;
            __asm__("" : "+r"(ints));
            for (int r = 0; r < R; ++r)
                a[r] = _mm256_add_ps(a[r], _mm256_mul_ps(g, widen(ints + 8 * r)));
        }
    }
    for (int r = 0; r < R; ++r)
        _mm256_storeu_ps(o + 8 * r, a[r]);
}

template <bool Fresh>
void runAvx2(float* out, const Source* sources, int count, int32_t frames)
{
    int32_t k = 0;
    for (; k + 64 <= frames; k += 64)
        addTile<8, Fresh>(out, sources, count, k);
    // What is left in the widest tiles that fit: small blocks keep chains
    // side by side too.
    if (k + 32 <= frames) {
        addTile<4, Fresh>(out, sources, count, k);
        k += 32;
    }
    if (k + 16 <= frames) {
        addTile<2, Fresh>(out, sources, count, k);
        k += 16;
    }
    if (k + 8 <= frames) {
        addTile<1, Fresh>(out, sources, count, k);
        k += 8;
    }
    if (k < frames) {
        if (Fresh)
            for (int32_t f = k; f < frames; ++f)
                out[f] = 0.0f;
        addRunFrames(out, sources, count, k, frames);
    }
}

}  // namespace

void addRunAvx2(float* out, const Source* sources, int count, int32_t frames)
{
    runAvx2<false>(out, sources, count, frames);
}

void setRunAvx2(float* out, const Source* sources, int count, int32_t frames)
{
    runAvx2<true>(out, sources, count, frames);
}

void addFramesAvx2(float* out, const float* in, int32_t frames)
{
    // Four vectors a step: a short block's chunk is two steps.
    int32_t k = 0;
    for (; k + 32 <= frames; k += 32) {
        const __m256 a = _mm256_add_ps(_mm256_loadu_ps(out + k), _mm256_loadu_ps(in + k));
        const __m256 b = _mm256_add_ps(_mm256_loadu_ps(out + k + 8), _mm256_loadu_ps(in + k + 8));
        const __m256 c = _mm256_add_ps(_mm256_loadu_ps(out + k + 16), _mm256_loadu_ps(in + k + 16));
        const __m256 d = _mm256_add_ps(_mm256_loadu_ps(out + k + 24), _mm256_loadu_ps(in + k + 24));
        _mm256_storeu_ps(out + k, a);
        _mm256_storeu_ps(out + k + 8, b);
        _mm256_storeu_ps(out + k + 16, c);
        _mm256_storeu_ps(out + k + 24, d);
    }
    for (; k + 8 <= frames; k += 8)
        _mm256_storeu_ps(out + k, _mm256_add_ps(_mm256_loadu_ps(out + k), _mm256_loadu_ps(in + k)));
    for (; k < frames; ++k)
        out[k] += in[k];
}

}  // namespace steadyrun

#if defined(__clang__)
#pragma clang attribute pop
#endif
