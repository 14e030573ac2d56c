/*
 * Computes in-place real FFTs of power-of-two size by treating n floats as n/2 complex values: bit
 * reversal, radix-4 stages, a closing radix-4 or radix-2 pass, and a step that turns the complex
 * spectrum into the packed real one. The inverse undoes that last step first, then runs the same
 * stages. transform does it in one call and realFftStep in slices; both take their vector passes
 * from one process-wide table, picked on first use. Twiddles and cosines live in the caller's
 * arrays, with their sizes in ip[0] and ip[1]. FftWorkArea builds them once and adds a list of
 * exchanges for shorter sizes.
 */
#include "effects/dsp/RealFft.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "effects/dsp/AlignedAlloc.h"
#include "foundation/CpuFeatures.h"
#include "foundation/Log.h"
#include "effects/dsp/RealFftKernels.h"

namespace dsp {

// The AVX2 passes (RealFftAvx2.cpp), for processors that have AVX2 and FMA.
FftKernels avx2FftKernels();

namespace {

// Two complex values per vector. A twiddle product is v·wr plus the swapped v times wi with its
// even lanes negated, which gives (re·wr − im·wi, im·wr + re·wi). SSE2 has no alternating add and
// subtract, so signs are flipped by xor with −0.0f, which touches the sign bit alone.
struct SseOps
{
    using V = __m128;
    static constexpr int32_t kComplex = 2;
    static constexpr int32_t kGroups = 1;

    static V load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V set1(float x) { return _mm_set1_ps(x); }
    static V swap(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }
    static V timesI(V v) { return _mm_xor_ps(swap(v), _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f)); }
    static V conj(V v) { return _mm_xor_ps(v, _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f)); }
    static V reverse(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)); }
    static V cmul(V v, float wr, float wi)
    {
        return _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(wr)), _mm_mul_ps(swap(v), _mm_setr_ps(-wi, wi, -wi, wi)));
    }
    static V cmulV(V v, V wr, V wi)
    {
        return _mm_add_ps(_mm_mul_ps(v, wr),
                          _mm_mul_ps(swap(v), _mm_xor_ps(wi, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f))));
    }
    static V loadPair(const float* p)  // two floats at any alignment
    {
        // Going through a double reads exactly eight bytes, so a spread at the end of a table
        // stays inside it; the upper two floats become zero.
        double pair;
        std::memcpy(&pair, p, sizeof pair);
        return _mm_castpd_ps(_mm_set_sd(pair));
    }
    static V broadcast(const float* p) { return _mm_load1_ps(p); }
    // cmulPrepared needs its wi from here: with the signs unflipped the real part would come out
    // as re·wr + im·wi.
    static V prepareImag(V wi) { return _mm_xor_ps(wi, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f)); }
    static V cmulPrepared(V v, V wr, V wi) { return _mm_add_ps(_mm_mul_ps(v, wr), _mm_mul_ps(swap(v), wi)); }
    static V spread(const float* p)
    {
        const V x = loadPair(p);
        return _mm_unpacklo_ps(x, x);
    }
    static V spreadValues(const float* v) { return _mm_setr_ps(v[0], v[0], v[1], v[1]); }
    // Table floats (p0, p1) become (p1, p1, p0, p0), for the cosines that are read downwards from
    // c[nc − kk] while the bins go up.
    static V spreadReversed(const float* p)
    {
        const V x = loadPair(p);
        return _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 0, 1, 1));
    }
    // (z0, z1) becomes (z0, i·z1): the real and imaginary parts of z1 change places and the new
    // real part is negated.
    static V timesIOdd(V v)
    {
        return _mm_xor_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 1, 0)), _mm_setr_ps(0.0f, 0.0f, -0.0f, 0.0f));
    }
    static V cmulT(V v, V t)
    {
        const V re = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 0, 0));
        const V im = _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 3, 1, 1));
        return _mm_add_ps(_mm_mul_ps(v, re),
                          _mm_mul_ps(swap(v), _mm_xor_ps(im, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f))));
    }
    static V lowPairs(V a, V b) { return _mm_movelh_ps(a, b); }
    // movehl puts the high half of its second operand into the low half of the result, hence b
    // before a.
    static V highPairs(V a, V b) { return _mm_movehl_ps(b, a); }
    static void loadGroups(const float* p, V& lo, V& hi)
    {
        lo = load(p);
        hi = load(p + 4);
    }
    static void storeGroups(float* p, V lo, V hi)
    {
        store(p, lo);
        store(p + 4, hi);
    }
};

