// The empty rack's stereo loop with AVX2's 8-wide operations: the same
// operations in the same order as the SSE2 version, and no fused
// multiply-add (the target is AVX2 alone), so every sample is the same.
// PassThroughRun.cpp calls this only when the processor has AVX2.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "effects/core/PassThroughRun.h"

namespace passthroughrun {

namespace {

// True when the sum of each position over count / kFrames blocks is a
// number (see blocksAreFinite: a NaN or an infinity anywhere makes it not).
inline bool sumIsFinite(const float* src, int32_t count)
{
    __m256 a0 = _mm256_setzero_ps(), a1 = a0;
    for (int32_t at = 0; at < count; at += kFrames) {
        a0 = _mm256_add_ps(a0, _mm256_loadu_ps(src + at));
        a1 = _mm256_add_ps(a1, _mm256_loadu_ps(src + at + 8));
    }
    const __m256 sum = _mm256_add_ps(a0, a1);
    return _mm256_movemask_ps(_mm256_cmp_ps(_mm256_sub_ps(sum, sum), _mm256_setzero_ps(), _CMP_EQ_OQ)) == 0xFF;
}

inline __m256 loadBlockHalf(const float* aligned16, int32_t k)
{
    return _mm256_loadu_ps(aligned16 + k);
}

}  // namespace

bool straightRunAvx2(float* const* to, const float* const* from, int32_t count, const float* noise,
                     const float (*aux1)[kFrames], const float (*aux2)[kFrames], const Gains& gains,
                     float (*inPeaks)[kFrames], float (*outPeaks)[kFrames])
{
    if (!sumIsFinite(from[0], count) || !sumIsFinite(from[1], count))
        return false;
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 level = _mm256_set1_ps(gains.inLevel);
    const __m256 railGain = _mm256_set1_ps(gains.rail);
    const __m256 outGain = _mm256_set1_ps(gains.outLevel);
    const __m256 noise0 = loadBlockHalf(noise, 0);
    const __m256 noise1 = loadBlockHalf(noise, 8);
    for (int32_t c = 0; c < 2; ++c) {
        const float* in0 = from[c];
        float* out0 = to[c];
        const __m256 pan = _mm256_set1_ps(gains.pan[c]);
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
            const __m256 out = _mm256_mul_ps(sum, outGain);
            _mm256_storeu_ps(dst, out);
            inMax = _mm256_max_ps(_mm256_and_ps(in, magnitude), inMax);
            outMax = _mm256_max_ps(_mm256_and_ps(out, magnitude), outMax);
        };
        for (int32_t at = 0; at < count; at += kFrames) {
            step(in0 + at, out0 + at, noise0, auxA0, auxB0, inMax0, outMax0);
            step(in0 + at + 8, out0 + at + 8, noise1, auxA1, auxB1, inMax1, outMax1);
        }
        _mm256_storeu_ps(inPeaks[c], inMax0);
        _mm256_storeu_ps(inPeaks[c] + 8, inMax1);
        _mm256_storeu_ps(outPeaks[c], outMax0);
        _mm256_storeu_ps(outPeaks[c] + 8, outMax1);
    }
    return true;
}

}  // namespace passthroughrun

#if defined(__clang__)
#pragma clang attribute pop
#endif
