// The real FFT's passes with AVX2 and FMA: four complex values per vector.
// RealFft.cpp calls them only when the processor has both.
#include <immintrin.h>

// clang takes the target per function; g++ for the rest of the file.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

#include "effects/dsp/RealFftKernels.h"

namespace dsp {

namespace {

// Four complex values per vector, in two 128-bit halves. Many AVX shuffles work within a half, so
// moves between halves need the permute2f128 steps below.
struct AvxOps
{
    using V = __m256;
    static constexpr int32_t kComplex = 4;
    static constexpr int32_t kGroups = 2;

    static V load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V set1(float x) { return _mm256_set1_ps(x); }
    static V swap(V v) { return _mm256_permute_ps(v, 0xB1); }
    static V timesI(V v)
    {
        return _mm256_xor_ps(swap(v), _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f));
    }
    static V conj(V v) { return _mm256_xor_ps(v, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f)); }
    // Exchanges the halves, then the two complex values inside each: (z0, z1, z2, z3) becomes (z3,
    // z2, z1, z0).
    static V reverse(V v) { return _mm256_permute_ps(_mm256_permute2f128_ps(v, v, 1), 0x4E); }
    static V cmul(V v, float wr, float wi)
    {
        // fmaddsub subtracts in the even lanes and adds in the odd ones, which gives re·wr − im·wi
        // and im·wr + re·wi without flipping signs. The first product isn't rounded on its own, so
        // results may differ from SSE2 in the last bits.
        return _mm256_fmaddsub_ps(v, _mm256_set1_ps(wr), _mm256_mul_ps(swap(v), _mm256_set1_ps(wi)));
    }
    static V cmulV(V v, V wr, V wi) { return _mm256_fmaddsub_ps(v, wr, _mm256_mul_ps(swap(v), wi)); }
    static V broadcast(const float* p) { return _mm256_broadcast_ss(p); }
    // fmaddsub supplies the alternating signs itself, so the imaginary parts pass through
    // unchanged and cmulPrepared is plain cmulV.
    static V prepareImag(V wi) { return wi; }
    static V cmulPrepared(V v, V wr, V wi) { return cmulV(v, wr, wi); }
    static V spread(const float* p)
    {
        const __m128 x = _mm_loadu_ps(p);
        return _mm256_set_m128(_mm_unpackhi_ps(x, x), _mm_unpacklo_ps(x, x));
    }
    static V spreadValues(const float* v) { return _mm256_setr_ps(v[0], v[0], v[1], v[1], v[2], v[2], v[3], v[3]); }
    static V spreadReversed(const float* p)
    {
        __m128 x = _mm_loadu_ps(p);
        // Reverses the four floats first, so that the unpacking yields (p3, p3, p2, p2, p1, p1,
        // p0, p0).
        x = _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 1, 2, 3));
        return _mm256_set_m128(_mm_unpackhi_ps(x, x), _mm_unpacklo_ps(x, x));
    }
    static V timesIOdd(V v)
    {
        return _mm256_xor_ps(_mm256_permute_ps(v, _MM_SHUFFLE(2, 3, 1, 0)),
                             _mm256_setr_ps(0.0f, 0.0f, -0.0f, 0.0f, 0.0f, 0.0f, -0.0f, 0.0f));
    }
    static V cmulT(V v, V t)
    {
        return _mm256_fmaddsub_ps(v, _mm256_moveldup_ps(t), _mm256_mul_ps(swap(v), _mm256_movehdup_ps(t)));
    }
    static V fromHalves(__m128 low, __m128 high) { return _mm256_set_m128(high, low); }
    // Works inside each half: (a0, b0, a2, b2), counted in complex values. With a group in each
    // half, as loadGroups arranges them, both groups are treated alike.
    static V lowPairs(V a, V b)
    {
        return _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(a), _mm256_castps_pd(b)));
    }
    static V highPairs(V a, V b)
    {
        return _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(a), _mm256_castps_pd(b)));
    }
    static void loadGroups(const float* p, V& lo, V& hi)
    {
        const V first = load(p);
        const V second = load(p + 8);
        // Memory holds c0..c3 of one group, then of the next. lo gets c0, c1 of both and hi gets
        // c2, c3 of both, one group per half.
        lo = _mm256_permute2f128_ps(first, second, 0x20);
        hi = _mm256_permute2f128_ps(first, second, 0x31);
    }
    static void storeGroups(float* p, V lo, V hi)
    {
        // The same two selections restore the memory order, because regrouping the halves this way
        // is its own inverse.
        store(p, _mm256_permute2f128_ps(lo, hi, 0x20));
        store(p + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
};

using Avx = FftPasses<AvxOps>;

__m256 interleave(__m256 a, __m256 b, bool high)
{
    const __m256d x = _mm256_castps_pd(a);
    const __m256d y = _mm256_castps_pd(b);
    return _mm256_castpd_ps(high ? _mm256_unpackhi_pd(x, y) : _mm256_unpacklo_pd(x, y));
}

// The first stage four groups at a time (32 floats, n ≥ 32): the groups are
// transposed so that each vector holds one position of all four, the
// butterfly is the middle stages' one, and every lane takes its group's
// twiddles: w1 of the four groups are eight consecutive floats of the table,
// w2 of the two blocks of 16 are (w2, i·w2) each, w3 = conj(w1) + 2·s·i·w1
// with s the imaginary part of each lane's w2.
void firstStageFourGroups(int32_t n, float* a, const float* w)
{
    // n = 16 has two groups, too few for a block of four; from 32 on, a power of two divides
    // evenly into blocks.
    if (n < 32) {
        Avx::firstStage(n, a, w);
        return;
    }
    const __m256 two = _mm256_set1_ps(2.0f);
    int32_t k1 = 0;
    for (int32_t j = 0; j < n; j += 32) {
        // With z0..z15 in the block, t0 = (z0, z4, z2, z6) and t2 = (z8, z12, z10, z14). Joining
        // their low halves gives (z0, z4, z8, z12), the first value of all four groups; the high
        // halves give the third.
        const __m256 t0 = interleave(AvxOps::load(a + j), AvxOps::load(a + j + 8), false);
        const __m256 t1 = interleave(AvxOps::load(a + j), AvxOps::load(a + j + 8), true);
        const __m256 t2 = interleave(AvxOps::load(a + j + 16), AvxOps::load(a + j + 24), false);
        const __m256 t3 = interleave(AvxOps::load(a + j + 16), AvxOps::load(a + j + 24), true);
        __m256 s, p, d, q;
        Avx::butterfly(_mm256_permute2f128_ps(t0, t2, 0x20), _mm256_permute2f128_ps(t1, t3, 0x20),
                       _mm256_permute2f128_ps(t0, t2, 0x31), _mm256_permute2f128_ps(t1, t3, 0x31), s, p, d, q);

        // The last block has k1 = n/8 − 4, so this load ends at float n/4, exactly the end of the
        // twiddles for size n.
        const __m256 w1 = _mm256_loadu_ps(w + 2 * k1);
        const __m256d pairs = _mm256_castpd128_pd256(_mm_castps_pd(_mm_loadu_ps(w + k1)));
        // The upper half of pairs is undefined after the cast, but the permutation reads the two
        // lower complex values alone and gives (u, u, v, v), which timesIOdd makes (u, i·u, v,
        // i·v).
        const __m256 w2 = AvxOps::timesIOdd(_mm256_castpd_ps(_mm256_permute4x64_pd(pairs, _MM_SHUFFLE(1, 1, 0, 0))));
        const __m256 twiceS = _mm256_mul_ps(two, _mm256_movehdup_ps(w2));
        // In the second lane of the first block w1 = (0.707, 0.707) and w2 = i, so s = 1 and w3 =
        // (0.707, −0.707) + 2·(−0.707, 0.707) = (−0.707, 0.707), the cube of w1.
        const __m256 w3 = _mm256_fmadd_ps(twiceS, AvxOps::timesI(w1), AvxOps::conj(w1));
        p = AvxOps::cmulT(p, w1);
        d = AvxOps::cmulT(d, w2);
        q = AvxOps::cmulT(q, w3);

        // Transposes back, so that the later stages find the sum, p, d and q of one group side by
        // side: u0 and u2 carry groups 0 and 2, u1 and u3 groups 1 and 3.
        const __m256 u0 = interleave(s, p, false);
        const __m256 u1 = interleave(s, p, true);
        const __m256 u2 = interleave(d, q, false);
        const __m256 u3 = interleave(d, q, true);
        AvxOps::store(a + j, _mm256_permute2f128_ps(u0, u2, 0x20));
        AvxOps::store(a + j + 8, _mm256_permute2f128_ps(u1, u3, 0x20));
        AvxOps::store(a + j + 16, _mm256_permute2f128_ps(u0, u2, 0x31));
        AvxOps::store(a + j + 24, _mm256_permute2f128_ps(u1, u3, 0x31));
        k1 += 4;
    }
}

}  // namespace

FftKernels avx2FftKernels()
{
    // The order follows the members of FftKernels. The first stage alone is special to this set;
    // the others are the shared passes built over AvxOps.
    return {&firstStageFourGroups, &Avx::middleStage, &Avx::lastPassForward,
            &Avx::lastPassInverse, &Avx::postProcess, &Avx::preProcess};
}

}  // namespace dsp

#if defined(__clang__)
#pragma clang attribute pop
#endif