using Sse = FftPasses<SseOps>;

// Filled by position, so the order must follow the members of FftKernels. The address of this
// table also serves as the mark of the SSE2 choice in fftInstructionSet.
const FftKernels kSse2Kernels{&Sse::firstStage,      &Sse::middleStage, &Sse::lastPassForward,
                              &Sse::lastPassInverse, &Sse::postProcess, &Sse::preProcess};

// The AVX2 passes also use fused multiply-adds.
bool hasAvx2()
{
    return cpuHasAvx2() && cpuHasFma();
}

// Call this after hasAvx2 has answered true: even the function that fills the table is compiled
// for AVX2. The static gives the table one address for the life of the program, which
// chosenKernels can hold without owning it.
const FftKernels& avx2Kernels()
{
    static const FftKernels table = avx2FftKernels();
    return table;
}

std::atomic<const FftKernels*> chosenKernels{nullptr};

// The passes in use: the best the processor has unless useFftInstructionSet
// chose others. The first call decides (FftWorkArea makes it, off the audio
// thread).
const FftKernels& kernels()
{
    const FftKernels* k = chosenKernels.load(std::memory_order_acquire);
    if (k != nullptr)
        return *k;
    const FftKernels* best = hasAvx2() ? &avx2Kernels() : &kSse2Kernels;
    // Several threads may get here at once. The exchange succeeds only while the pointer is still
    // null, so a choice made in between by useFftInstructionSet or another thread stands, and the
    // reload below returns that one.
    chosenKernels.compare_exchange_strong(k, best, std::memory_order_acq_rel);
    return *chosenKernels.load(std::memory_order_acquire);
}

constexpr float kQuarterPi = 0.7853982f;  // π/4 as a float: the tables' angle unit

// Bit-reversal permutation of n floats (n/2 complex values); ip[0..] receives
// the offsets.
void bitReverse(int32_t n, int32_t* ip, float* a)
{
    // Builds m offsets by doubling: each round halves l and appends the earlier offsets plus l.
    // For n = 16 one round gives l = 8 and the offsets 0, 8, with m = 2.
    ip[0] = 0;
    int32_t l = n;
    int32_t m = 1;
    while ((m << 3) < l) {
        l >>= 1;
        for (int32_t j = 0; j < m; ++j)
            ip[m + j] = ip[j] + l;
        m <<= 1;
    }
    const int32_t m2 = 2 * m;
    // Complex values move whole, as 64-bit words; each iteration loads all
    // its values before it stores any, so that the loads need not wait for
    // the stores before them (the offsets are distinct).
    auto get = [a](int32_t i) {
        uint64_t v;
        std::memcpy(&v, a + i, sizeof v);
        return v;
    };
    auto put = [a](int32_t i, uint64_t v) { std::memcpy(a + i, &v, sizeof v); };
    // Equality holds when n/2 is a power of four (n = 8, 32, 128), and four exchanges per (j, k)
    // are then needed; otherwise (n = 16, 64) two are enough. For n = 16 the other branch
    // exchanges floats 8 and 2, then 12 and 6, which are complex values 4 and 1, 6 and 3.
    if ((m << 3) == l) {
        for (int32_t k = 0; k < m; ++k) {
            for (int32_t j = 0; j < k; ++j) {
                const int32_t j1 = 2 * j + ip[k];
                const int32_t k1 = 2 * k + ip[j];
                const uint64_t x0 = get(j1), y0 = get(k1);
                const uint64_t x1 = get(j1 + m2), y1 = get(k1 + 2 * m2);
                const uint64_t x2 = get(j1 + 2 * m2), y2 = get(k1 + m2);
                const uint64_t x3 = get(j1 + 3 * m2), y3 = get(k1 + 3 * m2);
                put(j1, y0);
                put(k1, x0);
                put(j1 + m2, y1);
                put(k1 + 2 * m2, x1);
                put(j1 + 2 * m2, y2);
                put(k1 + m2, x2);
                put(j1 + 3 * m2, y3);
                put(k1 + 3 * m2, x3);
            }
            // The one exchange left on the diagonal j = k. For n = 8 it is the whole permutation:
            // m2 = 2, so floats 2 and 4 change places, complex values 1 and 2.
            const int32_t j1 = 2 * k + m2 + ip[k];
            const uint64_t x = get(j1), y = get(j1 + m2);
            put(j1, y);
            put(j1 + m2, x);
        }
    } else {
        for (int32_t k = 1; k < m; ++k) {
            for (int32_t j = 0; j < k; ++j) {
                const int32_t j1 = 2 * j + ip[k];
                const int32_t k1 = 2 * k + ip[j];
                const uint64_t x0 = get(j1), y0 = get(k1);
                const uint64_t x1 = get(j1 + m2), y1 = get(k1 + m2);
                put(j1, y0);
                put(k1, x0);
                put(j1 + m2, y1);
                put(k1 + m2, x1);
            }
        }
    }
}

