/*
 * Tells whether a buffer is all zeros by combining the bit patterns of its floats with OR and
 * ignoring the sign bit. Thus -0.0 (0x80000000) counts as silent, while the tiniest denormal or a
 * NaN does not. No frames at all count as silence.
 */
#include "sampledata/Silence.h"

#include <cstring>

#include <emmintrin.h>

bool silentSamples(const float* samples, int64_t frames)
{
    // Sixteen at a time, so that a block with signal is told at its start.
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
    int64_t i = 0;
    for (; i + 16 <= frames; i += 16) {
        const float* s = samples + i;
        const __m128i bits = _mm_or_si128(
            _mm_or_si128(_mm_castps_si128(_mm_loadu_ps(s)), _mm_castps_si128(_mm_loadu_ps(s + 4))),
            _mm_or_si128(_mm_castps_si128(_mm_loadu_ps(s + 8)), _mm_castps_si128(_mm_loadu_ps(s + 12))));
        const __m128i zero = _mm_cmpeq_epi32(_mm_and_si128(bits, magnitude), _mm_setzero_si128());
        if (_mm_movemask_epi8(zero) != 0xffff)
            return false;
    }
    uint32_t rest = 0;
    // At most 15 samples are left here, too few for a full vector round.
    for (; i < frames; ++i) {
        uint32_t b;
        std::memcpy(&b, samples + i, sizeof b);
        rest |= b;
    }
    return (rest & 0x7fffffffu) == 0;
}
