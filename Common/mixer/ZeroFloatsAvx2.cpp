// Zeroing with AVX2's 32-byte stores. ZeroFloats.cpp calls it only when the
// processor has AVX2.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "mixer/ZeroFloats.h"

namespace zerofloats {

namespace {

// Calls zero with each chosen buffer.
template <typename Zero>
inline void eachChosen(float* const* buffers, uint32_t which, int flip, int count, Zero zero)
{
    for (; which != 0; which &= which - 1) {
        const int j = __builtin_ctz(which) ^ flip;
        if (float* out = j < count ? buffers[j] : nullptr)
            zero(out);
    }
}

// Every chosen buffer, Frames floats (a multiple of 8) each, in straight
// stores: the usual block sizes cost no loop per buffer.
template <int32_t Frames>
void zeroFixed(float* const* buffers, uint32_t which, int flip, int count)
{
    const __m256 z = _mm256_setzero_ps();
    eachChosen(buffers, which, flip, count, [z](float* out) {
        for (int32_t k = 0; k < Frames; k += 8)
            _mm256_storeu_ps(out + k, z);
    });
}

}  // namespace

void zeroBuffersAvx2(float* const* buffers, uint32_t which, int flip, int count, int32_t frames)
{
    switch (frames) {
    case 32:
        return zeroFixed<32>(buffers, which, flip, count);
    case 64:
        return zeroFixed<64>(buffers, which, flip, count);
    case 128:
        return zeroFixed<128>(buffers, which, flip, count);
    case 256:
        return zeroFixed<256>(buffers, which, flip, count);
    default:
        break;
    }
    if (frames <= 0)
        return;
    const __m256 z = _mm256_setzero_ps();
    eachChosen(buffers, which, flip, count, [z, frames](float* out) {
        if (frames < 32) {
            int32_t k = 0;
            for (; k + 8 <= frames; k += 8)
                _mm256_storeu_ps(out + k, z);
            for (; k < frames; ++k)
                out[k] = 0.0f;
            return;
        }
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
    });
}

}  // namespace zerofloats

#if defined(__clang__)
#pragma clang attribute pop
#endif
