// The passes of the real FFT written once over a vector of interleaved complex
// values (re, im, re, im, …): two per vector with SSE2, four with AVX2. The
// translation unit that includes this header chooses the vector (RealFft.cpp
// SSE2, RealFftAvx2.cpp AVX2 behind a run-time check) and gets its own copy:
// everything here has internal linkage, so no instruction of one set leaks
// into the other's code.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace dsp {

// The passes one instruction set provides; RealFft.cpp picks a table.
struct FftKernels
{
    void (*firstStage)(int32_t n, float* a, const float* w);
    void (*middleStage)(int32_t n, int32_t l, float* a, const float* w);
    void (*lastPassForward)(int32_t n, int32_t l, float* a);
    void (*lastPassInverse)(int32_t n, int32_t l, float* a, float factor);
    void (*postProcess)(int32_t n, float* a, int32_t nc, const float* c);
    void (*preProcess)(int32_t n, float* a, int32_t nc, const float* c);
};

namespace {

// Ops provides: V, kComplex (complex values per vector), kGroups (groups of
// four complex values the first stage takes at once), load, store, add, sub,
// mul, set1, swap (re <-> im in every complex), timesI (every complex times
// i), timesIOdd (every second complex times i), conj, reverse (the complex
// values in reverse order), cmul (v · w for one complex w broadcast), cmulV
// (v · per-lane twiddles, real and imaginary parts each duplicated over their
// complex's two floats), broadcast (one float of a table in every lane),
// prepareImag / cmulPrepared (cmulV with the imaginary parts prepared once
// for many products), cmulT (v · per-lane twiddles given interleaved), spread
// (kComplex floats of a table, each duplicated), spreadReversed (the same in
// reverse order), spreadValues (as spread, from values just computed: built
// in registers, as a vector load of fresh scalar stores would stall),
// lowPairs / highPairs (the first / second complex of each 128-bit half of a
// and b, interleaved), fromHalves (kGroups 2 only: a vector of two 128-bit
// halves), loadGroups / storeGroups (kGroups groups of four complex values at
// a stride of eight floats, split into their first and second halves).

template <class Ops>
struct FftPasses
{
    using V = typename Ops::V;
    static constexpr int32_t kFloats = 2 * Ops::kComplex;

    // One radix-4 butterfly of every complex in the four vectors:
    // outputs x0 + x2, x1 + i·x3, x0 − x2, x1 − i·x3 (x0 = a + b, x1 = a − b,
    // x2 = c + d, x3 = c − d).
    static inline void butterfly(V a, V b, V c, V d, V& sum, V& plusI, V& difference, V& minusI)
    {
        const V x0 = Ops::add(a, b);
        const V x1 = Ops::sub(a, b);
        const V x2 = Ops::add(c, d);
        const V x3 = Ops::timesI(Ops::sub(c, d));
        sum = Ops::add(x0, x2);
        difference = Ops::sub(x0, x2);
        plusI = Ops::add(x1, x3);
        minusI = Ops::sub(x1, x3);
    }

    // One group of four complex values c0..c3 at p (kGroups of them at a
    // stride of eight floats): the radix-4 butterfly, then the outputs times
    // their twiddles, given interleaved as (1, w1) in t1 and (w2, w3) in t2.
    static inline void group(float* p, V t1, V t2)
    {
        V lo, hi;  // (c0, c1), (c2, c3)
        Ops::loadGroups(p, lo, hi);
        const V first = Ops::lowPairs(lo, hi);                              // c0, c2
        const V second = Ops::highPairs(lo, hi);                            // c1, c3
        const V sums = Ops::add(first, second);                             // x0, x2
        const V differences = Ops::sub(first, second);                      // x1, x3
        const V left = Ops::lowPairs(sums, differences);                    // x0, x1
        const V right = Ops::timesIOdd(Ops::highPairs(sums, differences));  // x2, i·x3
        Ops::storeGroups(p, Ops::cmulT(Ops::add(left, right), t1), Ops::cmulT(Ops::sub(left, right), t2));
    }

