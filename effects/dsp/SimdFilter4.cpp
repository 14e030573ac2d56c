#include "effects/dsp/SimdFilter4.h"

#include <xmmintrin.h>

#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

SimdFilter4::SimdFilter4()
{
    for (int lane = 0; lane < kLanes; ++lane)
        B0[lane] = B1[lane] = A1[lane] = 0.0f;
    reset();
}

void SimdFilter4::reset()
{
    for (int lane = 0; lane < kLanes; ++lane)
        X[lane] = Y[lane] = 0.0f;
}

void SimdFilter4::setSection(int lane, const FirstOrderCoefficients& s)
{
    if (lane < 0 || lane >= kLanes)
        return;
    B0[lane] = s.b0;
    B1[lane] = s.b1;
    A1[lane] = s.a1;
}

void SimdFilter4::processBlock(float* block)
{
    const __m128 b0 = _mm_load_ps(B0);
    const __m128 b1 = _mm_load_ps(B1);
    const __m128 a1 = _mm_load_ps(A1);
    __m128 x = _mm_load_ps(X);
    __m128 y = _mm_load_ps(Y);
    for (int i = 0; i < kBlockSize; ++i) {
        // Lane k takes lane k+1's latest output, lane 3 the new sample.
        const __m128 entered = _mm_move_ss(y, _mm_set_ss(block[i]));
        const __m128 xNew = _mm_shuffle_ps(entered, entered, _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 yNew =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(a1, y), _mm_mul_ps(b1, x)), _mm_mul_ps(b0, xNew));
        x = xNew;
        y = yNew;
        block[i] = _mm_cvtss_f32(yNew);
    }
    _mm_store_ps(X, x);
    _mm_store_ps(Y, y);
    if (!allLanesFinite(x, y))
        reset();
}

}  // namespace dsp
