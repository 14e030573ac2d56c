// Polynomial roots: the closed forms, the companion-matrix route and the
// EISPACK procedures, against numpy.roots and against their own algebra.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "effects/dsp/AnalogPolynomial.h"
#include "tests/effects/dsp/AnalogReference.h"
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/Eispack.h"
#include "effects/dsp/PolynomialRoots.h"

namespace {

using dsp::AnalogPolynomial;
using Root = std::complex<double>;

AnalogPolynomial fromRoots(const std::vector<Root>& roots, double lead = 1.0)
{
    // Multiplied out in double, stored in float as the designs store them.
    std::vector<Root> c{lead};
    for (const Root& r : roots) {
        std::vector<Root> next(c.size() + 1, 0.0);
        for (size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= c[i] * r;
        }
        c = next;
    }
    AnalogPolynomial p;
    p.count = static_cast<int32_t>(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        p.coefficients[i] = static_cast<float>(c[i].real());
    return p;
}

std::vector<Root> conjugatePair(double re, double im)
{
    return {{re, im}, {re, -im}};
}

std::vector<Root> joinRoots(std::initializer_list<std::vector<Root>> parts)
{
    std::vector<Root> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<Root> ourRoots(const AnalogPolynomial& p, bool* ok = nullptr)
{
    const int32_t n = p.count - 1;
    std::vector<double> re(size_t(n), -1.0), im(size_t(n), -1.0);
    const bool found = dsp::findPolynomialRoots(p, re.data(), im.data());
    if (ok != nullptr)
        *ok = found;
    std::vector<Root> roots;
    for (int32_t i = 0; i < n; ++i)
        roots.emplace_back(re[size_t(i)], im[size_t(i)]);
    return roots;
}

using dsptest::ascending;

struct RootCase
{
    const char* name;
    AnalogPolynomial polynomial;
    double tolerance;  // relative to max(1, |root|)
};

std::vector<RootCase> rootCases()
{
    const double w = 2.0 * std::numbers::pi;
    return {
        {"deg1", fromRoots({-3.0}), 1e-7},
        {"deg2real", fromRoots({-1.0, -40.0}), 1e-6},
        {"deg2complex", fromRoots(conjugatePair(-0.3, 2.0)), 1e-6},
        {"deg3newton", fromRoots(joinRoots({{-30.5}, conjugatePair(-1.0, 2.0)})), 1e-6},
        {"deg3closed", fromRoots(joinRoots({{-w * 100.0}, conjugatePair(-w * 700.0, w * 900.0)})), 1e-5},
        {"deg3tiny", fromRoots({-0.001, -0.002, -0.003}), 1e-4},
        {"deg3near", fromRoots({0.99, 1.0, 1.01}), 2e-3},
        {"deg3triple", fromRoots({-2.0, -2.0, -2.0}), 5e-3},
        {"deg4butterworth",
         fromRoots(joinRoots({conjugatePair(-0.38268343 * 1e3, 0.92387953 * 1e3),
                         conjugatePair(-0.92387953 * 1e3, 0.38268343 * 1e3)})),
         1e-5},
        {"deg4quadruple", fromRoots({-1.0, -1.0, -1.0, -1.0}), 2e-2},
        {"deg5butterworth",
         fromRoots(joinRoots({{-1.0}, conjugatePair(-0.30901699, 0.95105652),
                         conjugatePair(-0.80901699, 0.58778525)})),
         1e-5},
        {"deg5spread",
         fromRoots(joinRoots({{-w * 20.0}, conjugatePair(-w * 300.0, w * 2000.0),
                         conjugatePair(-w * 4000.0, w * 100.0)})),
         1e-4},
        {"deg6mixed", fromRoots(joinRoots({{-0.5, -2.0}, conjugatePair(-1.0, 1.0), conjugatePair(0.2, 3.0)})),
         1e-5},
        {"deg6clustered",
         fromRoots(joinRoots({conjugatePair(-1.0, 1.0), conjugatePair(-1.0, 1.001), {-3.0, -3.001}})),
         2e-2},
        {"deg7", fromRoots(joinRoots({{-1.0, -2.0, -3.0}, conjugatePair(-0.5, 4.0), conjugatePair(-2.5, 0.5)})),
         1e-5},
    };
}

// Each reference root finds a distinct one of ours within the tolerance.
void expectSameRoots(const std::vector<Root>& ours, const std::vector<Root>& reference,
                     double tolerance, const std::string& name)
{
    ASSERT_EQ(ours.size(), reference.size()) << name;
    std::vector<bool> used(ours.size(), false);
    for (const Root& r : reference) {
        size_t best = ours.size();
        double distance = 0.0;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (used[i])
                continue;
            const double d = std::abs(ours[i] - r);
            if (best == ours.size() || d < distance) {
                best = i;
                distance = d;
            }
        }
        ASSERT_LT(best, ours.size()) << name;
        used[best] = true;
        EXPECT_LE(distance, tolerance * std::max(1.0, std::abs(r)))
            << name << ": reference root " << r << ", ours " << ours[best];
    }
}

TEST(PolynomialRootsTest, RootsOfDegreesOneToSevenAgreeWithNumpy)
{
    const std::vector<RootCase> cases = rootCases();
    std::string requests;
    for (const RootCase& c : cases)
        requests += std::string("roots ") + c.name + ' ' + analogtest::poly(ascending(c.polynomial)) + '\n';
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    for (const RootCase& c : cases) {
        bool ok = false;
        const std::vector<Root> ours = ourRoots(c.polynomial, &ok);
        EXPECT_TRUE(ok) << c.name;
        const std::vector<double>& v = ref.at(c.name);
        std::vector<Root> reference;
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            reference.emplace_back(v[i], v[i + 1]);
        expectSameRoots(ours, reference, c.tolerance, c.name);
    }
}

TEST(PolynomialRootsTest, ComplexPairsComePositiveImaginaryFirstAndConjugate)
{
    for (const RootCase& c : rootCases()) {
        const std::vector<Root> roots = ourRoots(c.polynomial);
        for (size_t i = 0; i < roots.size(); ++i) {
            if (std::fabs(roots[i].imag()) < 1e-6)
                continue;
            ASSERT_LT(i + 1, roots.size()) << c.name;
            EXPECT_GT(roots[i].imag(), 0.0) << c.name;
            EXPECT_DOUBLE_EQ(roots[i].real(), roots[i + 1].real()) << c.name;
            EXPECT_DOUBLE_EQ(roots[i].imag(), -roots[i + 1].imag()) << c.name;
            ++i;
        }
    }
}

TEST(PolynomialRootsTest, QuadraticOrdersItsRoots)
{
    double re[2], im[2];
    dsp::solveQuadratic(-3.0, 2.0, re, im);
    EXPECT_DOUBLE_EQ(re[0], 2.0);
    EXPECT_DOUBLE_EQ(re[1], 1.0);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_EQ(im[1], 0.0);
    dsp::solveQuadratic(0.0, 1.0, re, im);
    EXPECT_EQ(re[0], 0.0);
    EXPECT_EQ(re[1], 0.0);
    EXPECT_DOUBLE_EQ(im[0], 1.0);
    EXPECT_DOUBLE_EQ(im[1], -1.0);
}

TEST(PolynomialRootsTest, CubicTakesTheNewtonRootFirstOrFallsBackToTheClosedForm)
{
    double re[3], im[3];
    // (x + 30.5)(x² + 2x + 5): Newton from −30 settles on −30.5, and the pair
    // comes from the deflated quadratic.
    dsp::solveCubic(32.5, 66.0, 152.5, re, im);
    EXPECT_NEAR(re[0], -30.5, 1e-12);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_NEAR(re[1], -1.0, 1e-9);
    EXPECT_NEAR(im[1], 2.0, 1e-9);
    EXPECT_NEAR(im[2], -2.0, 1e-9);

    // (x + 5000)((x + 100)² + 100²): from −30 the search wanders around the
    // complex pair and does not settle in ten steps; the closed form answers,
    // real root first.
    const double a = 5200.0, b = 1020000.0, c = 1e8;
    double closedRe[3], closedIm[3];
    dsp::solveCubic(a, b, c, re, im);
    dsp::solveCubicClosedForm(a, b, c, closedRe, closedIm);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(re[i], closedRe[i]);
        EXPECT_EQ(im[i], closedIm[i]);
    }
    EXPECT_NEAR(re[0], -5000.0, 1e-8);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_NEAR(re[1], -100.0, 1e-8);
    EXPECT_NEAR(std::fabs(im[1]), 100.0, 1e-5);  // √3/2 is taken as 0.8660254
}

TEST(PolynomialRootsTest, SmallRootsAreNotAcceptedEarly)
{
    // An absolute bound of 0.01 on the cubic's value would stop the search far
    // from these roots; the relative bound finds them.
    double re[3], im[3];
    dsp::solveCubic(0.006, 1.1e-5, 6e-9, re, im);
    std::vector<double> real(re, re + 3);
    std::sort(real.begin(), real.end());
    EXPECT_NEAR(real[0], -0.003, 1e-9);
    EXPECT_NEAR(real[1], -0.002, 1e-9);
    EXPECT_NEAR(real[2], -0.001, 1e-9);
}

TEST(PolynomialRootsTest, NearlyDoubleRootsKeepTheTrigonometricFormFinite)
{
    // Three real roots, two of them a hair apart: rounding puts the cosine
    // just beyond 1, where an unclamped acos gives NaN.
    const double a = -0.47797309437511615;
    const double b = -1.7536724404909934;
    const double c = -0.66522253299294265;
    double re[3], im[3];
    dsp::solveCubicClosedForm(a, b, c, re, im);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::isfinite(re[i])) << i;
        EXPECT_EQ(im[i], 0.0);
        const double value = ((re[i] + a) * re[i] + b) * re[i] + c;
        EXPECT_NEAR(value, 0.0, 1e-9) << i;
    }
}

