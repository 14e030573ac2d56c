#include "effects/dsp/PolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/dsp/Eispack.h"

namespace dsp {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The companion matrix's storage: leading dimension 8 (degree at most 7).
constexpr int32_t kMatrixSize = 8;
// Newton's search for the cubic's first root.
constexpr double kNewtonStart = -30.0;
constexpr int32_t kNewtonSteps = 10;
// The search has settled when the cubic's value is this small against the
// size of its terms at x. An absolute bound (0.01) would never be met by the
// polynomials of filters in rad/s, whose coefficients reach 1e15, and would
// accept a root three digits off for small ones.
constexpr double kNewtonTolerance = 1e-9;

void fillNaN(double* re, double* im, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        re[i] = im[i] = kNaN;
}

}  // namespace

void solveQuadratic(double a, double b, double* re, double* im)
{
    const double d = a * a - 4.0 * b;
    if (d >= 0.0) {
        const double root = std::sqrt(d);
        re[0] = root * 0.5 - a * 0.5;
        re[1] = (-a - root) * 0.5;
        im[0] = im[1] = 0.0;
    } else {
        const double root = std::sqrt(-d);
        re[0] = re[1] = -a / 2.0;
        im[0] = root / 2.0;
        im[1] = -root / 2.0;
    }
}

void solveCubicClosedForm(double a, double b, double c, double* re, double* im)
{
    const double r = a * a * a * 0.037037037037037035 - a * b * 0.16666666666666666 + c / 2.0;
    const double p = a * a - 3.0 * b;
    const double q = p / 9.0;
    const double d = r * r - p * p * (1.0 / 81.0) * q;
    const double third = a / 3.0;
    if (d >= 0.0) {
        double big = std::pow(std::sqrt(d) + std::fabs(r), 0.3333333333333333);
        if (r > 0.0)
            big = -big;
        const double small = std::fabs(big) > 1e-9 ? q / big : 0.0;
        re[0] = big + small - third;
        im[0] = 0.0;
        re[1] = re[2] = -big / 2.0 - small / 2.0 - third;
        im[1] = (big - small) * 0.8660254;
        im[2] = -im[1];
        return;
    }
    // Three real roots. Rounding can put the cosine a hair outside ±1 when two
    // roots nearly coincide; acos would then give NaN.
    const double cosine = std::clamp(r / (q * std::sqrt(q)), -1.0, 1.0);
    const double theta = std::acos(cosine);
    const double s = -2.0 * std::sqrt(q);
    re[0] = s * std::cos(theta / 3.0) - third;
    re[1] = s * std::cos(theta / 3.0 + 2.0943951) - third;
    re[2] = s * std::cos((theta - 6.2831853) / 3.0) - third;
    im[0] = im[1] = im[2] = 0.0;
}

void solveCubic(double a, double b, double c, double* re, double* im)
{
    double x = kNewtonStart;
    for (int32_t step = 0; step < kNewtonSteps; ++step) {
        const double f = ((x + a) * x + b) * x + c;
        const double slope = (2.0 * x + a) * x + (x + a) * x + b;
        if (slope == 0.0 || !std::isfinite(f) || !std::isfinite(slope))
            break;
        const double next = x - f / slope;
        const double size =
            std::fabs(x * x * x) + std::fabs(a * x * x) + std::fabs(b * x) + std::fabs(c);
        if (std::fabs(f) <= kNewtonTolerance * size) {
            re[0] = next;
            im[0] = 0.0;
            solveQuadratic(next + a, (next + a) * next + b, re + 1, im + 1);
            return;
        }
        x = next;
    }
    solveCubicClosedForm(a, b, c, re, im);
}

bool findPolynomialRoots(const AnalogPolynomial& polynomial, double* re, double* im)
{
    const int32_t n = polynomial.usedCount() - 1;
    if (n < 1)
        return true;
    const float* c = polynomial.coefficients;
    bool usable = c[n] != 0.0f;
    for (int32_t i = 0; i <= n; ++i)
        usable = usable && std::isfinite(c[i]);
    if (!usable) {
        fillNaN(re, im, n);
        return false;
    }
    const double scale = 1.0 / double(c[n]);
    switch (n) {
    case 1:
        re[0] = -double(c[0]) * scale;
        im[0] = 0.0;
        break;
    case 2:
        solveQuadratic(c[1] * scale, c[0] * scale, re, im);
        break;
    case 3:
        solveCubic(c[2] * scale, c[1] * scale, c[0] * scale, re, im);
        break;
    default: {
        // The companion matrix, column by column: ones on the subdiagonal, the
        // last column −c_i/c_n (formed in double, so that coefficients spread
        // over many decades keep their digits).
        double matrix[kMatrixSize * kMatrixSize] = {};
        for (int32_t i = 0; i + 1 < n; ++i)
            matrix[i * kMatrixSize + i + 1] = 1.0;
        for (int32_t i = 0; i < n; ++i)
            matrix[(n - 1) * kMatrixSize + i] = -double(c[i]) * scale;
        double balance[kMatrixSize] = {};
        int32_t interchanges[kMatrixSize] = {};
        int32_t low = 0;
        int32_t igh = 0;
        int32_t failedAt = 0;
        eispack::balanc(kMatrixSize, n, matrix, low, igh, balance);
        eispack::elmhes(kMatrixSize, n, low, igh, matrix, interchanges);
        // Entries the iteration does not reach are NaN, not stale values.
        fillNaN(re, im, n);
        eispack::hqr(kMatrixSize, n, low, igh, matrix, re, im, failedAt);
        if (failedAt != 0)
            return false;
        break;
    }
    }
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(re[i]) || !std::isfinite(im[i]))
            return false;
    return true;
}

}  // namespace dsp