// The same permutation from a list of float offsets in pairs (what
// bitReverse exchanges, found once): four exchanges at a time, every value
// loaded before any is stored.
void exchangePairs(float* a, const int32_t* pairs, int32_t count)
{
    auto get = [a](int32_t i) {
        uint64_t v;
        std::memcpy(&v, a + i, sizeof v);
        return v;
    };
    auto put = [a](int32_t i, uint64_t v) { std::memcpy(a + i, &v, sizeof v); };
    int32_t p = 0;
    // Loading four exchanges before storing is correct because no offset occurs in two pairs; a
    // list with a repeated offset would lose values here.
    for (; p + 4 <= count; p += 4, pairs += 8) {
        const uint64_t x0 = get(pairs[0]), y0 = get(pairs[1]), x1 = get(pairs[2]), y1 = get(pairs[3]);
        const uint64_t x2 = get(pairs[4]), y2 = get(pairs[5]), x3 = get(pairs[6]), y3 = get(pairs[7]);
        put(pairs[0], y0);
        put(pairs[1], x0);
        put(pairs[2], y1);
        put(pairs[3], x1);
        put(pairs[4], y2);
        put(pairs[5], x2);
        put(pairs[6], y3);
        put(pairs[7], x3);
    }
    for (; p < count; ++p, pairs += 2) {
        const uint64_t x = get(pairs[0]), y = get(pairs[1]);
        put(pairs[0], y);
        put(pairs[1], x);
    }
}

// The bit reversal of n floats: from the list where the work area has one.
void reverseBits(int32_t n, int32_t* ip, float* a, const int32_t* pairs, int32_t pairCount)
{
    // A null list means that the size is above kPairListLargest, that its allocation failed, or
    // that the caller came through realFft. bitReverse then also rewrites the offsets in ip.
    if (pairs != nullptr)
        exchangePairs(a, pairs, pairCount);
    else
        bitReverse(n, ip, a);
}

