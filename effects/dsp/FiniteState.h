// Recursive state that a NaN or an infinity reached: filters, detectors and
// smoothers clear it at the end of the block that brought it in, so that one
// bad sample costs one block and never the sound from then on.
#pragma once

#include <xmmintrin.h>

#include <cmath>

namespace dsp {

// True when every value is a finite number. One test for all of them: a sum
// with a NaN or an infinity in it is not finite (a sum of finite state that
// overflows counts as bad too, which no working filter reaches).
template <class... T>
inline bool allFinite(T... values)
{
    return std::isfinite((values + ...));
}

// The same for four lanes at a time: true when every lane of every vector is
// finite.
template <class... T>
inline bool allLanesFinite(__m128 first, T... rest)
{
    __m128 sum = first;
    ((sum = _mm_add_ps(sum, rest)), ...);
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps())) == 0xF;
}

}  // namespace dsp
