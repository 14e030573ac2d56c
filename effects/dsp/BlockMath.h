// Element-wise arithmetic on whole 16-sample blocks.
//
// Every pointer addresses a full block of 16 floats. The operands may be the
// same block as the destination (element-wise, so in-place use is safe). The
// vector forms use unaligned loads, which cost nothing on aligned blocks and do
// not fault on the odd unaligned one.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace blockdetail {

inline __m128 load(const float* p, int k)
{
    return _mm_loadu_ps(p + k);
}

inline void store(float* p, int k, __m128 v)
{
    _mm_storeu_ps(p + k, v);
}

inline __m128 absolute(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

}  // namespace blockdetail

// dst = a + b
inline void blockSum(float* dst, const float* a, const float* b)
{
    using namespace blockdetail;
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_add_ps(load(a, k), load(b, k)));
}

// dst = a - b
inline void blockDifference(float* dst, const float* a, const float* b)
{
    using namespace blockdetail;
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_sub_ps(load(a, k), load(b, k)));
}

// dst = a * b, per sample
inline void blockProduct(float* dst, const float* a, const float* b)
{
    using namespace blockdetail;
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_mul_ps(load(a, k), load(b, k)));
}

// dst = src * gain
inline void blockCopyScaled(float* dst, const float* src, float gain)
{
    using namespace blockdetail;
    const __m128 g = _mm_set1_ps(gain);
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_mul_ps(load(src, k), g));
}

// dst = src * gain + addend
inline void blockScaleAdd(float* dst, const float* addend, const float* src, float gain)
{
    using namespace blockdetail;
    const __m128 g = _mm_set1_ps(gain);
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_add_ps(_mm_mul_ps(load(src, k), g), load(addend, k)));
}

// dst += src
inline void blockAdd(float* dst, const float* src)
{
    blockSum(dst, dst, src);
}

// dst += src * gain
inline void blockAddScaled(float* dst, const float* src, float gain)
{
    blockScaleAdd(dst, dst, src, gain);
}

// dst -= src
inline void blockSubtract(float* dst, const float* src)
{
    blockDifference(dst, dst, src);
}

// dst *= src, per sample
inline void blockMultiply(float* dst, const float* src)
{
    blockProduct(dst, dst, src);
}

// dst *= gain
inline void blockScale(float* dst, float gain)
{
    blockCopyScaled(dst, dst, gain);
}

// dst += offset
inline void blockAddConstant(float* dst, float offset)
{
    using namespace blockdetail;
    const __m128 o = _mm_set1_ps(offset);
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_add_ps(load(dst, k), o));
}

// dst = dst * wetGains + dry * dryGains, per sample: a dry/wet blend whose
// gains glide sample by sample.
inline void blockBlend(float* dst, const float* dry, const float* wetGains, const float* dryGains)
{
    using namespace blockdetail;
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_add_ps(_mm_mul_ps(load(dst, k), load(wetGains, k)),
                                 _mm_mul_ps(load(dry, k), load(dryGains, k))));
}

// Gain ramp in place: sample i is multiplied by start + i * (end - start)/16.
// The gains accumulate the step by repeated addition, so the last sample gets
// start + 15 steps and `end` itself arrives with the first sample of the next
// block, where the caller's next ramp starts.
inline void blockScaleRamp(float* dst, float start, float end)
{
    const float step = (end - start) * 0.0625f;
    float gain = start;
    for (int i = 0; i < kBlockSize; ++i) {
        dst[i] *= gain;
        gain += step;
    }
}

// The same ramp with the arguments in the other order: from `current` to
// `target`.
inline void blockScaleRampTo(float* dst, float target, float current)
{
    blockScaleRamp(dst, current, target);
}

// dst += (src - dst) * mix
inline void blockCrossfadeTo(float* dst, const float* src, float mix)
{
    using namespace blockdetail;
    const __m128 m = _mm_set1_ps(mix);
    for (int k = 0; k < kBlockSize; k += 4) {
        const __m128 d = load(dst, k);
        store(dst, k, _mm_add_ps(d, _mm_mul_ps(_mm_sub_ps(load(src, k), d), m)));
    }
}

// dst += (src - dst) * mix, the mix gliding from `start` to `end` as
// blockScaleRamp's gain does (`end` arrives with the next block's first
// sample).
inline void blockCrossfadeRamp(float* dst, const float* src, float start, float end)
{
    const float step = (end - start) * 0.0625f;
    float mix = start;
    for (int i = 0; i < kBlockSize; ++i) {
        dst[i] += (src[i] - dst[i]) * mix;
        mix += step;
    }
}

// dst = max(|a|, |b|)
inline void blockMaxAbs(float* dst, const float* a, const float* b)
{
    using namespace blockdetail;
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, _mm_max_ps(absolute(load(a, k)), absolute(load(b, k))));
}

// dst = max(|dst|, |src|)
inline void blockMaxAbsInPlace(float* dst, const float* src)
{
    blockMaxAbs(dst, dst, src);
}