// Complex twiddles for a table of nw floats, bit-reversed in place.
void makeTwiddles(int32_t nw, int32_t* ip, float* w)
{
    ip[0] = nw;
    // The cosines start right behind the nw twiddle floats, so a larger twiddle table overwrites
    // them. Setting their size back to 1 makes transform build them again at the new place.
    ip[1] = 1;
    if (nw <= 2)
        return;
    const int32_t nwh = nw >> 1;
    const float delta = kQuarterPi / static_cast<float>(nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    // The angle at float index nwh is π/4, where cosine and sine are equal, so one value fills
    // both parts.
    w[nwh] = std::cos(delta * static_cast<float>(nwh));
    w[nwh + 1] = w[nwh];
    if (nwh <= 2)
        return;
    // One octant is computed and mirrored: (cos, sin) at j gives (sin, cos) at nw − j, the angle
    // π/2 − delta·j. With nw = 8, j = 2 stands for π/8, so w[2], w[3] = 0.924, 0.383 and w[6],
    // w[7] = 0.383, 0.924.
    for (int32_t j = 2; j < nwh; j += 2) {
        const float x = std::cos(delta * static_cast<float>(j));
        const float y = std::sin(delta * static_cast<float>(j));
        w[j] = x;
        w[j + 1] = y;
        w[nw - j] = y;
        w[nw - j + 1] = x;
    }
    // The stages read the twiddles in bit-reversed order. For nw = 8 this moves cos(π/4) from w[4]
    // to w[2], where middleStage expects it. The offsets written to ip + 2 belong to nw, not n,
    // and are replaced by the next bitReverse of the data.
    bitReverse(nw, ip + 2, w);
}

// Cosine table of the real post- and pre-processing, nc floats.
void makeCosines(int32_t nc, int32_t* ip, float* c)
{
    ip[1] = nc;
    if (nc <= 1)
        return;
    const int32_t nch = nc >> 1;
    const float delta = kQuarterPi / static_cast<float>(nch);
    c[0] = std::cos(delta * static_cast<float>(nch));
    c[nch] = 0.5f * c[0];
    // For 0 < j < nc the table holds 0.5·cos(πj/(2·nc)), so the entry at nc − j is half the sine
    // of the same angle. The post-processing gets both parts of its factor from this one table by
    // reading it from both ends.
    for (int32_t j = 1; j < nch; ++j) {
        c[j] = 0.5f * std::cos(delta * static_cast<float>(j));
        c[nc - j] = 0.5f * std::sin(delta * static_cast<float>(j));
    }
}

// The complex transform for n > 8 (the vector passes need spans of at least
// 8 floats) up to its last pass; answers that pass's span.
int32_t stagesBeforeLastPass(const FftKernels& k, int32_t n, float* a, const float* w)
{
    k.firstStage(n, a, w);
    int32_t l = 8;
    while ((l << 2) < n) {
        k.middleStage(n, l, a, w);
        l <<= 2;
    }
    // The span left is n/4 or n/2, and the last pass tells them apart. For n = 2048 it goes 8, 32,
    // 128, 512 and ends with radix-4; for n = 1024 it also stops at 512, which leaves a radix-2
    // pass.
    return l;
}

void complexForward(int32_t n, float* a, const float* w)
{
    const FftKernels& k = kernels();
    // The stages run while the arguments are evaluated, hence before the last pass. One table is
    // fetched for both, so a transform doesn't mix instruction sets.
    k.lastPassForward(n, stagesBeforeLastPass(k, n, a, w), a);
}

void complexInverse(int32_t n, float* a, const float* w, float factor)
{
    const FftKernels& k = kernels();
    k.lastPassInverse(n, stagesBeforeLastPass(k, n, a, w), a, factor);
}

// n = 4 and 8: one scalar radix-2 or radix-4 pass of 2 or 4 complex values.
void smallPassForward(int32_t n, float* a)
{
    const int32_t l = 2;
    // True for n = 8, whose four complex values must already be in bit-reversed order; n = 4 drops
    // through to a radix-2 pass, for which the reversed order is the natural one.
    if ((l << 2) == n) {
        const float x0r = a[0] + a[2], x0i = a[1] + a[3];
        const float x1r = a[0] - a[2], x1i = a[1] - a[3];
        const float x2r = a[4] + a[6], x2i = a[5] + a[7];
        const float x3r = a[4] - a[6], x3i = a[5] - a[7];
        a[0] = x0r + x2r;
        a[1] = x0i + x2i;
        a[4] = x0r - x2r;
        a[5] = x0i - x2i;
        a[2] = x1r - x3i;
        a[3] = x1i + x3r;
        a[6] = x1r + x3i;
        a[7] = x1i - x3r;
        return;
    }
    const float x0r = a[0] - a[2];
    const float x0i = a[1] - a[3];
    a[0] += a[2];
    a[1] += a[3];
    a[2] = x0r;
    a[3] = x0i;
}

void smallPassInverse(int32_t n, float* a)
{
    smallPassForward(n, a);
    // The pre-processing has conjugated the spectrum; conjugating the forward pass's result as
    // well turns it into the inverse transform.
    for (int32_t i = 1; i < n; i += 2)
        a[i] = -a[i];
}

// The real transform's post- and pre-processing for n = 8 (one pair to turn).
void smallPostProcess(float* a, int32_t nc, const float* c)
{
    // For n = 8 and nc = 2 both indices are 1 and c[1] = 0.5·cos(π/4) = 0.354, so the factor is
    // (0.146, 0.354). The bin at a[4], a[5] is left alone, since its factor would be zero.
    const float wkr = 0.5f - c[nc - 2 * nc / 4];
    const float wki = c[2 * nc / 4];
    const float xr = a[2] - a[6];
    const float xi = a[3] + a[7];
    const float yr = wkr * xr - wki * xi;
    const float yi = wkr * xi + wki * xr;
    a[2] -= yr;
    a[3] -= yi;
    a[6] += yr;
    a[7] -= yi;
}

void smallPreProcess(float* a, int32_t nc, const float* c)
{
    // Conjugates DC here and the middle bin at the end; the pair between them is conjugated as it
    // is turned back. smallPassInverse relies on the whole spectrum being conjugated.
    a[1] = -a[1];
    const float wkr = 0.5f - c[nc - 2 * nc / 4];
    const float wki = c[2 * nc / 4];
    const float xr = a[2] - a[6];
    const float xi = a[3] + a[7];
    const float yr = wkr * xr + wki * xi;
    const float yi = wkr * xi - wki * xr;
    a[2] -= yr;
    a[3] = yi - a[3];
    a[6] += yr;
    a[7] = yi - a[7];
    a[5] = -a[5];
}

void packDcNyquist(float* a)
{
    // On entry a[0] is the sum of the even samples and a[1] that of the odd ones; their sum is DC
    // and their difference is Nyquist. Sums 7 and 3 become 10 and 4.
    const float xi = a[0] - a[1];
    a[0] += a[1];
    a[1] = xi;
}

void unpackDcNyquist(float* a)
{
    // Order matters: a[1] must hold the odd sum before a[0] is reduced by it. From 10 and 4 this
    // gives 3, then 7.
    a[1] = 0.5f * (a[0] - a[1]);
    a[0] -= a[1];
}

// The whole transform; the inverse's result times factor.
void transform(int32_t n, int32_t direction, float* a, int32_t* ip, float* w, float factor,
               const int32_t* pairs = nullptr, int32_t pairCount = 0)
{
    // Tables built for a larger size also serve a smaller n, so they are rebuilt only when too
    // small. A zeroed ip therefore forces a build, and w needs room for n/2 floats.
    int32_t nw = ip[0];
    if (n > (nw << 2)) {
        nw = n >> 2;
        makeTwiddles(nw, ip, w);
    }
    // Must be read after makeTwiddles, which may just have reset it.
    int32_t nc = ip[1];
    if (n > (nc << 2)) {
        nc = n >> 2;
        makeCosines(nc, ip, w + nw);
    }
    if (direction >= 0) {
        if (n > 8) {
            reverseBits(n, ip + 2, a, pairs, pairCount);
            complexForward(n, a, w);
            kernels().postProcess(n, a, nc, w + nw);
        } else if (n == 8) {
            reverseBits(n, ip + 2, a, pairs, pairCount);
            smallPassForward(n, a);
            smallPostProcess(a, nc, w + nw);
        } else if (n == 4) {
            smallPassForward(n, a);
        }
        packDcNyquist(a);
        return;
    }
    unpackDcNyquist(a);
    if (n > 8) {
        // Pre-processing pairs bin j with bin n/2 − j in natural order, so it has to come before
        // the bit reversal.
        kernels().preProcess(n, a, nc, w + nw);
        reverseBits(n, ip + 2, a, pairs, pairCount);
        complexInverse(n, a, w, factor);
        return;
    }
    if (n == 8) {
        smallPreProcess(a, nc, w + nw);
        reverseBits(n, ip + 2, a, pairs, pairCount);
        smallPassInverse(n, a);
    } else if (n == 4) {
        // With two complex values the twiddles are 1 and −1, so the forward pass undoes itself up
        // to scale; nothing was conjugated before and nothing needs it after.
        smallPassForward(n, a);
    }
    // Reached for n ≤ 8; larger inverses have already returned with the factor applied in their
    // last pass.
    if (factor != 1.0f)
        for (int32_t i = 0; i < n; ++i)
            a[i] *= factor;
}

}  // namespace