    // The first radix-4 stage over groups of four complex values (n > 8).
    // Each 16 floats hold two groups: the first with the twiddles w1, w2, w3
    // of its position, the second with the next w1, i·w2 and its own w3
    // (w3 = conj(w1) + 2·s·i·w1, s the imaginary part of w2 for the first
    // group and the real part for the second). The twiddles are built four
    // floats at a time for both instruction sets.
    static void firstStage(int32_t n, float* a, const float* w)
    {
        const __m128 ones = _mm_setr_ps(1.0f, 0.0f, 1.0f, 0.0f);
        const __m128 signOfThirdFloat = _mm_setr_ps(0.0f, 0.0f, -0.0f, 0.0f);
        const __m128 signsOfReals = _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f);
        const __m128 signsOfImaginaries = _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
        const __m128 two = _mm_set1_ps(2.0f);
        int32_t k1 = 0;
        for (int32_t j = 0; j < n; j += 16) {
            const __m128 w1 = _mm_loadu_ps(w + 2 * k1);  // w1 of both groups
            __m128 w2 = _mm_setr_ps(w[k1], w[k1 + 1], 0.0f, 0.0f);
            const __m128 s = _mm_shuffle_ps(w2, w2, _MM_SHUFFLE(0, 0, 1, 1));
            w2 = _mm_xor_ps(_mm_shuffle_ps(w2, w2, _MM_SHUFFLE(0, 1, 1, 0)), signOfThirdFloat);  // w2, i·w2
            const __m128 iw1 = _mm_xor_ps(_mm_shuffle_ps(w1, w1, _MM_SHUFFLE(2, 3, 0, 1)), signsOfReals);
            const __m128 w3 = _mm_add_ps(_mm_xor_ps(w1, signsOfImaginaries), _mm_mul_ps(_mm_mul_ps(two, s), iw1));
            const __m128 t1First = _mm_movelh_ps(ones, w1);
            const __m128 t1Second = _mm_movehl_ps(w1, ones);
            const __m128 t2First = _mm_movelh_ps(w2, w3);
            const __m128 t2Second = _mm_movehl_ps(w3, w2);
            if constexpr (Ops::kGroups == 2) {
                group(a + j, Ops::fromHalves(t1First, t1Second), Ops::fromHalves(t2First, t2Second));
            } else {
                group(a + j, t1First, t2First);
                group(a + j + 8, t1Second, t2Second);
            }
            k1 += 2;
        }
    }

    static void middleStage(int32_t n, int32_t l, float* a, const float* w)
    {
        const int32_t m = l << 2;
        for (int32_t j = 0; j < l; j += kFloats) {
            V s, p, d, q;
            butterfly(Ops::load(a + j), Ops::load(a + j + l), Ops::load(a + j + 2 * l), Ops::load(a + j + 3 * l), s, p,
                      d, q);
            Ops::store(a + j, s);
            Ops::store(a + j + l, p);
            Ops::store(a + j + 2 * l, d);
            Ops::store(a + j + 3 * l, q);
        }
        // cos(π/4)·(1 + i), i and cos(π/4)·(−1 + i).
        const float r = w[2];
        for (int32_t j = m; j < l + m; j += kFloats) {
            V s, p, d, q;
            butterfly(Ops::load(a + j), Ops::load(a + j + l), Ops::load(a + j + 2 * l), Ops::load(a + j + 3 * l), s, p,
                      d, q);
            Ops::store(a + j, s);
            Ops::store(a + j + l, Ops::cmul(p, r, r));
            Ops::store(a + j + 2 * l, Ops::timesI(d));
            Ops::store(a + j + 3 * l, Ops::cmul(q, -r, r));
        }
        // The twiddles are broadcast from the table and combined as vectors
        // (w3 as in the first stage).
        int32_t k1 = 0;
        const int32_t m2 = 2 * m;
        const V zero = Ops::set1(0.0f);
        for (int32_t k = m2; k < n; k += m2) {
            k1 += 2;
            const int32_t k2 = 2 * k1;
            const V wk2r = Ops::broadcast(w + k1);
            const V wk2i = Ops::broadcast(w + k1 + 1);
            twiddledSpan(a, k, l, Ops::broadcast(w + k2), Ops::broadcast(w + k2 + 1), wk2r, wk2i);
            twiddledSpan(a, k + m, l, Ops::broadcast(w + k2 + 2), Ops::broadcast(w + k2 + 3), Ops::sub(zero, wk2i),
                         wk2r);
        }
    }