// dst = |dst| (the sign bit cleared)
inline void blockAbs(float* dst)
{
    using namespace blockdetail;
    for (int k = 0; k < kBlockSize; k += 4)
        store(dst, k, absolute(load(dst, k)));
}

// Just below full scale, so that converters downstream never see exactly 1.0.
inline constexpr float kBlockClampLimit = 0.99995f;

// A sample whose magnitude exceeds 0.99995 becomes +0.99995 when positive,
// else -0.99995; others (NaN included) stay.
inline void blockClamp(float* dst)
{
    for (int i = 0; i < kBlockSize; ++i) {
        if (std::fabs(dst[i]) > kBlockClampLimit)
            dst[i] = dst[i] > 0.0f ? kBlockClampLimit : -kBlockClampLimit;
    }
}

// The largest magnitude in the block, never below 0.0 (NaNs are skipped).
inline float blockPeak(const float* src)
{
    using namespace blockdetail;
    __m128 peak = _mm_setzero_ps();
    for (int k = 0; k < kBlockSize; k += 4)
        peak = _mm_max_ps(absolute(load(src, k)), peak);  // keeps `peak` when the sample is NaN
    peak = _mm_max_ps(peak, _mm_shuffle_ps(peak, peak, _MM_SHUFFLE(1, 0, 3, 2)));
    peak = _mm_max_ps(peak, _mm_shuffle_ps(peak, peak, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(peak);
}

// The sum of the squares: each group of four consecutive samples is summed,
// then the four group sums are added.
inline float blockSumOfSquares(const float* src)
{
    float total = 0.0f;
    for (int g = 0; g < kBlockSize; g += 4) {
        const float group = src[g] * src[g] + src[g + 1] * src[g + 1] + src[g + 2] * src[g + 2]
                            + src[g + 3] * src[g + 3];
        total = g == 0 ? group : total + group;
    }
    return total;
}

// True when every sample is a finite number (no NaN, no infinity): x − x is
// 0 exactly for finite x.
inline bool blockIsFinite(const float* src)
{
    using namespace blockdetail;
    __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (int k = 0; k < kBlockSize; k += 4) {
        const __m128 v = load(src, k);
        all = _mm_and_ps(all, _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps()));
    }
    return _mm_movemask_ps(all) == 0xF;
}

// True when the `count` consecutive blocks at src hold finite numbers whose
// sum stays finite: one test for all of them, the cheap one the rack runs on
// every slot's output. A NaN or an infinity makes the sum not finite; so does
// a sum beyond 3.4e38, which no working signal comes near (+760 dBFS).
inline bool blocksAreFinite(const float* src, int count)
{
    using namespace blockdetail;
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int b = 0; b < count; ++b, src += kBlockSize) {
        a0 = _mm_add_ps(a0, load(src, 0));
        a1 = _mm_add_ps(a1, load(src, 4));
        a2 = _mm_add_ps(a2, load(src, 8));
        a3 = _mm_add_ps(a3, load(src, 12));
    }
    const __m128 sum = _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3));
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps())) == 0xF;
}

// True when every sample of the `count` consecutive blocks at src is a number
// no larger in magnitude than `limit`: false for a NaN, an infinity or a
// finite value beyond the limit (a filter that ran away).
inline bool blocksAreWithin(const float* src, int count, float limit)
{
    using namespace blockdetail;
    const __m128 bound = _mm_set1_ps(limit);
    __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (int b = 0; b < count; ++b, src += kBlockSize)
        for (int k = 0; k < kBlockSize; k += 4)
            all = _mm_and_ps(all, _mm_cmple_ps(absolute(load(src, k)), bound));
    return _mm_movemask_ps(all) == 0xF;
}

// NaNs and infinities become 0; answers how many there were. Finite samples
// pass unchanged. A block of numbers costs one sum (blocksAreFinite); each
// sample is looked at only when that fails.
inline int blockReplaceNonFinite(float* dst)
{
    using namespace blockdetail;
    if (blocksAreFinite(dst, 1))
        return 0;
    int replaced = 0;
    for (int k = 0; k < kBlockSize; k += 4) {
        const __m128 v = load(dst, k);
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps());
        const int mask = _mm_movemask_ps(finite);
        if (mask != 0xF) {
            replaced += 4 - __builtin_popcount(static_cast<unsigned>(mask));
            store(dst, k, _mm_and_ps(v, finite));
        }
    }
    return replaced;
}

// In place: each 32-bit word is read as a signed integer in Q15 (1.0 = 32768)
// and replaced by its float value.
inline void blockFromInt32Q15(float* dst)
{
    using namespace blockdetail;
    const __m128 scale = _mm_set1_ps(0x1p-15f);
    for (int k = 0; k < kBlockSize; k += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
        store(dst, k, _mm_mul_ps(_mm_cvtepi32_ps(words), scale));
    }
}

// dst = src * 2^-15: 16 signed 16-bit samples to floats.
inline void blockFromInt16(float* dst, const int16_t* src)
{
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = static_cast<float>(src[i]) * 0x1p-15f;
}

}  // namespace dsp