TEST(PolynomialRootsTest, FailuresAreReportedWithoutStaleRoots)
{
    // A zero leading coefficient: nothing to divide by.
    AnalogPolynomial zeroLead = fromRoots({-1.0, -2.0, -3.0, -4.0});
    zeroLead.coefficients[4] = 0.0f;
    bool ok = true;
    for (const Root& r : ourRoots(zeroLead, &ok))
        EXPECT_TRUE(std::isnan(r.real()) && std::isnan(r.imag()));
    EXPECT_FALSE(ok);

    // A NaN or infinite coefficient: refused before any iteration (balancing
    // a NaN row would never end), every entry NaN, not what the caller's
    // arrays held before.
    for (float bad : {std::nanf(""), INFINITY}) {
        AnalogPolynomial broken = fromRoots({-1.0, -2.0, -3.0, -4.0, -5.0});
        broken.coefficients[2] = bad;
        for (const Root& r : ourRoots(broken, &ok))
            EXPECT_TRUE(std::isnan(r.real()) && std::isnan(r.imag()));
        EXPECT_FALSE(ok);
    }

    // Degree 0 has no root: nothing is written, and that is no failure.
    AnalogPolynomial constant;
    constant.coefficients[0] = 5.0f;
    constant.count = 1;
    double re = 7.0, im = 7.0;
    EXPECT_TRUE(dsp::findPolynomialRoots(constant, &re, &im));
    EXPECT_EQ(re, 7.0);
    EXPECT_EQ(im, 7.0);
}

