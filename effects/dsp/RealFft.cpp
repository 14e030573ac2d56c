#include "RealFft.h"

#include <cmath>

#include "AlignedAlloc.h"
#include "Log.h"

namespace dsp {

namespace {

constexpr float kQuarterPi = 0.7853982f;  // π/4 as a float: the tables' angle unit

// Bit-reversal permutation of n floats (n/2 complex values); ip[0..] receives
// the offsets.
void bitReverse(int32_t n, int32_t* ip, float* a)
{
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
    auto swap = [a](int32_t j1, int32_t k1) {
        const float xr = a[j1];
        const float xi = a[j1 + 1];
        a[j1] = a[k1];
        a[j1 + 1] = a[k1 + 1];
        a[k1] = xr;
        a[k1 + 1] = xi;
    };
    if ((m << 3) == l) {
        for (int32_t k = 0; k < m; ++k) {
            for (int32_t j = 0; j < k; ++j) {
                int32_t j1 = 2 * j + ip[k];
                int32_t k1 = 2 * k + ip[j];
                swap(j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swap(j1, k1);
                j1 += m2;
                k1 -= m2;
                swap(j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swap(j1, k1);
            }
            const int32_t j1 = 2 * k + m2 + ip[k];
            swap(j1, j1 + m2);
        }
    } else {
        for (int32_t k = 1; k < m; ++k) {
            for (int32_t j = 0; j < k; ++j) {
                int32_t j1 = 2 * j + ip[k];
                int32_t k1 = 2 * k + ip[j];
                swap(j1, k1);
                j1 += m2;
                k1 += m2;
                swap(j1, k1);
            }
        }
    }
}

// Complex twiddles for a table of nw floats, bit-reversed in place.
void makeTwiddles(int32_t nw, int32_t* ip, float* w)
{
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2)
        return;
    const int32_t nwh = nw >> 1;
    const float delta = kQuarterPi / static_cast<float>(nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    w[nwh] = std::cos(delta * static_cast<float>(nwh));
    w[nwh + 1] = w[nwh];
    if (nwh <= 2)
        return;
    for (int32_t j = 2; j < nwh; j += 2) {
        const float x = std::cos(delta * static_cast<float>(j));
        const float y = std::sin(delta * static_cast<float>(j));
        w[j] = x;
        w[j + 1] = y;
        w[nw - j] = y;
        w[nw - j + 1] = x;
    }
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
    for (int32_t j = 1; j < nch; ++j) {
        c[j] = 0.5f * std::cos(delta * static_cast<float>(j));
        c[nc - j] = 0.5f * std::sin(delta * static_cast<float>(j));
    }
}

// The first radix-4 stage over groups of 8 complex values (n > 8).
void firstStage(int32_t n, float* a, const float* w)
{
    float x0r = a[0] + a[2];
    float x0i = a[1] + a[3];
    float x1r = a[0] - a[2];
    float x1i = a[1] - a[3];
    float x2r = a[4] + a[6];
    float x2i = a[5] + a[7];
    float x3r = a[4] - a[6];
    float x3i = a[5] - a[7];
    a[0] = x0r + x2r;
    a[1] = x0i + x2i;
    a[4] = x0r - x2r;
    a[5] = x0i - x2i;
    a[2] = x1r - x3i;
    a[3] = x1i + x3r;
    a[6] = x1r + x3i;
    a[7] = x1i - x3r;
    float wk1r = w[2];
    x0r = a[8] + a[10];
    x0i = a[9] + a[11];
    x1r = a[8] - a[10];
    x1i = a[9] - a[11];
    x2r = a[12] + a[14];
    x2i = a[13] + a[15];
    x3r = a[12] - a[14];
    x3i = a[13] - a[15];
    a[8] = x0r + x2r;
    a[9] = x0i + x2i;
    a[12] = x2i - x0i;
    a[13] = x0r - x2r;
    x0r = x1r - x3i;
    x0i = x1i + x3r;
    a[10] = wk1r * (x0r - x0i);
    a[11] = wk1r * (x0r + x0i);
    x0r = x3i + x1r;
    x0i = x3r - x1i;
    a[14] = wk1r * (x0i - x0r);
    a[15] = wk1r * (x0i + x0r);
    int32_t k1 = 0;
    for (int32_t j = 16; j < n; j += 16) {
        k1 += 2;
        const int32_t k2 = 2 * k1;
        const float wk2r = w[k1];
        const float wk2i = w[k1 + 1];
        wk1r = w[k2];
        float wk1i = w[k2 + 1];
        float wk3r = wk1r - 2 * wk2i * wk1i;
        float wk3i = 2 * wk2i * wk1r - wk1i;
        x0r = a[j] + a[j + 2];
        x0i = a[j + 1] + a[j + 3];
        x1r = a[j] - a[j + 2];
        x1i = a[j + 1] - a[j + 3];
        x2r = a[j + 4] + a[j + 6];
        x2i = a[j + 5] + a[j + 7];
        x3r = a[j + 4] - a[j + 6];
        x3i = a[j + 5] - a[j + 7];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 4] = wk2r * x0r - wk2i * x0i;
        a[j + 5] = wk2r * x0i + wk2i * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 2] = wk1r * x0r - wk1i * x0i;
        a[j + 3] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 6] = wk3r * x0r - wk3i * x0i;
        a[j + 7] = wk3r * x0i + wk3i * x0r;
        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;
        x0r = a[j + 8] + a[j + 10];
        x0i = a[j + 9] + a[j + 11];
        x1r = a[j + 8] - a[j + 10];
        x1i = a[j + 9] - a[j + 11];
        x2r = a[j + 12] + a[j + 14];
        x2i = a[j + 13] + a[j + 15];
        x3r = a[j + 12] - a[j + 14];
        x3i = a[j + 13] - a[j + 15];
        a[j + 8] = x0r + x2r;
        a[j + 9] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 12] = -wk2i * x0r - wk2r * x0i;
        a[j + 13] = -wk2i * x0i + wk2r * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 10] = wk1r * x0r - wk1i * x0i;
        a[j + 11] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 14] = wk3r * x0r - wk3i * x0i;
        a[j + 15] = wk3r * x0i + wk3i * x0r;
    }
}

