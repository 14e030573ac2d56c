#include "effects/dsp/SimdBiquadCascade.h"

#include <xmmintrin.h>

#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

SimdBiquadCascade::SimdBiquadCascade()
{
    for (int lane = 0; lane < kLanes; ++lane)
        setLane(lane, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    reset();
}

void SimdBiquadCascade::reset()
{
    for (int lane = 0; lane < kLanes; ++lane)
        X[lane] = X1[lane] = Y[lane] = Y1[lane] = 0.0f;
}

void SimdBiquadCascade::setLane(int lane, float b0, float b1, float b2, float a1, float a2)
{
    if (lane < 0 || lane >= kLanes)
        return;
    TB0[lane] = B0[lane] = b0;
    TB1[lane] = B1[lane] = b1;
    TB2[lane] = B2[lane] = b2;
    TA1[lane] = A1[lane] = a1;
    TA2[lane] = A2[lane] = a2;
}

void SimdBiquadCascade::setTarget(int lane, float b0, float b1, float b2, float a1, float a2)
{
    if (lane < 0 || lane >= kLanes)
        return;
    TB0[lane] = b0;
    TB1[lane] = b1;
    TB2[lane] = b2;
    TA1[lane] = a1;
    TA2[lane] = a2;
    gliding_ = true;
}

void SimdBiquadCascade::setSectionGliding(int lane, const BiquadCoefficients& s)
{
    setTarget(lane, s.b0, s.b1, s.b2, s.a1, s.a2);
}

void SimdBiquadCascade::setSectionFirstOrderGliding(int lane, const FirstOrderCoefficients& s)
{
    setTarget(lane, s.b0, s.b1, 0.0f, s.a1, 0.0f);
}

void SimdBiquadCascade::setSection(int lane, const BiquadCoefficients& s)
{
    setLane(lane, s.b0, s.b1, s.b2, s.a1, s.a2);
}

void SimdBiquadCascade::setSectionFirstOrder(int lane, const FirstOrderCoefficients& s)
{
    setLane(lane, s.b0, s.b1, 0.0f, s.a1, 0.0f);
}

void SimdBiquadCascade::setSectionBypass(int lane)
{
    setLane(lane, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void SimdBiquadCascade::setSectionMute(int lane)
{
    setLane(lane, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void SimdBiquadCascade::setSectionInvert(int lane)
{
    setLane(lane, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void SimdBiquadCascade::processGliding(float* block)
{
    const __m128 share = _mm_set1_ps(1.0f / float(kBlockSize));
    const __m128 db0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(TB0), _mm_load_ps(B0)), share);
    const __m128 db1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(TB1), _mm_load_ps(B1)), share);
    const __m128 db2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(TB2), _mm_load_ps(B2)), share);
    const __m128 da1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(TA1), _mm_load_ps(A1)), share);
    const __m128 da2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(TA2), _mm_load_ps(A2)), share);
    const __m128 s0 = _mm_load_ps(B0), s1 = _mm_load_ps(B1), s2 = _mm_load_ps(B2);
    const __m128 r1 = _mm_load_ps(A1), r2 = _mm_load_ps(A2);
    __m128 x = _mm_load_ps(X);
    __m128 x1 = _mm_load_ps(X1);
    __m128 y = _mm_load_ps(Y);
    __m128 y1 = _mm_load_ps(Y1);
    for (int i = 0; i < kBlockSize; ++i) {
        const __m128 k = _mm_set1_ps(float(i + 1));
        const __m128 b0 = _mm_add_ps(s0, _mm_mul_ps(k, db0));
        const __m128 b1 = _mm_add_ps(s1, _mm_mul_ps(k, db1));
        const __m128 b2 = _mm_add_ps(s2, _mm_mul_ps(k, db2));
        const __m128 a1 = _mm_add_ps(r1, _mm_mul_ps(k, da1));
        const __m128 a2 = _mm_add_ps(r2, _mm_mul_ps(k, da2));
        const __m128 entered = _mm_move_ss(y, _mm_set_ss(block[i]));
        const __m128 xNew = _mm_shuffle_ps(entered, entered, _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 older = _mm_add_ps(_mm_mul_ps(b1, x), _mm_add_ps(_mm_mul_ps(b2, x1), _mm_mul_ps(a2, y1)));
        const __m128 yNew = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a1, y), older), _mm_mul_ps(b0, xNew));
        x1 = x;
        x = xNew;
        y1 = y;
        y = yNew;
        block[i] = _mm_cvtss_f32(yNew);
    }
    _mm_store_ps(X, x);
    _mm_store_ps(X1, x1);
    _mm_store_ps(Y, y);
    _mm_store_ps(Y1, y1);
    for (int lane = 0; lane < kLanes; ++lane) {
        B0[lane] = TB0[lane];
        B1[lane] = TB1[lane];
        B2[lane] = TB2[lane];
        A1[lane] = TA1[lane];
        A2[lane] = TA2[lane];
    }
    gliding_ = false;
    if (!allLanesFinite(x, x1, y, y1))
        reset();
}

void SimdBiquadCascade::processBlock(float* block)
{
    if (gliding_) {
        processGliding(block);
        return;
    }
    const __m128 b0 = _mm_load_ps(B0);
    const __m128 b1 = _mm_load_ps(B1);
    const __m128 b2 = _mm_load_ps(B2);
    const __m128 a1 = _mm_load_ps(A1);
    const __m128 a2 = _mm_load_ps(A2);
    __m128 x = _mm_load_ps(X);
    __m128 x1 = _mm_load_ps(X1);
    __m128 y = _mm_load_ps(Y);
    __m128 y1 = _mm_load_ps(Y1);
    for (int i = 0; i < kBlockSize; ++i) {
        // Lane k takes lane k+1's latest output, lane 3 the new sample:
        // [y0 y1 y2 y3] -> [x y1 y2 y3] -> [y1 y2 y3 x].
        const __m128 entered = _mm_move_ss(y, _mm_set_ss(block[i]));
        const __m128 xNew = _mm_shuffle_ps(entered, entered, _MM_SHUFFLE(0, 3, 2, 1));
        // xNew comes out of the previous output by two shuffles, so its
        // product is added last: the recursion's critical path is then two
        // shuffles, one multiply and one add.
        const __m128 older = _mm_add_ps(_mm_mul_ps(b1, x), _mm_add_ps(_mm_mul_ps(b2, x1), _mm_mul_ps(a2, y1)));
        const __m128 yNew = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a1, y), older), _mm_mul_ps(b0, xNew));
        x1 = x;
        x = xNew;
        y1 = y;
        y = yNew;
        block[i] = _mm_cvtss_f32(yNew);
    }
    _mm_store_ps(X, x);
    _mm_store_ps(X1, x1);
    _mm_store_ps(Y, y);
    _mm_store_ps(Y1, y1);
    if (!allLanesFinite(x, x1, y, y1))
        reset();
}

}  // namespace dsp