void realFft(int32_t n, int32_t direction, float* a, int32_t* ip, float* w)
{
    transform(n, direction, a, ip, w, 1.0f);
}

int32_t realFftStepCount(int32_t n)
{
    if (n <= 8)
        return 1;
    // Walks the spans exactly as stagesBeforeLastPass does; the two loops must change together, or
    // the steps would end at the wrong stage.
    int32_t steps = 1;  // bit reversal and first stage
    int32_t l = 8;
    while ((l << 2) < n) {
        ++steps;
        l <<= 2;
    }
    return steps + 1;  // the last pass
}

bool realFftStep(int32_t n, int32_t direction, float* a, int32_t* ip, float* w, int32_t step)
{
    // For n above 8 the table sizes are taken as found and nothing is built here; nw also locates
    // the cosines within w.
    const int32_t nw = ip[0];
    const int32_t nc = ip[1];
    int32_t* offsets = ip + 2;
    if (n <= 8) {  // a single step: the whole transform
        realFft(n, direction, a, ip, w);
        return direction >= 0;
    }
    const FftKernels& k = kernels();
    const int32_t last = realFftStepCount(n) - 1;
    if (step == 0) {
        if (direction >= 0) {
            bitReverse(n, offsets, a);
        } else {
            unpackDcNyquist(a);
            k.preProcess(n, a, nc, w + nw);
            bitReverse(n, offsets, a);
        }
        k.firstStage(n, a, w);
        return false;
    }
    // Gives the span without any state kept between calls: 8 for step 1, 32 for step 2. For n =
    // 2048 the last step is 4, with span 512. Steps must run in order, from 0, on the same data.
    const int32_t l = 2 << (2 * step);  // 2·4^step
    if (step < last) {
        k.middleStage(n, l, a, w);
        return false;
    }
    if (direction >= 0) {
        k.lastPassForward(n, l, a);
        k.postProcess(n, a, nc, w + nw);
        packDcNyquist(a);
        return true;
    }
    // Factor 1 leaves the result unscaled, n/2 times the signal; the false is the inverse's normal
    // answer, not a failure.
    k.lastPassInverse(n, l, a, 1.0f);
    return false;
}