    // One span of l floats from a + from through radix-4 butterflies, its
    // outputs turned by w1, w2 and w3 = (w1r − 2·w2i·w1i, 2·w2i·w1r − w1i)
    // (the second span of a group is given the next w1 and i·w2).
    static void twiddledSpan(float* a, int32_t from, int32_t l, V wk1r, V wk1i, V wk2r, V wk2i)
    {
        const V twice = Ops::add(wk2i, wk2i);
        const V wk3r = Ops::sub(wk1r, Ops::mul(twice, wk1i));
        const V wk3i = Ops::sub(Ops::mul(twice, wk1r), wk1i);
        const V i1 = Ops::prepareImag(wk1i);
        const V i2 = Ops::prepareImag(wk2i);
        const V i3 = Ops::prepareImag(wk3i);
        for (int32_t j = from; j < l + from; j += kFloats) {
            V s, p, d, q;
            butterfly(Ops::load(a + j), Ops::load(a + j + l), Ops::load(a + j + 2 * l), Ops::load(a + j + 3 * l), s, p,
                      d, q);
            Ops::store(a + j, s);
            Ops::store(a + j + l, Ops::cmulPrepared(p, wk1r, i1));
            Ops::store(a + j + 2 * l, Ops::cmulPrepared(d, wk2r, i2));
            Ops::store(a + j + 3 * l, Ops::cmulPrepared(q, wk3r, i3));
        }
    }

    static void lastPassForward(int32_t n, int32_t l, float* a)
    {
        if ((l << 2) == n) {
            for (int32_t j = 0; j < l; j += kFloats) {
                V s, p, d, q;
                butterfly(Ops::load(a + j), Ops::load(a + j + l), Ops::load(a + j + 2 * l), Ops::load(a + j + 3 * l), s,
                          p, d, q);
                Ops::store(a + j, s);
                Ops::store(a + j + l, p);
                Ops::store(a + j + 2 * l, d);
                Ops::store(a + j + 3 * l, q);
            }
            return;
        }
        for (int32_t j = 0; j < l; j += kFloats) {
            const V x = Ops::load(a + j);
            const V y = Ops::load(a + j + l);
            Ops::store(a + j, Ops::add(x, y));
            Ops::store(a + j + l, Ops::sub(x, y));
        }
    }

    // The forward pass with conjugated results, times factor (the inverse
    // transform's scale folded into its last pass; 1 leaves them unscaled).
    static void lastPassInverse(int32_t n, int32_t l, float* a, float factor)
    {
        const V f = Ops::conj(Ops::set1(factor));  // factor, −factor, …
        if ((l << 2) == n) {
            for (int32_t j = 0; j < l; j += kFloats) {
                V s, p, d, q;
                butterfly(Ops::load(a + j), Ops::load(a + j + l), Ops::load(a + j + 2 * l), Ops::load(a + j + 3 * l), s,
                          p, d, q);
                Ops::store(a + j, Ops::mul(s, f));
                Ops::store(a + j + l, Ops::mul(p, f));
                Ops::store(a + j + 2 * l, Ops::mul(d, f));
                Ops::store(a + j + 3 * l, Ops::mul(q, f));
            }
            return;
        }
        for (int32_t j = 0; j < l; j += kFloats) {
            const V x = Ops::load(a + j);
            const V y = Ops::load(a + j + l);
            Ops::store(a + j, Ops::mul(Ops::add(x, y), f));
            Ops::store(a + j + l, Ops::mul(Ops::sub(x, y), f));
        }
    }

