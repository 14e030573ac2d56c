/*
 * Mixes a run of sources, each float or 16-bit frames with its own gain, into one output buffer.
 * addRun adds to what the buffer holds, setRun replaces it, and addFrames adds one plain buffer at
 * unit gain. Each picks an AVX2 or SSE2 version at its first call and keeps the pointer. The SSE2
 * runs take sixteen frames at a time and leave the rest to addRunFrames.
 */
#include "mixer/SteadyRun.h"

#include <atomic>

#include <emmintrin.h>

#include "foundation/CpuFeatures.h"

namespace steadyrun {

namespace {

// Pairing a value with itself puts its sign bit at the top of the lane: -2 is 0xFFFE, the lane
// 0xFFFEFFFE, and the arithmetic shift by 16 gives -2 again. The results are not scaled to ±1;
// QueuedVoicePart puts the 1 / 32768 into the source's gain.
inline __m128 widenLow(__m128i x)
{
    // Each 16-bit value into the top of a 32-bit lane, shifted down with its sign.
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
}

inline __m128 widenHigh(__m128i x)
{
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16));
}

using Run = void (*)(float*, const Source*, int, int32_t);
using Frames = void (*)(float*, const float*, int32_t);

// addRun and setRun share a function type but need different versions, so each has its own slot.
std::atomic<Run> chosen{nullptr};
std::atomic<Run> chosenSet{nullptr};
std::atomic<Frames> chosenFrames{nullptr};

// The AVX2 version where the processor has it, chosen at the first call.
template <typename Version>
Version chosenVersion(std::atomic<Version>& slot, Version avx2, Version sse2)
{
    // Relaxed order is enough: threads that meet here at the first call work out the same pointer,
    // and no other data depends on seeing the store.
    Version version = slot.load(std::memory_order_relaxed);
    if (version == nullptr) {
        version = cpuHasAvx2() ? avx2 : sse2;
        slot.store(version, std::memory_order_relaxed);
    }
    return version;
}

}  // namespace

// Here frames is the end index, not a count: first 16 and frames 20 handle frames 16 to 19.
// Sources are added in the same order as in the vector loop.
void addRunFrames(float* out, const Source* sources, int count, int32_t first, int32_t frames)
{
    for (int32_t k = first; k < frames; ++k) {
        float o = out[k];
        for (int j = 0; j < count; ++j)
            o += sources[j].floats != nullptr ? sources[j].gain * sources[j].floats[k]
                                              : sources[j].gain * float(sources[j].ints[k]);
        out[k] = o;
    }
}

namespace {

template <bool Fresh>
void runSse2(float* out, const Source* sources, int count, int32_t frames)
{
    int32_t k = 0;
    // Sixteen frames of the output in four registers while every part adds in.
    for (; k + 16 <= frames; k += 16) {
        // A fresh run never reads out, so the buffer may hold anything beforehand, and a count of
        // 0 leaves silence. Loads are unaligned because a source can start at any sample position.
        __m128 a0 = Fresh ? _mm_setzero_ps() : _mm_loadu_ps(out + k);
        __m128 a1 = Fresh ? _mm_setzero_ps() : _mm_loadu_ps(out + k + 4);
        __m128 a2 = Fresh ? _mm_setzero_ps() : _mm_loadu_ps(out + k + 8);
        __m128 a3 = Fresh ? _mm_setzero_ps() : _mm_loadu_ps(out + k + 12);
        for (int j = 0; j < count; ++j) {
            const __m128 g = _mm_set1_ps(sources[j].gain);
            // A null floats pointer selects the 16-bit data, so ints must then be valid for all
            // the frames.
            if (const float* in = sources[j].floats) {
                a0 = _mm_add_ps(a0, _mm_mul_ps(g, _mm_loadu_ps(in + k)));
                a1 = _mm_add_ps(a1, _mm_mul_ps(g, _mm_loadu_ps(in + k + 4)));
                a2 = _mm_add_ps(a2, _mm_mul_ps(g, _mm_loadu_ps(in + k + 8)));
                a3 = _mm_add_ps(a3, _mm_mul_ps(g, _mm_loadu_ps(in + k + 12)));
            } else {
                const int16_t* ints = sources[j].ints + k;
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ints));
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ints + 8));
                a0 = _mm_add_ps(a0, _mm_mul_ps(g, widenLow(x)));
                a1 = _mm_add_ps(a1, _mm_mul_ps(g, widenHigh(x)));
                a2 = _mm_add_ps(a2, _mm_mul_ps(g, widenLow(y)));
                a3 = _mm_add_ps(a3, _mm_mul_ps(g, widenHigh(y)));
            }
        }
        _mm_storeu_ps(out + k, a0);
        _mm_storeu_ps(out + k + 4, a1);
        _mm_storeu_ps(out + k + 8, a2);
        _mm_storeu_ps(out + k + 12, a3);
    }
    if (k < frames) {
        // addRunFrames adds to the output, so a fresh run must clear the tail first. Of 20 frames,
        // the last 4 come this way; below 16, all do.
        if (Fresh)
            for (int32_t f = k; f < frames; ++f)
                out[f] = 0.0f;
        addRunFrames(out, sources, count, k, frames);
    }
}

}  // namespace

void addRunSse2(float* out, const Source* sources, int count, int32_t frames)
{
    runSse2<false>(out, sources, count, frames);
}

void setRunSse2(float* out, const Source* sources, int count, int32_t frames)
{
    runSse2<true>(out, sources, count, frames);
}

void addFramesSse2(float* out, const float* in, int32_t frames)
{
    int32_t k = 0;
    // Two registers per step: 20 frames take two steps of 8, then 4 single additions.
    for (; k + 8 <= frames; k += 8) {
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(out + k), _mm_loadu_ps(in + k)));
        _mm_storeu_ps(out + k + 4, _mm_add_ps(_mm_loadu_ps(out + k + 4), _mm_loadu_ps(in + k + 4)));
    }
    for (; k < frames; ++k)
        out[k] += in[k];
}

void addFrames(float* out, const float* in, int32_t frames)
{
    chosenVersion(chosenFrames, &addFramesAvx2, &addFramesSse2)(out, in, frames);
}

void setRun(float* out, const Source* sources, int count, int32_t frames)
{
    chosenVersion(chosenSet, &setRunAvx2, &setRunSse2)(out, sources, count, frames);
}

void addRun(float* out, const Source* sources, int count, int32_t frames)
{
    chosenVersion(chosen, &addRunAvx2, &addRunSse2)(out, sources, count, frames);
}

}  // namespace steadyrun