FftInstructionSet fftInstructionSet()
{
    // Asking makes the choice if none has been made yet.
    return &kernels() == &kSse2Kernels ? FftInstructionSet::Sse2 : FftInstructionSet::Avx2;
}

bool useFftInstructionSet(FftInstructionSet set)
{
    if (set == FftInstructionSet::Avx2 && !hasAvx2()) {
        logError("FFT: this processor has no AVX2 and FMA; the SSE2 passes stay in "
                 "use\n");
        return false;
    }
    // Replaces whatever was chosen. The pointer is stored atomically, but realFftStep reads it
    // afresh on each call, so a change between steps would let the remaining stages run with the
    // other set.
    chosenKernels.store(set == FftInstructionSet::Avx2 ? &avx2Kernels() : &kSse2Kernels, std::memory_order_release);
    return true;
}

int32_t fftWorkArraySize(int32_t n)
{
    const int32_t half = n / 2;
    int32_t log2 = 0;
    // Finds ⌊log2(n/2)⌋. For n = 1024 that is 9, so 2 + 2^4 = 18 elements: the two sizes plus the
    // 16 offsets that bitReverse writes.
    while ((2 << log2) <= half)
        ++log2;
    return 2 + (1 << (log2 / 2));
}

FftWorkArea::FftWorkArea(int32_t n) : n_(n), inverseScale_(2.0f / static_cast<float>(n))
{
    // A refused size leaves all pointers null, so valid() is false and the transforms do nothing.
    if (n < 4 || (n & (n - 1)) != 0) {
        logError("FftWorkArea: transform size %d is not a power of two of at least 4\n", n);
        return;
    }
    const auto ipCount = static_cast<size_t>(fftWorkArraySize(n));
    ip_ = static_cast<int32_t*>(alignedAlloc(ipCount * sizeof(int32_t), 64));
    w_ = static_cast<float*>(alignedAlloc(static_cast<size_t>(n / 2) * sizeof(float), 64));
    float* scratch = static_cast<float*>(alignedAlloc(static_cast<size_t>(n) * sizeof(float), 64));
    if (ip_ == nullptr || w_ == nullptr || scratch == nullptr) {
        logError("FftWorkArea: no memory for the tables of a %d-point transform\n", n);
        alignedFree(scratch);
        release();
        return;
    }
    // The zeros in ip_[0] and ip_[1] are what makes the trial transform below build the tables;
    // unset values could pass for finished ones.
    for (size_t i = 0; i < ipCount; ++i)
        ip_[i] = 0;
    for (int32_t i = 0; i < n / 2; ++i)
        w_[i] = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        scratch[i] = 0.0f;
    realFft(n, 1, scratch, ip_, w_);  // builds both tables
    kernels();                        // chooses the passes here, not on the audio thread
    if (n <= kPairListLargest)
        listPairs(scratch);
    alignedFree(scratch);
}

