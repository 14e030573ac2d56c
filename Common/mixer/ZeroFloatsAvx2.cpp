// Zeroing with AVX2's 32-byte stores. ZeroFloats.cpp calls these only when
// the processor has AVX2.
#include <immintrin.h>
#include <type_traits>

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

// Frames floats from out on. For a usual length Length (a multiple of 32,
// known here) a buffer costs its stores alone; Length 0 takes any length
// above 0.
template <int32_t Length>
inline void storeZeros(float* out, __m256 z, int32_t frames)
{
    if constexpr (Length != 0) {
        static_assert(Length % 32 == 0);
        for (int32_t k = 0; k < Length; k += 32) {
            _mm256_storeu_ps(out + k, z);
            _mm256_storeu_ps(out + k + 8, z);
            _mm256_storeu_ps(out + k + 16, z);
            _mm256_storeu_ps(out + k + 24, z);
        }
    } else if (frames < 32) {
        int32_t k = 0;
        for (; k + 8 <= frames; k += 8)
            _mm256_storeu_ps(out + k, z);
        for (; k < frames; ++k)
            out[k] = 0.0f;
    } else {
        // Whole 32s, then the rest within the last 32 frames, stored over
        // what is done.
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
}

// Calls zero with the length as a constant when it is one of the usual
// block lengths, else with 0.
template <typename Zero>
inline void byLength(int32_t frames, Zero&& zero)
{
    switch (frames) {
    case 32:
        return zero(std::integral_constant<int32_t, 32>());
    case 64:
        return zero(std::integral_constant<int32_t, 64>());
    case 128:
        return zero(std::integral_constant<int32_t, 128>());
    case 256:
        return zero(std::integral_constant<int32_t, 256>());
    case 512:
        return zero(std::integral_constant<int32_t, 512>());
    default:
        return zero(std::integral_constant<int32_t, 0>());
    }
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
    uint32_t positions = chosenPositions(which, flip, count);
    const __m256 z = _mm256_setzero_ps();
    byLength(frames, [&](auto length) {
        for (; positions != 0; positions &= positions - 1)
            if (float* out = buffers[__builtin_ctz(positions)])
                storeZeros<decltype(length)::value>(out, z, frames);
    });
}

void zeroFloatsAvx2(float* samples, int32_t frames)
{
    // Any length's stores write nothing for frames <= 0.
    const __m256 z = _mm256_setzero_ps();
    byLength(frames, [&](auto length) { storeZeros<decltype(length)::value>(samples, z, frames); });
}

}  // namespace zerofloats

#if defined(__clang__)
#pragma clang attribute pop
#endif