// Column-major n × n products.
std::vector<double> multiply(const std::vector<double>& a, const std::vector<double>& b, int n,
                             int nm)
{
    std::vector<double> c(size_t(nm * nm), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                c[size_t(j * nm + i)] += a[size_t(k * nm + i)] * b[size_t(j * nm + k)];
    return c;
}

TEST(EispackTest, QrIterationReportsTheEigenvaluesItCouldNotFind)
{
    // A NaN in the Hessenberg matrix: no subdiagonal element ever tests
    // small, the 30·n iterations run out and ierr names the first eigenvalue
    // left; the entries below it are untouched.
    constexpr int nm = 4;
    constexpr int n = 4;
    std::vector<double> h(size_t(nm * nm), 0.0);
    for (int i = 0; i < n; ++i)
        h[size_t(i * nm + i)] = double(i + 1);
    for (int i = 0; i + 1 < n; ++i) {
        h[size_t(i * nm + i + 1)] = 1.0;  // subdiagonal
        h[size_t((i + 1) * nm + i)] = 0.5;
    }
    h[size_t(3 * nm + 2)] = std::nan("");
    std::vector<double> wr(n, 42.0), wi(n, 42.0);
    int32_t ierr = 0;
    dsp::eispack::hqr(nm, n, 1, n, h.data(), wr.data(), wi.data(), ierr);
    EXPECT_GT(ierr, 0);
    for (int i = 0; i < ierr; ++i)
        EXPECT_EQ(wr[size_t(i)], 42.0) << i;
}

TEST(EispackTest, TheTransformsTakeTheMatrixToItsHessenbergForm)
{
    // A non-symmetric matrix with rows of very different scale (balancing
    // matters) and an isolated eigenvalue in the last row.
    constexpr int nm = 6;
    constexpr int n = 5;
    const double rows[n][n] = {
        {4.0, 1e3, -2.0, 0.5, 3.0},
        {1e-3, 2.0, 0.7, -1.0, 0.2},
        {3.0, -5e2, 1.0, 2.0, -1.0},
        {-0.2, 40.0, 0.3, -3.0, 0.6},
        {0.0, 0.0, 0.0, 0.0, 7.0},
    };
    std::vector<double> a(size_t(nm * nm), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[size_t(j * nm + i)] = rows[i][j];
    const std::vector<double> original = a;

    std::vector<double> work = a, z(size_t(nm * nm), 0.0), scale(nm, 0.0);
    std::vector<int32_t> interchanges(nm, 0);
    int32_t ierr = -1;
    dsp::eispack::rg(nm, n, work.data(), nullptr, nullptr, 1, z.data(), interchanges.data(),
                     scale.data(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(scale[4], 5.0);  // the isolated row stays where it is

    // rg with matz = 1 leaves the reduced matrix in `work` and X = the
    // back-transformed accumulation in z: A·X = X·H, H the Hessenberg part.
    std::vector<double> h(size_t(nm * nm), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= std::min(j + 1, n - 1); ++i)
            h[size_t(j * nm + i)] = work[size_t(j * nm + i)];
    const std::vector<double> left = multiply(original, z, n, nm);
    const std::vector<double> right = multiply(z, h, n, nm);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(left[size_t(j * nm + i)], right[size_t(j * nm + i)], 1e-9 * 1e3)
                << i << "," << j;

    // The eigenvalue route on the same matrix: the trace and the isolated 7.
    work = a;
    std::vector<double> wr(n, 0.0), wi(n, 0.0);
    dsp::eispack::rg(nm, n, work.data(), wr.data(), wi.data(), 0, nullptr, interchanges.data(),
                     scale.data(), ierr);
    EXPECT_EQ(ierr, 0);
    double trace = 0.0;
    for (int i = 0; i < n; ++i)
        trace += wr[size_t(i)];
    EXPECT_NEAR(trace, 4.0 + 2.0 + 1.0 - 3.0 + 7.0, 1e-9);
    EXPECT_EQ(wr[4], 7.0);
    EXPECT_EQ(wi[4], 0.0);

    // A matrix larger than its storage is refused.
    dsp::eispack::rg(4, 5, work.data(), wr.data(), wi.data(), 0, nullptr, interchanges.data(),
                     scale.data(), ierr);
    EXPECT_EQ(ierr, 50);
}

}  // namespace
