// The empty rack's loop with AVX2's 8-wide operations: the same
// operations in the same order as the SSE2 version, and no fused
// multiply-add (the target is AVX2 alone), so every sample is the same.
// PassThroughRun.cpp calls this only when the processor has AVX2.
#include "effects/core/PassThroughRun.h"

#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

namespace passthroughrun {

namespace {

inline __m256 loadBlockHalf(const float* aligned16, int32_t k)
{
    return _mm256_loadu_ps(aligned16 + k);
}

// The largest of eight magnitudes (numbers).
inline float largestLane8(__m256 v)
{
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(m);
}

}  // namespace

bool straightRunAvx2(float* const* to, const float* const* from, int32_t channels, int32_t count,
                     const float* noise, const float (*aux1)[kFrames], const float (*aux2)[kFrames],
                     const Gains& gains, float* inPeaks, float* outPeaks)
{
    // Every input is looked at before any frame is written: the output may
    // be the input. The magnitudes' bits order as the magnitudes do, and not
    // a number or infinite lies past every finite one.
    const __m256i magnitudeBits = _mm256_set1_epi32(0x7fffffff);
    __m256i largest0 = _mm256_setzero_si256(), largest1 = largest0;
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t at = 0; at < count; at += kFrames) {
            const float* src = from[c] + at;
            largest0 = _mm256_max_epi32(largest0, _mm256_and_si256(_mm256_castps_si256(_mm256_loadu_ps(src)),
                                                                   magnitudeBits));
            largest1 = _mm256_max_epi32(largest1, _mm256_and_si256(_mm256_castps_si256(_mm256_loadu_ps(src + 8)),
                                                                   magnitudeBits));
        }
    __m128i bits = _mm_max_epi32(_mm256_castsi256_si128(_mm256_max_epi32(largest0, largest1)),
                                 _mm256_extracti128_si256(_mm256_max_epi32(largest0, largest1), 1));
    bits = _mm_max_epi32(bits, _mm_shuffle_epi32(bits, _MM_SHUFFLE(1, 0, 3, 2)));
    bits = _mm_max_epi32(bits, _mm_shuffle_epi32(bits, _MM_SHUFFLE(2, 3, 0, 1)));
    const float inputLargest = _mm_cvtss_f32(_mm_castsi128_ps(bits));
    if (!staysWithin(inputLargest, gains, channels))
        return false;

    const __m256 magnitude = _mm256_castsi256_ps(magnitudeBits);
    const __m256 level = _mm256_set1_ps(gains.inLevel);
    const __m256 railGain = _mm256_set1_ps(gains.rail);
    const __m256 outGain = _mm256_set1_ps(gains.outLevel);
    const __m256 noise0 = loadBlockHalf(noise, 0);
    const __m256 noise1 = loadBlockHalf(noise, 8);
    for (int32_t c = 0; c < channels; ++c) {
        const float* in0 = from[c];
        float* out0 = to[c];
        const __m256 pan = _mm256_set1_ps(gains.pan[c]);
        const __m256 engine = _mm256_set1_ps(gains.engine[c]);
        // The aux rows add after the input's term, as in the SSE2 version.
        const __m256 auxA0 = loadBlockHalf(aux1[c], 0);
        const __m256 auxA1 = loadBlockHalf(aux1[c], 8);
        const __m256 auxB0 = loadBlockHalf(aux2[c], 0);
        const __m256 auxB1 = loadBlockHalf(aux2[c], 8);
        __m256 inMax0 = _mm256_setzero_ps(), inMax1 = inMax0;
        __m256 outMax0 = inMax0, outMax1 = inMax0;
        const auto step = [&](const float* src, float* dst, __m256 nz, __m256 auxA, __m256 auxB, __m256& inMax,
                              __m256& outMax) {
            const __m256 in = _mm256_add_ps(_mm256_loadu_ps(src), nz);
            __m256 sum = _mm256_add_ps(_mm256_setzero_ps(),
                                       _mm256_mul_ps(pan, _mm256_mul_ps(_mm256_mul_ps(in, level), railGain)));
            sum = _mm256_add_ps(sum, auxA);
            sum = _mm256_add_ps(sum, auxB);
            const __m256 out = _mm256_mul_ps(_mm256_mul_ps(sum, engine), outGain);
            _mm256_storeu_ps(dst, out);
            inMax = _mm256_max_ps(_mm256_and_ps(in, magnitude), inMax);
            outMax = _mm256_max_ps(_mm256_and_ps(out, magnitude), outMax);
        };
        for (int32_t at = 0; at < count; at += kFrames) {
            step(in0 + at, out0 + at, noise0, auxA0, auxB0, inMax0, outMax0);
            step(in0 + at + 8, out0 + at + 8, noise1, auxA1, auxB1, inMax1, outMax1);
        }
        inPeaks[c] = largestLane8(_mm256_max_ps(inMax0, inMax1));
        outPeaks[c] = largestLane8(_mm256_max_ps(outMax0, outMax1));
    }
    return true;
}

}  // namespace passthroughrun

#if defined(__clang__)
#pragma clang attribute pop
#endif
