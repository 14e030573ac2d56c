/*
 * Adds a scaled input to an output buffer through a function pointer picked for the processor. The
 * first call of kernel() or kernel16() makes the choice and stores it in chosen or chosen16; later
 * calls just load it. useInstructionSet() overwrites both pointers, so float and 16-bit mixing
 * switch together.
 */
#include "sampler/MixKernels.h"

#include <atomic>

#include <emmintrin.h>

#include "foundation/CpuFeatures.h"

namespace mixkernels {

namespace {

void addScaledSse2(float* out, const float* in, int32_t frames, float gain)
{
    const __m128 g = _mm_set1_ps(gain);
    int32_t k = 0;
    // Eight frames a round with unaligned loads, so the buffers need no alignment. Of 19 frames
    // two rounds take 16 and the plain loop the last 3; a count of 0 does nothing.
    for (; k + 8 <= frames; k += 8) {
        const __m128 a = _mm_add_ps(_mm_loadu_ps(out + k), _mm_mul_ps(g, _mm_loadu_ps(in + k)));
        const __m128 b = _mm_add_ps(_mm_loadu_ps(out + k + 4), _mm_mul_ps(g, _mm_loadu_ps(in + k + 4)));
        _mm_storeu_ps(out + k, a);
        _mm_storeu_ps(out + k + 4, b);
    }
    for (; k < frames; ++k)
        out[k] += gain * in[k];
}

void addScaled16Sse2(float* out, const int16_t* in, int32_t frames, float gain)
{
    const __m128 g = _mm_set1_ps(gain);
    int32_t k = 0;
    for (; k + 8 <= frames; k += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        // Each 16-bit value into the top of a 32-bit lane, shifted down with its sign.
        const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
        const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16));
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(out + k), _mm_mul_ps(g, lo)));
        _mm_storeu_ps(out + k + 4, _mm_add_ps(_mm_loadu_ps(out + k + 4), _mm_mul_ps(g, hi)));
    }
    for (; k < frames; ++k)
        out[k] += gain * float(in[k]);
}

using AddScaled = void (*)(float*, const float*, int32_t, float);
using AddScaled16 = void (*)(float*, const int16_t*, int32_t, float);

std::atomic<AddScaled> chosen{nullptr};
std::atomic<AddScaled16> chosen16{nullptr};

AddScaled kernel()
{
    // Relaxed order is enough: threads that meet here at first use work out the same pointer, and
    // no other data is published with it.
    AddScaled k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = cpuHasAvx2() ? &addScaledAvx2 : &addScaledSse2;
        chosen.store(k, std::memory_order_relaxed);
    }
    return k;
}

AddScaled16 kernel16()
{
    AddScaled16 k = chosen16.load(std::memory_order_relaxed);
    if (k == nullptr) {
        // Follows the float kernel instead of asking the processor again, so both sums use the
        // same instruction set.
        k = kernel() == &addScaledAvx2 ? &addScaled16Avx2 : &addScaled16Sse2;
        chosen16.store(k, std::memory_order_relaxed);
    }
    return k;
}

}  // namespace

void addScaled(float* out, const float* in, int32_t frames, float gain)
{
    kernel()(out, in, frames, gain);
}

void addScaled16(float* out, const int16_t* in, int32_t frames, float gain)
{
    kernel16()(out, in, frames, gain);
}

InstructionSet instructionSet()
{
    return kernel() == &addScaledSse2 ? InstructionSet::Sse2 : InstructionSet::Avx2;
}

bool useInstructionSet(InstructionSet set)
{
    // Refused before anything is stored, so a failed request leaves the present choice in place.
    if (set == InstructionSet::Avx2 && !cpuHasAvx2())
        return false;
    chosen.store(set == InstructionSet::Avx2 ? &addScaledAvx2 : &addScaledSse2, std::memory_order_relaxed);
    chosen16.store(set == InstructionSet::Avx2 ? &addScaled16Avx2 : &addScaled16Sse2, std::memory_order_relaxed);
    return true;
}

}  // namespace mixkernels
