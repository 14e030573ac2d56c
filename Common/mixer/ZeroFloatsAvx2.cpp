// Zeroing with AVX2's 32-byte stores. ZeroFloats.cpp calls it only when the
// processor has AVX2.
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

}  // namespace

// One loop for every length, kept as 32-byte stores: the compiler would turn
// zeroing loops (most of all of a length it knows) into `rep stos`, whose
// start-up costs more than these stores at block lengths (at block 256 with
// 30 idle outputs, 15 % of the whole instrument's time).
void zeroBuffersAvx2(float* const* buffers, uint32_t which, int flip, int count, int32_t frames)
{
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
