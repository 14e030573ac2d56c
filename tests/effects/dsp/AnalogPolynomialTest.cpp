// The analog polynomial record: trimming, making monic, and its arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/AnalogPolynomial.h"

namespace {

using dsp::AnalogPolynomial;

// Copies the list as it stands and trims nothing, so zeros at the end still count. Entry i is the
// coefficient of x^i: {1, 2, 4} is 1 + 2x + 4x². The list must fit the record's array.
AnalogPolynomial polynomialFromFloats(std::vector<float> ascending)
{
    AnalogPolynomial p;
    p.count = static_cast<int32_t>(ascending.size());
    for (size_t i = 0; i < ascending.size(); ++i)
        p.coefficients[i] = ascending[i];
    return p;
}

void expectPolynomial(const AnalogPolynomial& p, std::vector<float> ascending)
{
    // A wrong count returns from this helper before the loop, but the calling test goes on. The
    // values are compared exactly, with -0 equal to 0.
    ASSERT_EQ(p.count, static_cast<int32_t>(ascending.size()));
    for (size_t i = 0; i < ascending.size(); ++i)
        EXPECT_EQ(p.coefficients[i], ascending[i]) << "coefficient " << i;
}

TEST(AnalogPolynomialTest, TrimOrderDropsZeroTopCoefficients)
{
    struct Case
    {
        std::vector<float> in;
        int32_t count;
    };
    // The count never drops below 1, so the zero polynomial keeps one coefficient.
    const Case cases[] = {
        {{3, 0, 0, 0}, 1},
        {{0, 0, 0, 0}, 1},
        {{1, 2, -0.0f, 0}, 2},
        {{1, 2, std::nanf(""), 0}, 2},   // NaN counts as zero
        {{1, 2, 1e-40f, 0}, 3},          // a denormal does not
        {{1, 2, 3, 4}, 4},
    };
    for (const Case& c : cases) {
        AnalogPolynomial p = polynomialFromFloats(c.in);
        p.trimOrder();
        EXPECT_EQ(p.count, c.count);
    }
}

TEST(AnalogPolynomialTest, MakeMonicDividesByTheLeadingCoefficient)
{
    AnalogPolynomial p = polynomialFromFloats({1, 2, 4});
    EXPECT_EQ(p.makeMonic(), 4.0f);
    expectPolynomial(p, {0.25f, 0.5f, 1.0f});

    // Nothing to divide by: unchanged, and 0 says so.
    AnalogPolynomial zero = polynomialFromFloats({1, 2, 0});
    // The top is whatever sits at count - 1, here the stored 0: makeMonic does not trim down to
    // the 2 first, and the count stays 3.
    EXPECT_EQ(zero.makeMonic(), 0.0f);
    expectPolynomial(zero, {1, 2, 0});
}

TEST(AnalogPolynomialTest, ArithmeticKeepsCountsAndTrims)
{
    AnalogPolynomial a = polynomialFromFloats({3, 0, 1});
    // (x² + 3) - (x² + 1): the squares cancel, and both zeros above the 2 are dropped.
    a.subtract(polynomialFromFloats({1, 0, 1}));
    expectPolynomial(a, {2});

    AnalogPolynomial s = polynomialFromFloats({0, 1});
    s.subtract(polynomialFromFloats({0, 1}));
    expectPolynomial(s, {0});

    AnalogPolynomial one = polynomialFromFloats({1});
    // The longer operand raises the count from 1 to 3, with the missing coefficients taken as 0.
    one.subtract(polynomialFromFloats({0, 0, 1}));
    expectPolynomial(one, {1, -0.0f, -1});

    AnalogPolynomial shorter = polynomialFromFloats({1, 1});
    shorter.add(polynomialFromFloats({1, 1, 5}));
    expectPolynomial(shorter, {2, 2, 5});

    expectPolynomial(polynomialFromFloats({1, 1}).product(polynomialFromFloats({1, -1})), {1, 0, -1});
    // Degree 4 times degree 4 needs nine coefficients; the expected answer is the plain zero
    // polynomial, not a cut-off product.
    expectPolynomial(polynomialFromFloats({1, 1, 1, 1, 1}).product(polynomialFromFloats({1, 1, 1, 1, 1})), {0});
    expectPolynomial(polynomialFromFloats({0, 1}).sum(polynomialFromFloats({0, -1})), {0});
    expectPolynomial(polynomialFromFloats({1, 2, 3}).difference(polynomialFromFloats({1})), {0, 2, 3});
    expectPolynomial(polynomialFromFloats({1}).difference(polynomialFromFloats({1, 2, 3})), {0, -2, -3});
}

TEST(AnalogPolynomialTest, GarbageCountsStayInsideTheRecord)
{
    AnalogPolynomial p = polynomialFromFloats({1, 2});
    p.count = 1000;
    p.trimOrder();
    EXPECT_LE(p.count, AnalogPolynomial::kMaxCoefficients);
    AnalogPolynomial q = polynomialFromFloats({1});
    // A negative count acts as an empty polynomial: the stored 1 is ignored, so the constant term
    // is 0 - 1 = -1, where 1 - 1 would give 0.
    q.count = -5;
    q.subtract(polynomialFromFloats({1, 1}));
    expectPolynomial(q, {-1, -1});
}

}  // namespace