// One middle radix-4 stage with butterfly span l.
void middleStage(int32_t n, int32_t l, float* a, const float* w)
{
    const int32_t m = l << 2;
    for (int32_t j = 0; j < l; j += 2) {
        const int32_t j1 = j + l;
        const int32_t j2 = j1 + l;
        const int32_t j3 = j2 + l;
        const float x0r = a[j] + a[j1];
        const float x0i = a[j + 1] + a[j1 + 1];
        const float x1r = a[j] - a[j1];
        const float x1i = a[j + 1] - a[j1 + 1];
        const float x2r = a[j2] + a[j3];
        const float x2i = a[j2 + 1] + a[j3 + 1];
        const float x3r = a[j2] - a[j3];
        const float x3i = a[j2 + 1] - a[j3 + 1];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        a[j2] = x0r - x2r;
        a[j2 + 1] = x0i - x2i;
        a[j1] = x1r - x3i;
        a[j1 + 1] = x1i + x3r;
        a[j3] = x1r + x3i;
        a[j3 + 1] = x1i - x3r;
    }
    float wk1r = w[2];
    for (int32_t j = m; j < l + m; j += 2) {
        const int32_t j1 = j + l;
        const int32_t j2 = j1 + l;
        const int32_t j3 = j2 + l;
        float x0r = a[j] + a[j1];
        float x0i = a[j + 1] + a[j1 + 1];
        const float x1r = a[j] - a[j1];
        const float x1i = a[j + 1] - a[j1 + 1];
        const float x2r = a[j2] + a[j3];
        const float x2i = a[j2 + 1] + a[j3 + 1];
        const float x3r = a[j2] - a[j3];
        const float x3i = a[j2 + 1] - a[j3 + 1];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        a[j2] = x2i - x0i;
        a[j2 + 1] = x0r - x2r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j1] = wk1r * (x0r - x0i);
        a[j1 + 1] = wk1r * (x0r + x0i);
        x0r = x3i + x1r;
        x0i = x3r - x1i;
        a[j3] = wk1r * (x0i - x0r);
        a[j3 + 1] = wk1r * (x0i + x0r);
    }
    int32_t k1 = 0;
    const int32_t m2 = 2 * m;
    for (int32_t k = m2; k < n; k += m2) {
        k1 += 2;
        const int32_t k2 = 2 * k1;
        const float wk2r = w[k1];
        const float wk2i = w[k1 + 1];
        wk1r = w[k2];
        float wk1i = w[k2 + 1];
        float wk3r = wk1r - 2 * wk2i * wk1i;
        float wk3i = 2 * wk2i * wk1r - wk1i;
        for (int32_t j = k; j < l + k; j += 2) {
            const int32_t j1 = j + l;
            const int32_t j2 = j1 + l;
            const int32_t j3 = j2 + l;
            float x0r = a[j] + a[j1];
            float x0i = a[j + 1] + a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = a[j + 1] - a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            x0r -= x2r;
            x0i -= x2i;
            a[j2] = wk2r * x0r - wk2i * x0i;
            a[j2 + 1] = wk2r * x0i + wk2i * x0r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * x0r - wk1i * x0i;
            a[j1 + 1] = wk1r * x0i + wk1i * x0r;
            x0r = x1r + x3i;
            x0i = x1i - x3r;
            a[j3] = wk3r * x0r - wk3i * x0i;
            a[j3 + 1] = wk3r * x0i + wk3i * x0r;
        }
        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;
        for (int32_t j = k + m; j < l + (k + m); j += 2) {
            const int32_t j1 = j + l;
            const int32_t j2 = j1 + l;
            const int32_t j3 = j2 + l;
            float x0r = a[j] + a[j1];
            float x0i = a[j + 1] + a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = a[j + 1] - a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            x0r -= x2r;
            x0i -= x2i;
            a[j2] = -wk2i * x0r - wk2r * x0i;
            a[j2 + 1] = -wk2i * x0i + wk2r * x0r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * x0r - wk1i * x0i;
            a[j1 + 1] = wk1r * x0i + wk1i * x0r;
            x0r = x1r + x3i;
            x0i = x1i - x3r;
            a[j3] = wk3r * x0r - wk3i * x0i;
            a[j3 + 1] = wk3r * x0i + wk3i * x0r;
        }
    }
}

