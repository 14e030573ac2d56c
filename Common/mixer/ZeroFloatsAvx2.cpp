// Zeroing with AVX2's 32-byte stores. ZeroFloats.cpp calls these only when
// the processor has AVX2.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
// The stores stay stores (see zeroBuffersAvx2), never a `rep stos`.
#pragma GCC optimize("no-tree-loop-distribute-patterns")
#endif

#include "mixer/ZeroFloats.h"

namespace zerofloats {

namespace {

// The chosen buffers' positions: the pairs' bits swapped when flip is set,
// and nothing at or past count. Which buffer is cleared first does not
// matter (only zeros are written), so the walk takes them in position order.
inline uint32_t chosenPositions(uint32_t which, int flip, int count)
{
    if (flip != 0)
        which = ((which & 0x55555555u) << 1) | ((which >> 1) & 0x55555555u);
    if (count <= 0)
        return 0;
    return count >= 32 ? which : which & ((uint32_t(1) << count) - 1);
}

// Frames floats (a multiple of 32): the length is known here, so a buffer
// costs its stores alone.
template <int32_t Frames>
inline void storeZeros(float* out, __m256 z)
{
    static_assert(Frames % 32 == 0);
    for (int32_t k = 0; k < Frames; k += 32) {
        _mm256_storeu_ps(out + k, z);
        _mm256_storeu_ps(out + k + 8, z);
        _mm256_storeu_ps(out + k + 16, z);
        _mm256_storeu_ps(out + k + 24, z);
    }
}

// Any other length above 0.
inline void storeZeros(float* out, __m256 z, int32_t frames)
{
    if (frames < 32) {
        int32_t k = 0;
        for (; k + 8 <= frames; k += 8)
            _mm256_storeu_ps(out + k, z);
        for (; k < frames; ++k)
            out[k] = 0.0f;
        return;
    }
    // Whole 32s, then the rest within the last 32 frames, stored over what
    // is done.
    float* last = out + frames - 32;
    for (; out < last; out += 32) {
        _mm256_storeu_ps(out, z);
        _mm256_storeu_ps(out + 8, z);
        _mm256_storeu_ps(out + 16, z);
        _mm256_storeu_ps(out + 24, z);
    }
    _mm256_storeu_ps(last, z);
    _mm256_storeu_ps(last + 8, z);
    _mm256_storeu_ps(last + 16, z);
    _mm256_storeu_ps(last + 24, z);
}

// Each chosen buffer: the walk's few steps and its stores.
template <int32_t Frames>
void zeroFixed(float* const* buffers, uint32_t positions)
{
    const __m256 z = _mm256_setzero_ps();
    for (; positions != 0; positions &= positions - 1)
        if (float* out = buffers[__builtin_ctz(positions)])
            storeZeros<Frames>(out, z);
}

void zeroAny(float* const* buffers, uint32_t positions, int32_t frames)
{
    const __m256 z = _mm256_setzero_ps();
    for (; positions != 0; positions &= positions - 1)
        if (float* out = buffers[__builtin_ctz(positions)])
            storeZeros(out, z, frames);
}

}  // namespace

// Kept as 32-byte stores for every length: the compiler would turn zeroing
// loops (most of all of a length it knows) into `rep stos`, whose start-up
// costs more than these stores at block lengths (at block 256 with 30 idle
// outputs, 15 % of the whole instrument's time). The pragma above keeps the
// usual lengths' loops as stores.
void zeroBuffersAvx2(float* const* buffers, uint32_t which, int flip, int count, int32_t frames)
{
    if (frames <= 0)
        return;
    const uint32_t positions = chosenPositions(which, flip, count);
    switch (frames) {
    case 32:
        return zeroFixed<32>(buffers, positions);
    case 64:
        return zeroFixed<64>(buffers, positions);
    case 128:
        return zeroFixed<128>(buffers, positions);
    case 256:
        return zeroFixed<256>(buffers, positions);
    case 512:
        return zeroFixed<512>(buffers, positions);
    default:
        return zeroAny(buffers, positions, frames);
    }
}

void zeroFloatsAvx2(float* samples, int32_t frames)
{
    const __m256 z = _mm256_setzero_ps();
    switch (frames) {
    case 32:
        return storeZeros<32>(samples, z);
    case 64:
        return storeZeros<64>(samples, z);
    case 128:
        return storeZeros<128>(samples, z);
    case 256:
        return storeZeros<256>(samples, z);
    case 512:
        return storeZeros<512>(samples, z);
    default:
        if (frames > 0)
            storeZeros(samples, z, frames);
    }
}

}  // namespace zerofloats

#if defined(__clang__)
#pragma clang attribute pop
#endif