void FftWorkArea::listPairs(float* scratch)
{
    // Each complex value carries its own index through the permutation; an
    // index that lands elsewhere makes one pair (the permutation is its own
    // inverse).
    const int32_t complexCount = n_ / 2;
    for (int32_t i = 0; i < complexCount; ++i) {
        scratch[2 * i] = static_cast<float>(i);
        scratch[2 * i + 1] = 0.0f;
    }
    // After this, scratch[2·i] holds the index of the value that moved to place i. The indices
    // stay below 2048, which a float holds exactly.
    bitReverse(n_, ip_ + 2, scratch);
    int32_t count = 0;
    for (int32_t i = 0; i < complexCount; ++i)
        count += static_cast<int32_t>(scratch[2 * i]) > i ? 1 : 0;
    // At least one pair is allocated even when nothing moves (n = 4), so a null list keeps the one
    // meaning that there is no list.
    pairs_ = static_cast<int32_t*>(alignedAlloc(static_cast<size_t>(2 * std::max(count, 1)) * sizeof(int32_t), 64));
    if (pairs_ == nullptr)
        return;  // the transforms compute the permutation as they go
    for (int32_t i = 0; i < complexCount; ++i) {
        const auto from = static_cast<int32_t>(scratch[2 * i]);
        // Taking the larger partner alone records an exchange once; listed twice, it would cancel
        // itself. For n = 16 the pairs are (2, 8) and (6, 12).
        if (from > i) {
            pairs_[2 * pairCount_] = 2 * i;
            pairs_[2 * pairCount_ + 1] = 2 * from;
            ++pairCount_;
        }
    }
}

FftWorkArea::~FftWorkArea()
{
    release();
}

void FftWorkArea::release()
{
    alignedFree(ip_);
    alignedFree(w_);
    alignedFree(pairs_);
    // Clearing the pointers makes valid() false, so later transforms leave their data alone, and
    // keeps the destructor from freeing the same blocks again.
    ip_ = nullptr;
    w_ = nullptr;
    pairs_ = nullptr;
    pairCount_ = 0;
}

void FftWorkArea::forward(float* data)
{
    if (valid())
        transform(n_, 1, data, ip_, w_, 1.0f, pairs_, pairCount_);
}

void FftWorkArea::inverse(float* data)
{
    if (!valid())
        return;
    // The scale 2/n cancels the n/2 that the unscaled round trip leaves.
    transform(n_, -1, data, ip_, w_, inverseScale_, pairs_, pairCount_);
}

bool FftWorkArea::step(int32_t direction, float* data, int32_t stepIndex)
{
    // Steps compute the bit reversal even where the list exists, and so write to the work array
    // for n above 8. False can mean an unfinished forward transform, any inverse step or an
    // invalid work area.
    return valid() && realFftStep(n_, direction, data, ip_, w_, stepIndex);
}

}  // namespace dsp
