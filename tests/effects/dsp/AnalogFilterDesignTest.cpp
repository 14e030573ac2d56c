// The analog design object: classification and analysis of second-order
// prototypes, the bilinear transform of orders 0 to 5 against
// scipy.signal.bilinear, the double-precision section against lfilter, and
// the first-order matching.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effects/dsp/AnalogFilterDesign.h"
#include "tests/effects/dsp/AnalogReference.h"
#include "effects/dsp/OnePoleFilter.h"

namespace {

using dsp::AnalogFilterSection;
using dsp::AnalogSectionKind;

// Design objects cannot be copied: built on the heap.
std::unique_ptr<AnalogFilterSection> section(std::vector<double> num, std::vector<double> den,
                                             int order = 2)
{
    // Coefficients are given in ascending powers of s, so index 0 is the constant term. The lists
    // are copied without a length check and must fit the arrays of the section.
    auto s = std::make_unique<AnalogFilterSection>(order);
    for (size_t i = 0; i < num.size(); ++i)
        s->analogNumerator[i] = num[i];
    for (size_t i = 0; i < den.size(); ++i)
        s->analogDenominator[i] = den[i];
    return s;
}

// Signs and sizes of the terms play no part: a band-pass with N1 = -1 is still a band-pass. With
// all three terms zero there is no kind to report.
TEST(AnalogFilterDesignTest, ClassifyLooksOnlyAtWhichNumeratorTermsAreZero)
{
    // A plain comparison with zero would call NaN non-zero and turn the case {NaN, 0, 1} into a
    // notch instead of a high-pass.
    const double nan = std::nan("");
    struct Case
    {
        std::vector<double> num;  // N0, N1, N2
        AnalogSectionKind kind;
    };
    const Case cases[] = {
        {{0, 0, 2}, AnalogSectionKind::HighPass},
        {{3, 0, 0}, AnalogSectionKind::LowPass},
        {{0, -1, 0}, AnalogSectionKind::BandPass},
        {{1, 0, 1}, AnalogSectionKind::Notch},
        {{1, 1, 1}, AnalogSectionKind::General},
        {{1, 1, 0}, AnalogSectionKind::LowPassWithZero},
        {{0, 1, 1}, AnalogSectionKind::HighPassWithZero},
        {{0, 0, 0}, AnalogSectionKind::Unsupported},
        {{nan, 0, 1}, AnalogSectionKind::HighPass},  // NaN counts as zero
        {{-0.0, 2, 0}, AnalogSectionKind::BandPass},
    };
    for (const Case& c : cases)
        EXPECT_EQ(section(c.num, {1, 1, 1})->classify(), c.kind);
}

TEST(AnalogFilterDesignTest, AnalyseMeasuresTheSectionAndLeavesItAsItWas)
{
    // 4·(s² + 0.5·(ω/2)·s + (ω/2)²) / (s² + 0.2·ω·s + ω²) with ω = 1000:
    // gain N0/D0 = 1, zero parameter √(N2/G) = 2, numerator damping 0.5.
    const double w = 1000.0;
    // In numbers the numerator is {1e6, 1000, 4} and the denominator {1e6, 200, 1}. The numerator
    // damping is N1/√(N0·N2) = 1000/2000 = 0.5, and the damping is D1/√(D0·D2) = 200/1000 = 0.2.
    const auto s = section({w * w, 4.0 * 0.5 * w / 2.0, 4.0}, {w * w, 0.2 * w, 1.0});
    const double rate = 48000.0;
    const dsp::AnalogSectionParams p = s->analyse(rate);
    EXPECT_DOUBLE_EQ(p.gain, 1.0);
    EXPECT_DOUBLE_EQ(p.zeroParameter, 2.0);
    EXPECT_DOUBLE_EQ(p.numeratorDamping, 0.5);
    EXPECT_DOUBLE_EQ(p.damping, 0.2);
    EXPECT_DOUBLE_EQ(p.naturalFrequency, w);
    // Half the sample rate as an angular frequency: 2π · rate/2 = π · rate.
    const double wn = std::numbers::pi * rate;
    // The magnitude at s = j·wn: the even powers form the real part N0 - N2·wn² and the odd one
    // the imaginary part N1·wn. N1 equals w here, hence the product w · wn.
    const double expected = std::hypot(w * w - 4.0 * wn * wn, w * wn)
                            / std::hypot(w * w - wn * wn, 0.2 * w * wn);
    EXPECT_NEAR(p.nyquistMagnitude, expected, 1e-12);
    // The middle numerator term must come back unchanged, since callers may go on to transform the
    // same section.
    EXPECT_EQ(s->analogNumerator[1], 4.0 * 0.5 * w / 2.0);

    // Band-pass: the gain is N1/√D0; high-pass with zero: N1/(N2·√D0).
    EXPECT_DOUBLE_EQ(section({0, 6000, 0}, {w * w, w, 1})->analyse(rate).gain, 6.0);
    // 3000 / (2 · 1000) = 1.5.
    EXPECT_DOUBLE_EQ(section({0, 3000, 2}, {w * w, w, 1})->analyse(rate).zeroParameter, 1.5);
}

TEST(AnalogFilterDesignTest, BilinearTransformOfOrdersZeroToFiveAgreesWithScipy)
{
    const double rate = 44100.0;
    // Prototypes with coefficients spread over many decades, as in rad/s.
    const std::vector<std::vector<double>> dens = {
        {2.0},
        {6283.0, 1.0},
        {3.9e7, 8.8e3, 1.0},
        {2.4e11, 7.9e7, 1.25e4, 1.0},
        {1.5e15, 4.3e11, 5.5e7, 5.1e3, 1.0},
        {9.9e18, 3.1e15, 4.4e11, 3.0e7, 1.1e4, 1.0},
    };
    // The zeros at either end matter: they cover numerators of lower degree than the denominator
    // as well as ones without a constant term.
    const std::vector<std::vector<double>> nums = {
        {3.0},
        {0.0, 2.0},
        {3.9e7, 0.0, 0.5},
        {0.0, 0.0, 7.0e3, 1.0},
        {1.5e15, 0.0, 0.0, 0.0, 0.0},
        {0.0, 1.0, 2.0, 3.0, 4.0, 5.0},
    };
    // All six orders go into one request text, so the reference runs once; the names o0 to o5 find
    // the answers again.
    std::string requests;
    for (int order = 0; order <= 5; ++order)
        requests += "bilinear o" + std::to_string(order) + ' ' + testsupport::referenceNumber(rate)
                    + ' ' + analogtest::poly(nums[size_t(order)]) + ' '
                    + analogtest::poly(dens[size_t(order)]) + '\n';
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    for (int order = 0; order <= 5; ++order) {
        double den[6] = {}, num[6] = {};
        // Denominators come before numerators, in the analog inputs and in the digital outputs
        // alike; swapping them would give the inverse filter.
        ASSERT_TRUE(dsp::bilinearTransform(rate, dens[size_t(order)].data(), nums[size_t(order)].data(),
                                           den, num, order, true));
        const std::vector<double>& v = ref.at("o" + std::to_string(order));
        // One leading value, then order + 1 numerator and order + 1 denominator coefficients. For
        // order 2 that makes 7 values, with the numerator at 1 to 3 and the denominator at 4 to 6.
        ASSERT_EQ(v.size(), size_t(1 + 2 * (order + 1))) << order;
        for (int i = 0; i <= order; ++i) {
            // The tolerance is absolute for coefficients near zero and relative for large ones, so
            // exact zeros in the reference do not ask for an exact match.
            EXPECT_NEAR(num[i], v[size_t(1 + i)], 1e-10 * (1.0 + std::fabs(v[size_t(1 + i)]))) << order;
            EXPECT_NEAR(den[i], v[size_t(2 + order + i)], 1e-10 * (1.0 + std::fabs(v[size_t(2 + order + i)])))
                << order;
        }
    }

    // Orders outside 0..5 leave the digital arrays as they were.
    double den[8] = {7, 7, 7, 7, 7, 7, 7, 7}, num[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // Eight entries leave room for the seven coefficients of order 6, so the refusal is tested
    // without reading past the arrays.
    const double big[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(dsp::bilinearTransform(rate, big, big, den, num, 6, true));
    EXPECT_FALSE(dsp::bilinearTransform(rate, big, big, den, num, -1, true));
    // Each pair must still be 7 + 7.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(den[i] + num[i], 14.0);
}

TEST(AnalogFilterDesignTest, DoublePrecisionSectionFiltersLikeLfilter)
{
    // The corner is √3.9e7 ≈ 6245 rad/s, which is about 994 Hz.
    const auto highPass = section({0, 0, 1}, {3.9e7, 4.4e3, 1});  // 1 kHz
    AnalogFilterSection& s = *highPass;
    ASSERT_TRUE(dsp::bilinearTransform(48000.0, s.analogDenominator, s.analogNumerator,
                                       s.digitalDenominator, s.digitalNumerator, 2, true));
    std::vector<double> x(64), y(64);
    // The unit impulse at sample 5 adds a broadband transient to the sine, so the whole response
    // is exercised and not just one frequency.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.37 * double(i)) + (i == 5 ? 1.0 : 0.0);
    s.processArray(x.data(), y.data(), int32_t(x.size()));
    // The leading denominator coefficient is sent as 1, because the section's recursion relies on
    // coefficients normalised by the transform.
    const std::string request =
        "lfilter h " + analogtest::poly({s.digitalNumerator[0], s.digitalNumerator[1], s.digitalNumerator[2]})
        + ' ' + analogtest::poly({1.0, s.digitalDenominator[1], s.digitalDenominator[2]}) + ' '
        + analogtest::poly(x) + '\n';
    const analogtest::Reference ref = analogtest::runReference(request);
    ANALOG_REQUIRE_REFERENCE(ref);
    const std::vector<double>& expected = ref.at("h");
    ASSERT_EQ(expected.size(), y.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], expected[i], 1e-12) << i;

    // A replacement with the same state length continues where it left off.
    AnalogFilterSection next(2);
    // Both coefficients and history have to match for the next sample to agree; copyState is
    // relied on for the history alone.
    std::copy(s.digitalNumerator, s.digitalNumerator + 3, next.digitalNumerator);
    std::copy(s.digitalDenominator, s.digitalDenominator + 3, next.digitalDenominator);
    next.copyState(s);
    // Exact equality is fair here: both sections do the same arithmetic on the same numbers.
    EXPECT_EQ(next.processSample(0.25), s.processSample(0.25));
    AnalogFilterSection longer(2, 4);
    // A marker value that would be seen in the other section if its history were copied despite
    // the state lengths of 4 and 2.
    longer.inputHistory[1] = 3.0;
    next.copyState(longer);  // another state length: nothing is copied
    EXPECT_NE(next.inputHistory[1], 3.0);
    next.clearState();
    EXPECT_EQ(next.inputHistory[1], 0.0);
    EXPECT_EQ(next.outputHistory[2], 0.0);
}

// The matching rewrites the analog prototype in place, so that an ordinary bilinear transform
// afterwards yields the matched digital filter. The one-pole filter's direct design serves as the
// reference.
TEST(AnalogFilterDesignTest, FirstOrderMatchingIsTheMatchedFirstOrderDesign)
{
    struct Case
    {
        double n1, n0, d1, d0;
    };
    const Case cases[] = {
        {0.0, 6283.0, 1.0, 6283.0},       // low-pass at 1 kHz
        {1.0, 0.0, 1.0, 31415.0},         // high-pass at 5 kHz
        {1.0, 62830.0, 1.0, 6283.0},      // low-frequency boost
        {0.25, 2.0e4, 1.0, 4.0e4},        // zero below the pole
        {2.0, 1.0e5, 1.0, 5.0e4},         // zero above the pole
    };
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const Case& c : cases) {
            // The cases list the s term first, while the section wants the constant term first, so
            // each pair is swapped here.
            const auto prototype = section({c.n0, c.n1}, {c.d0, c.d1}, 1);
            AnalogFilterSection& design = *prototype;
            ASSERT_TRUE(dsp::matchFirstOrder(design, rate));
            double den[2], num[2];
            ASSERT_TRUE(dsp::bilinearTransform(rate, design.analogDenominator, design.analogNumerator,
                                               den, num, 1, true));
            dsp::OnePoleFilter reference;
            reference.sampleRate = rate;
            reference.setFromAnalogMatched(float(c.n1), float(c.n0), float(c.d1), float(c.d0));
            // The reference works from float values, so agreement is asked only to 1e-6.
            EXPECT_NEAR(num[0], reference.b0, 1e-6);
            EXPECT_NEAR(num[1], reference.b1, 1e-6);
            // The two keep the feedback coefficient with opposite signs: the one-pole filter adds
            // a1 times the last output, the transform's denominator stands on the other side of
            // the equation.
            EXPECT_NEAR(-den[1], reference.a1, 1e-6);
        }
    }
    // An inverting low-pass keeps its sign: DC gain −2.
    const auto inverted = section({-2.0 * 6283.0, 0.0}, {6283.0, 1.0}, 1);
    ASSERT_TRUE(dsp::matchFirstOrder(*inverted, 48000.0));
    // The gain at DC is N0/D0 = -12566/6283 = -2. A design that worked from magnitudes alone would
    // lose the sign.
    EXPECT_NEAR(inverted->analogNumerator[0] / inverted->analogDenominator[0], -2.0, 1e-12);
    // A constant denominator has no corner to match.
    const auto constant = section({1.0, 1.0}, {1.0, 0.0}, 1);
    EXPECT_FALSE(dsp::matchFirstOrder(*constant, 48000.0));
    EXPECT_EQ(constant->analogNumerator[1], 1.0);
}

TEST(AnalogFilterDesignTest, OrdersBeyondTheFixedStorageAreHeldAtFive)
{
    // Order and state length are limited separately: 9 and 12 both become 5.
    AnalogFilterSection big(9, 12);
    EXPECT_EQ(big.order, dsp::kMaxAnalogOrder);
    EXPECT_EQ(big.stateLength, dsp::kMaxAnalogOrder);
    AnalogFilterSection defaulted(3);
    // Without a second argument the state length follows the order.
    EXPECT_EQ(defaulted.stateLength, 3);
}

}  // namespace