    // The post-processing twiddles (1/2 − c[nc − kk], c[kk]) of the next
    // kComplex bins after kk: loaded whole when the table has exactly the
    // size's cosines (step 1), else gathered.
    static inline void twiddles(int32_t nc, int32_t ks, int32_t kk, const float* c, float* wr, float* wi, V& wrV,
                                V& wiV)
    {
        if (ks == 1) {
            wrV = Ops::sub(Ops::set1(0.5f), Ops::spreadReversed(c + nc - kk - Ops::kComplex));
            wiV = Ops::spread(c + kk + 1);
            return;
        }
        for (int32_t v = 0; v < Ops::kComplex; ++v) {
            kk += ks;
            wr[v] = 0.5f - c[nc - kk];
            wi[v] = c[kk];
        }
        wrV = Ops::spreadValues(wr);
        wiV = Ops::spreadValues(wi);
    }

    // Bins j and n − j of the complex transform of n/2 pairs become the real
    // transform's (forward): y = W·(a[j] − conj(a[k])), a[j] −= y,
    // a[k] += conj(y), with W = (1/2 − c[nc − kk], c[kk]). The inverse turns
    // them back and conjugates: y = conj(W)·(a[j] − conj(a[k])),
    // a[j] = conj(a[j] − y), a[k] = conj(a[k]) + y.
    template <bool kInverse>
    static void turnPairs(int32_t n, float* a, int32_t nc, const float* c)
    {
        const int32_t m = n >> 1;
        const int32_t ks = 2 * nc / m;
        int32_t j = 2;
        int32_t kk = 0;
        alignas(32) float wr[Ops::kComplex];
        alignas(32) float wi[Ops::kComplex];
        for (; j + kFloats <= m; j += kFloats) {
            V wrV, wiV;
            twiddles(nc, ks, kk, c, wr, wi, wrV, wiV);
            if constexpr (kInverse)
                wiV = Ops::sub(Ops::set1(0.0f), wiV);
            kk += ks * Ops::kComplex;
            const int32_t k = n - j - kFloats + 2;  // the lowest of the mirrored pairs
            const V x = Ops::load(a + j);
            const V mirrored = Ops::reverse(Ops::load(a + k));
            const V y = Ops::cmulV(Ops::sub(x, Ops::conj(mirrored)), wrV, wiV);
            if constexpr (kInverse) {
                Ops::store(a + j, Ops::conj(Ops::sub(x, y)));
                Ops::store(a + k, Ops::reverse(Ops::add(Ops::conj(mirrored), y)));
            } else {
                Ops::store(a + j, Ops::sub(x, y));
                Ops::store(a + k, Ops::reverse(Ops::add(mirrored, Ops::conj(y))));
            }
        }
        for (; j < m; j += 2) {
            const int32_t k = n - j;
            kk += ks;
            const float wkr = 0.5f - c[nc - kk];
            const float wki = kInverse ? -c[kk] : c[kk];
            const float xr = a[j] - a[k];
            const float xi = a[j + 1] + a[k + 1];
            const float yr = wkr * xr - wki * xi;
            const float yi = wkr * xi + wki * xr;
            a[j] -= yr;
            a[k] += yr;
            if constexpr (kInverse) {
                a[j + 1] = yi - a[j + 1];
                a[k + 1] = yi - a[k + 1];
            } else {
                a[j + 1] -= yi;
                a[k + 1] -= yi;
            }
        }
    }

    static void postProcess(int32_t n, float* a, int32_t nc, const float* c) { turnPairs<false>(n, a, nc, c); }

    // The inverse of postProcess; the spectrum comes out conjugated, DC and
    // the middle bin included.
    static void preProcess(int32_t n, float* a, int32_t nc, const float* c)
    {
        a[1] = -a[1];
        turnPairs<true>(n, a, nc, c);
        a[(n >> 1) + 1] = -a[(n >> 1) + 1];
    }
};

}  // namespace

}  // namespace dsp
