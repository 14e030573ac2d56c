#include "effects/core/PassThroughRun.h"

#include <atomic>

#include <emmintrin.h>

#include "effects/dsp/BlockMath.h"
#include "foundation/CpuFeatures.h"

namespace passthroughrun {

namespace {

using Run = bool (*)(float* const*, const float* const*, int32_t, const float*, const float (*)[kFrames],
                     const float (*)[kFrames], const Gains&, float (*)[kFrames], float (*)[kFrames]);

std::atomic<Run> chosen{nullptr};

Run chosenRun()
{
    Run run = chosen.load(std::memory_order_relaxed);
    if (run == nullptr) {
        run = cpuHasAvx2() ? &straightRunAvx2 : &straightRunSse2;
        chosen.store(run, std::memory_order_relaxed);
    }
    return run;
}

}  // namespace

bool straightRun(float* const* to, const float* const* from, int32_t count, const float* noise,
                 const float (*aux1)[kFrames], const float (*aux2)[kFrames], const Gains& gains,
                 float (*inPeaks)[kFrames], float (*outPeaks)[kFrames])
{
    return chosenRun()(to, from, count, noise, aux1, aux2, gains, inPeaks, outPeaks);
}

bool usesAvx2() { return chosenRun() == &straightRunAvx2; }

bool useAvx2(bool on)
{
    if (on && !cpuHasAvx2())
        return false;
    chosen.store(on ? &straightRunAvx2 : &straightRunSse2, std::memory_order_relaxed);
    return true;
}

bool straightRunSse2(float* const* to, const float* const* from, int32_t count, const float* noise,
                     const float (*aux1)[kFrames], const float (*aux2)[kFrames], const Gains& gains,
                     float (*inPeaks)[kFrames], float (*outPeaks)[kFrames])
{
    static_assert(kFrames == dsp::kBlockSize);
    if (!dsp::blocksAreFinite(from[0], count / kFrames) || !dsp::blocksAreFinite(from[1], count / kFrames))
        return false;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 level = _mm_set1_ps(gains.inLevel);
    const __m128 railGain = _mm_set1_ps(gains.rail);
    const __m128 outGain = _mm_set1_ps(gains.outLevel);
    for (int32_t c = 0; c < 2; ++c) {
        const float* in0 = from[c];
        float* out0 = to[c];
        const __m128 pan = _mm_set1_ps(gains.pan[c]);
        __m128 inMax[4];
        __m128 outMax[4];
        for (int32_t q = 0; q < 4; ++q) {
            inMax[q] = _mm_setzero_ps();
            outMax[q] = _mm_setzero_ps();
        }
        for (int32_t at = 0; at < count; at += kFrames) {
#pragma GCC unroll 4
            for (int32_t q = 0; q < 4; ++q) {
                const int32_t k = 4 * q;
                const __m128 in = _mm_add_ps(_mm_loadu_ps(in0 + at + k), _mm_load_ps(noise + k));
                __m128 sum = _mm_add_ps(_mm_setzero_ps(),
                                        _mm_mul_ps(pan, _mm_mul_ps(_mm_mul_ps(in, level), railGain)));
                sum = _mm_add_ps(sum, _mm_load_ps(aux1[c] + k));
                sum = _mm_add_ps(sum, _mm_load_ps(aux2[c] + k));
                const __m128 out = _mm_mul_ps(sum, outGain);
                _mm_storeu_ps(out0 + at + k, out);
                inMax[q] = _mm_max_ps(_mm_and_ps(in, magnitude), inMax[q]);
                outMax[q] = _mm_max_ps(_mm_and_ps(out, magnitude), outMax[q]);
            }
        }
        for (int32_t q = 0; q < 4; ++q) {
            _mm_store_ps(inPeaks[c] + 4 * q, inMax[q]);
            _mm_store_ps(outPeaks[c] + 4 * q, outMax[q]);
        }
    }
    return true;
}

}  // namespace passthroughrun