// The last pass of the forward complex transform: radix-4 when 4l = n, else
// radix-2.
void lastPassForward(int32_t n, int32_t l, float* a)
{
    if ((l << 2) == n) {
        for (int32_t j = 0; j < l; j += 2) {
            const int32_t j1 = j + l;
            const int32_t j2 = j1 + l;
            const int32_t j3 = j2 + l;
            const float x0r = a[j] + a[j1];
            const float x0i = a[j + 1] + a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = a[j + 1] - a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            a[j2] = x0r - x2r;
            a[j2 + 1] = x0i - x2i;
            a[j1] = x1r - x3i;
            a[j1 + 1] = x1i + x3r;
            a[j3] = x1r + x3i;
            a[j3 + 1] = x1i - x3r;
        }
    } else {
        for (int32_t j = 0; j < l; j += 2) {
            const int32_t j1 = j + l;
            const float x0r = a[j] - a[j1];
            const float x0i = a[j + 1] - a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] += a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

// The last pass of the inverse: the forward pass with conjugated results, so
// that the whole inverse is the conjugate of a forward transform of the
// conjugated (pre-processed) spectrum.
void lastPassInverse(int32_t n, int32_t l, float* a)
{
    if ((l << 2) == n) {
        for (int32_t j = 0; j < l; j += 2) {
            const int32_t j1 = j + l;
            const int32_t j2 = j1 + l;
            const int32_t j3 = j2 + l;
            const float x0r = a[j] + a[j1];
            const float x0i = -a[j + 1] - a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = -a[j + 1] + a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i - x2i;
            a[j2] = x0r - x2r;
            a[j2 + 1] = x0i + x2i;
            a[j1] = x1r - x3i;
            a[j1 + 1] = x1i - x3r;
            a[j3] = x1r + x3i;
            a[j3 + 1] = x1i + x3r;
        }
    } else {
        for (int32_t j = 0; j < l; j += 2) {
            const int32_t j1 = j + l;
            const float x0r = a[j] - a[j1];
            const float x0i = -a[j + 1] + a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] = -a[j + 1] - a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

// The span of the last pass for n floats: 2 for n ≤ 8, else the first
// 8·4^k with 4·l ≥ n.
int32_t lastPassSpan(int32_t n)
{
    if (n <= 8)
        return 2;
    int32_t l = 8;
    while ((l << 2) < n)
        l <<= 2;
    return l;
}

void complexForward(int32_t n, float* a, const float* w)
{
    if (n > 8) {
        firstStage(n, a, w);
        int32_t l = 8;
        while ((l << 2) < n) {
            middleStage(n, l, a, w);
            l <<= 2;
        }
    }
    lastPassForward(n, lastPassSpan(n), a);
}

void complexInverse(int32_t n, float* a, const float* w)
{
    if (n > 8) {
        firstStage(n, a, w);
        int32_t l = 8;
        while ((l << 2) < n) {
            middleStage(n, l, a, w);
            l <<= 2;
        }
    }
    lastPassInverse(n, lastPassSpan(n), a);
}

// Turns the complex transform of the n/2 interleaved pairs into the real
// transform's spectrum (bins 1 … n/2 − 1).
void realPostProcess(int32_t n, float* a, int32_t nc, const float* c)
{
    const int32_t m = n >> 1;
    const int32_t ks = 2 * nc / m;
    int32_t kk = 0;
    for (int32_t j = 2; j < m; j += 2) {
        const int32_t k = n - j;
        kk += ks;
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = a[j] - a[k];
        const float xi = a[j + 1] + a[k + 1];
        const float yr = wkr * xr - wki * xi;
        const float yi = wkr * xi + wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
}

// The inverse of realPostProcess, which also conjugates the spectrum.
void realPreProcess(int32_t n, float* a, int32_t nc, const float* c)
{
    a[1] = -a[1];
    const int32_t m = n >> 1;
    const int32_t ks = 2 * nc / m;
    int32_t kk = 0;
    for (int32_t j = 2; j < m; j += 2) {
        const int32_t k = n - j;
        kk += ks;
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = a[j] - a[k];
        const float xi = a[j + 1] + a[k + 1];
        const float yr = wkr * xr + wki * xi;
        const float yi = wkr * xi - wki * xr;
        a[j] -= yr;
        a[j + 1] = yi - a[j + 1];
        a[k] += yr;
        a[k + 1] = yi - a[k + 1];
    }
    a[m + 1] = -a[m + 1];
}

void packDcNyquist(float* a)
{
    const float xi = a[0] - a[1];
    a[0] += a[1];
    a[1] = xi;
}

void unpackDcNyquist(float* a)
{
    a[1] = 0.5f * (a[0] - a[1]);
    a[0] -= a[1];
}

}  // namespace

void realFft(int32_t n, int32_t direction, float* a, int32_t* ip, float* w)
{
    int32_t nw = ip[0];
    if (n > (nw << 2)) {
        nw = n >> 2;
        makeTwiddles(nw, ip, w);
    }
    int32_t nc = ip[1];
    if (n > (nc << 2)) {
        nc = n >> 2;
        makeCosines(nc, ip, w + nw);
    }
    if (direction >= 0) {
        if (n > 4) {
            bitReverse(n, ip + 2, a);
            complexForward(n, a, w);
            realPostProcess(n, a, nc, w + nw);
        } else if (n == 4) {
            complexForward(n, a, w);
        }
        packDcNyquist(a);
    } else {
        unpackDcNyquist(a);
        if (n > 4) {
            realPreProcess(n, a, nc, w + nw);
            bitReverse(n, ip + 2, a);
            complexInverse(n, a, w);
        } else if (n == 4) {
            complexForward(n, a, w);
        }
    }
}

int32_t realFftStepCount(int32_t n)
{
    if (n <= 8)
        return 1;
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
    const int32_t nw = ip[0];
    const int32_t nc = ip[1];
    int32_t* offsets = ip + 2;
    if (n <= 8) {  // a single step: the whole transform
        realFft(n, direction, a, ip, w);
        return direction >= 0;
    }
    const int32_t last = realFftStepCount(n) - 1;
    if (step == 0) {
        if (direction >= 0) {
            bitReverse(n, offsets, a);
        } else {
            unpackDcNyquist(a);
            realPreProcess(n, a, nc, w + nw);
            bitReverse(n, offsets, a);
        }
        firstStage(n, a, w);
        return false;
    }
    const int32_t l = 2 << (2 * step);  // 2·4^step
    if (step < last) {
        middleStage(n, l, a, w);
        return false;
    }
    if (direction >= 0) {
        lastPassForward(n, l, a);
        realPostProcess(n, a, nc, w + nw);
        packDcNyquist(a);
        return true;
    }
    lastPassInverse(n, l, a);
    return false;
}

int32_t fftWorkArraySize(int32_t n)
{
    const int32_t half = n / 2;
    int32_t log2 = 0;
    while ((2 << log2) <= half)
        ++log2;
    return 2 + (1 << (log2 / 2));
}

FftWorkArea::FftWorkArea(int32_t n) : n_(n), inverseScale_(2.0f / static_cast<float>(n))
{
    if (n < 4 || (n & (n - 1)) != 0) {
        logError("FftWorkArea: transform size %d is not a power of two of at least 4\n", n);
        return;
    }
    const auto ipCount = static_cast<size_t>(fftWorkArraySize(n));
    ip_ = static_cast<int32_t*>(alignedAlloc(ipCount * sizeof(int32_t), 16));
    w_ = static_cast<float*>(alignedAlloc(static_cast<size_t>(n / 2) * sizeof(float), 16));
    float* scratch = static_cast<float*>(alignedAlloc(static_cast<size_t>(n) * sizeof(float), 16));
    if (ip_ == nullptr || w_ == nullptr || scratch == nullptr) {
        logError("FftWorkArea: no memory for the tables of a %d-point transform\n", n);
        alignedFree(scratch);
        release();
        return;
    }
    for (size_t i = 0; i < ipCount; ++i)
        ip_[i] = 0;
    for (int32_t i = 0; i < n / 2; ++i)
        w_[i] = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        scratch[i] = 0.0f;
    realFft(n, 1, scratch, ip_, w_);  // builds both tables
    alignedFree(scratch);
}

FftWorkArea::~FftWorkArea()
{
    release();
}

void FftWorkArea::release()
{
    alignedFree(ip_);
    alignedFree(w_);
    ip_ = nullptr;
    w_ = nullptr;
}

void FftWorkArea::forward(float* data)
{
    if (valid())
        realFft(n_, 1, data, ip_, w_);
}

void FftWorkArea::inverse(float* data)
{
    if (!valid())
        return;
    realFft(n_, -1, data, ip_, w_);
    for (int32_t i = 0; i < n_; ++i)
        data[i] *= inverseScale_;
}

bool FftWorkArea::step(int32_t direction, float* data, int32_t stepIndex)
{
    return valid() && realFftStep(n_, direction, data, ip_, w_, stepIndex);
}

}  // namespace dsp
