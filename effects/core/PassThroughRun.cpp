/*
 * Runs frames through a fixed chain of gains and additions per channel and measures input and
 * output peaks. The SSE2 run first scans the inputs and checks their largest magnitude against the
 * gains; if a number could leave the allowed range it answers false with outputs and peaks
 * untouched, so callers must look at the answer. The SSE2 or AVX2 form is picked on first use and
 * kept in one shared pointer.
 */
#include "effects/core/PassThroughRun.h"

#include <atomic>
#include <cmath>

#include <emmintrin.h>

#include "effects/dsp/BlockMath.h"
#include "foundation/CpuFeatures.h"

namespace passthroughrun {

namespace {

using Run = bool (*)(float* const*, const float* const*, int32_t, int32_t, const float*, const float (*)[kFrames],
                     const float (*)[kFrames], const Gains&, float*, float*);

// Null until the first use. Threads that meet null together make the same choice, and no other
// data is published through the pointer, so relaxed order is enough.
std::atomic<Run> chosen{nullptr};

// The largest of four magnitudes (numbers).
float largestLane4(__m128 v)
{
    // Swaps the halves, then the neighbours: 1, 5, 3, 2 becomes 3, 5, 3, 5 and then 5 in every
    // lane.
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(v);
}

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

// Works in double, so that a product too large for float shows as a number instead of infinity.
// Largest 1, no noise, inLevel 2, rail 0.5, pan 1, aux 0.25 and engine 1 give level 2, railed 1
// and sum 1.25, which passes when limit is at least 2.5.
bool staysWithin(float largest, const Gains& gains, int32_t channels)
{
    // Negated because NaN fails every comparison and is thus refused too.
    if (!(largest <= std::numeric_limits<float>::max()))
        return false;
    const double terms = 0.5 * double(std::numeric_limits<float>::max());
    // The products in their order, each of which must stay finite.
    const double level = (double(largest) + gains.noiseLargest) * std::fabs(gains.inLevel);
    const double railed = level * std::fabs(gains.rail);
    if (!(level <= terms) || !(railed <= terms))
        return false;
    for (int32_t c = 0; c < channels; ++c) {
        const double sum = railed * std::fabs(gains.pan[c]) + gains.auxLargest[c];
        if (!(sum <= terms) || !(sum * std::fabs(gains.engine[c]) <= 0.5 * double(gains.limit)))
            return false;
    }
    return true;
}

bool straightRun(float* const* to, const float* const* from, int32_t channels, int32_t count,
                 const float* noise, const float (*aux1)[kFrames], const float (*aux2)[kFrames],
                 const Gains& gains, float* inPeaks, float* outPeaks)
{
    return chosenRun()(to, from, channels, count, noise, aux1, aux2, gains, inPeaks, outPeaks);
}

bool usesAvx2() { return chosenRun() == &straightRunAvx2; }

bool useAvx2(bool on)
{
    // A refused request keeps the present choice.
    if (on && !cpuHasAvx2())
        return false;
    chosen.store(on ? &straightRunAvx2 : &straightRunSse2, std::memory_order_relaxed);
    return true;
}

// count must be a multiple of kFrames, since whole frames are read and written; noise and the aux
// rows must be 16-byte aligned.
bool straightRunSse2(float* const* to, const float* const* from, int32_t channels, int32_t count,
                     const float* noise, const float (*aux1)[kFrames], const float (*aux2)[kFrames],
                     const Gains& gains, float* inPeaks, float* outPeaks)
{
    static_assert(kFrames == dsp::kBlockSize);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // Every input is looked at before any frame is written: the output may
    // be the input. Not a number or infinite: bits past the largest finite.
    const __m128i finiteBits = _mm_set1_epi32(0x7f7fffff);
    __m128 largest = _mm_setzero_ps();
    __m128i notFinite = _mm_setzero_si128();
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t at = 0; at < count; at += 4) {
            const __m128 size = _mm_and_ps(_mm_loadu_ps(from[c] + at), magnitude);
            largest = _mm_max_ps(largest, size);
            // Needed beside the maximum: _mm_max_ps answers its second operand when either is NaN,
            // so a later number would wipe a NaN out of largest.
            notFinite = _mm_or_si128(notFinite, _mm_cmpgt_epi32(_mm_castps_si128(size), finiteBits));
        }
    const float inputLargest = largestLane4(largest);
    if (_mm_movemask_epi8(notFinite) != 0 || !staysWithin(inputLargest, gains, channels))
        return false;

    const __m128 level = _mm_set1_ps(gains.inLevel);
    const __m128 railGain = _mm_set1_ps(gains.rail);
    const __m128 outGain = _mm_set1_ps(gains.outLevel);
    for (int32_t c = 0; c < channels; ++c) {
        const float* in0 = from[c];
        // May be this channel's own input, but not that of a later channel, which would be
        // overwritten before it is read.
        float* out0 = to[c];
        const __m128 pan = _mm_set1_ps(gains.pan[c]);
        const __m128 engine = _mm_set1_ps(gains.engine[c]);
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
                // Noise and aux are indexed by k alone, so each frame gets the same block of them.
                const __m128 in = _mm_add_ps(_mm_loadu_ps(in0 + at + k), _mm_load_ps(noise + k));
                // Adding to zero turns a product of −0 into +0.
                __m128 sum = _mm_add_ps(_mm_setzero_ps(),
                                        _mm_mul_ps(pan, _mm_mul_ps(_mm_mul_ps(in, level), railGain)));
                sum = _mm_add_ps(sum, _mm_load_ps(aux1[c] + k));
                sum = _mm_add_ps(sum, _mm_load_ps(aux2[c] + k));
                const __m128 out = _mm_mul_ps(_mm_mul_ps(sum, engine), outGain);
                _mm_storeu_ps(out0 + at + k, out);
                inMax[q] = _mm_max_ps(_mm_and_ps(in, magnitude), inMax[q]);
                outMax[q] = _mm_max_ps(_mm_and_ps(out, magnitude), outMax[q]);
            }
        }
        inPeaks[c] = largestLane4(_mm_max_ps(_mm_max_ps(inMax[0], inMax[1]), _mm_max_ps(inMax[2], inMax[3])));
        outPeaks[c] = largestLane4(_mm_max_ps(_mm_max_ps(outMax[0], outMax[1]), _mm_max_ps(outMax[2], outMax[3])));
    }
    return true;
}

}  // namespace passthroughrun
