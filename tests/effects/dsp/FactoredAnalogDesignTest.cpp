// Third- and fourth-order analog transfer functions split into sections:
// which roots land where, and the cascades against scipy.signal.freqs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/effects/dsp/AnalogReference.h"
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/FactoredAnalogDesign.h"

namespace {

using dsp::AnalogPolynomial;
using dsp::Biquad;
using dsp::OnePoleFilter;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

AnalogPolynomial polynomialFromDoubles(std::vector<double> ascending)
{
    AnalogPolynomial p;
    p.count = int32_t(ascending.size());
    for (size_t i = 0; i < ascending.size(); ++i)
        p.coefficients[i] = float(ascending[i]);
    return p;
}

using dsptest::ascending;

// s² + 2ζω·s + ω²
AnalogPolynomial pair(double hz, double zeta)
{
    const double w = kTwoPi * hz;
    return polynomialFromDoubles({w * w, 2.0 * zeta * w, 1.0});
}

struct Split
{
    std::string key;
    AnalogPolynomial num, den;
    float rate;
    double toleranceDb;
};

// (s + a)(s + b)(s + c) in ascending powers.
AnalogPolynomial realCubic(double a, double b, double c, double lead = 1.0)
{
    return polynomialFromDoubles({lead * a * b * c, lead * (a * b + a * c + b * c), lead * (a + b + c), lead});
}

TEST(FactoredAnalogDesignTest, ThirdOrderCascadesFollowTheAnalogResponse)
{
    const double w = kTwoPi * 1000.0;
    // (ω/(s + ω))·ω²/(s² + ωs + ω²) written out: a third-order Butterworth.
    const AnalogPolynomial butterworth = polynomialFromDoubles({w * w * w, 2.0 * w * w, 2.0 * w, 1.0});
    const std::vector<Split> cases = {
        {"lowpass", polynomialFromDoubles({w * w * w}), butterworth, 48000.0f, 0.6},
        {"highpass", polynomialFromDoubles({0, 0, 0, 1}), butterworth, 48000.0f, 0.2},
        // The first-order section's rule holds its real pole's level at DC
        // and at the Nyquist frequency, not the slope between: up to about
        // 0.9 dB off near 0.45·rate.
        {"onezero", polynomialFromDoubles({w * w * 2.0, w * w / 1000.0}), butterworth, 44100.0f, 1.0},
        {"twozeros", polynomialFromDoubles({w * w * w, 0.0, w}), butterworth, 44100.0f, 1.0},
        // A tone-stack-like band-pass: a zero at DC, zeros at 200 Hz and
        // 3 kHz, real poles at 40 Hz, 600 Hz and 9 kHz.
        {"realpoles", realCubic(0.0, kTwoPi * 200, kTwoPi * 3000, 0.5),
         realCubic(kTwoPi * 40, kTwoPi * 600, kTwoPi * 9000), 44100.0f, 0.6},
        {"resonant", polynomialFromDoubles({1.0, 0.0, 0.0, 0.0}), polynomialFromDoubles({1.0, 1e-4 * 3.0, 1e-8 * 2.0, 1e-12 * 1.5}),
         96000.0f, 0.6},
    };
    std::string requests;
    for (const Split& c : cases) {
        const std::vector<double> hz = analogtest::logFrequencies(20.0, 0.45 * c.rate, 120);
        requests += "analog " + c.key + ' ' + analogtest::poly(ascending(c.num)) + ' '
                    + analogtest::poly(ascending(c.den)) + ' ' + analogtest::poly(hz) + '\n';
    }
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    for (const Split& c : cases) {
        Biquad matched, plain;
        OnePoleFilter matchedFirst, plainFirst;
        matched.sampleRate = plain.sampleRate = matchedFirst.sampleRate = plainFirst.sampleRate = c.rate;
        ASSERT_TRUE(dsp::splitAnalogDesign(matched, matchedFirst, c.num, c.den, 1)) << c.key;
        ASSERT_TRUE(dsp::splitAnalogDesign(plain, plainFirst, c.num, c.den, 0)) << c.key;
        const std::vector<double> hz = analogtest::logFrequencies(20.0, 0.45 * c.rate, 120);
        const std::vector<double>& expected = ref.at(c.key);
        ASSERT_EQ(expected.size(), hz.size());
        // Levels more than 60 dB under the peak count as that floor.
        const double floor = *std::max_element(expected.begin(), expected.end()) - 60.0;
        double matchedError = 0.0, plainError = 0.0;
        for (size_t k = 0; k < hz.size(); ++k) {
            const double e = std::max(expected[k], floor);
            matchedError = std::max(matchedError, std::fabs(std::max(analogtest::sectionDb({&matched}, {&matchedFirst}, hz[k], c.rate), floor) - e));
            plainError = std::max(plainError, std::fabs(std::max(analogtest::sectionDb({&plain}, {&plainFirst}, hz[k], c.rate), floor) - e));
        }
        EXPECT_LT(matchedError, c.toleranceDb) << c.key << " (plain: " << plainError << " dB)";
        EXPECT_LT(matchedError, plainError + 0.1) << c.key;
    }
}

TEST(FactoredAnalogDesignTest, ThirdOrderSplitPutsTheRootsWhereTheRulesSay)
{
    const float rate = 48000.0f;
    // Three real poles at −100, −2000, −30000 rad/s: the first root the cubic
    // solver finds (the one nearest −30 by Newton) goes to the first-order
    // section, the other two to the biquad.
    const AnalogPolynomial den = polynomialFromDoubles({100.0 * 2000.0 * 30000.0, 100.0 * 2000.0 + 100.0 * 30000.0 + 2000.0 * 30000.0,
                                       32100.0, 1.0});
    Biquad b;
    OnePoleFilter f;
    b.sampleRate = f.sampleRate = rate;
    ASSERT_TRUE(dsp::splitAnalogDesign(b, f, polynomialFromDoubles({6e9}), den, 0));
    OnePoleFilter expected;
    expected.sampleRate = rate;
    expected.setFromAnalogMatched(0.0f, 100.0f, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(f.a1, expected.a1);
    EXPECT_FLOAT_EQ(f.b0, expected.b0);
    // Flag 0: the biquad by the plain transform of (K/100)/((s + 2000)(s + 30000)).
    Biquad plain;
    plain.sampleRate = rate;
    plain.setFromAnalog(0.0f, 0.0f, float(6e9 / 100.0), 1.0f, 32000.0f, 6e7f);
    EXPECT_FLOAT_EQ(b.b0, plain.b0);
    EXPECT_FLOAT_EQ(b.a1, plain.a1);
    EXPECT_FLOAT_EQ(b.a2, plain.a2);
    // DC: the whole cascade keeps the analog DC gain 1.
    EXPECT_NEAR(analogtest::sectionDb({&b}, {&f}, 0.0, rate), 0.0, 1e-4);
}

TEST(FactoredAnalogDesignTest, LowerOrdersGoWholeToOneSectionAndImproperOnesAreRefused)
{
    const float rate = 44100.0f;
    Biquad b;
    OnePoleFilter f;
    b.sampleRate = f.sampleRate = rate;
    // Second order: the biquad alone.
    ASSERT_TRUE(dsp::splitAnalogDesign(b, f, polynomialFromDoubles({4e6}), polynomialFromDoubles({4e6, 2e3, 1.0, 0.0}), 1));
    EXPECT_EQ(f.b0, 1.0f);
    EXPECT_EQ(f.a1, 0.0f);
    EXPECT_NEAR(analogtest::sectionDb({&b}, {}, 0.0, rate), 0.0, 1e-3);
    // First order: the first-order section alone.
    ASSERT_TRUE(dsp::splitAnalogDesign(b, f, polynomialFromDoubles({0.0, 1.0}), polynomialFromDoubles({6283.0, 1.0}), 1));
    EXPECT_EQ(b.b0, 1.0f);
    EXPECT_EQ(b.a2, 0.0f);
    EXPECT_EQ(f.b0 + f.b1, 0.0f);  // a zero at DC
    // More zeros than poles, and a zero denominator: refused, nothing changes.
    const Biquad before = b;
    EXPECT_FALSE(dsp::splitAnalogDesign(b, f, polynomialFromDoubles({1, 1, 1}), polynomialFromDoubles({1, 1}), 1));
    EXPECT_FALSE(dsp::splitAnalogDesign(b, f, polynomialFromDoubles({1}), polynomialFromDoubles({0, 0}), 1));
    EXPECT_EQ(b.b0, before.b0);
    EXPECT_EQ(b.a1, before.a1);
}

TEST(FactoredAnalogDesignTest, FourthOrderPairSortsThePolesAndGivesTheGainToTheSecondSection)
{
    const float rate = 48000.0f;
    // Denominator factors: a resonant pair at 300 Hz (real part −0.2·ω) and
    // a damped pair at 3 kHz (real part −0.9·ω, far more negative).
    const AnalogPolynomial lowPair = pair(300.0, 0.2);
    const AnalogPolynomial highPair = pair(3000.0, 0.9);
    Biquad first, second;
    first.sampleRate = second.sampleRate = rate;
    ASSERT_TRUE(dsp::designBiquadPairFromFactors(first, second, polynomialFromDoubles({2.0}), polynomialFromDoubles({3.0}), lowPair,
                                                 highPair));
    // The first section holds the 3 kHz pair with gain 1: DC level 1/ω².
    const double wHigh = kTwoPi * 3000.0;
    const double wLow = kTwoPi * 300.0;
    EXPECT_NEAR(analogtest::sectionDb({&first}, {}, 0.0, rate), 20.0 * std::log10(1.0 / (wHigh * wHigh)), 1e-3);
    // The second holds the 300 Hz pair and the overall gain 2·3 = 6.
    EXPECT_NEAR(analogtest::sectionDb({&second}, {}, 0.0, rate), 20.0 * std::log10(6.0 / (wLow * wLow)), 1e-3);

    // The cascade against freqs of the whole product.
    const AnalogPolynomial den = lowPair.product(highPair);
    const std::vector<double> hz = analogtest::logFrequencies(20.0, 0.45 * rate, 100);
    const analogtest::Reference ref = analogtest::runReference(
        "analog pair " + analogtest::poly({6.0}) + ' ' + analogtest::poly(ascending(den)) + ' '
        + analogtest::poly(hz) + '\n');
    ANALOG_REQUIRE_REFERENCE(ref);
    const std::vector<double>& expected = ref.at("pair");
    ASSERT_EQ(expected.size(), hz.size());
    const double floor = *std::max_element(expected.begin(), expected.end()) - 60.0;
    for (size_t k = 0; k < hz.size(); ++k)
        EXPECT_NEAR(std::max(analogtest::sectionDb({&first, &second}, {}, hz[k], rate), floor),
                    std::max(expected[k], floor), 0.5)
            << hz[k];
}

TEST(FactoredAnalogDesignTest, FourthOrderPairRefusesWhatItCannotPair)
{
    Biquad first, second;
    first.sampleRate = second.sampleRate = 48000.0f;
    first.b0 = 0.5f;
    second.b0 = 0.25f;
    // A third-order denominator.
    EXPECT_FALSE(dsp::designBiquadPairFromFactors(first, second, polynomialFromDoubles({1.0}), polynomialFromDoubles({1.0}),
                                                  pair(100.0, 0.5), polynomialFromDoubles({10.0, 1.0})));
    // A numerator whose real root (the leftmost) has no real partner.
    const AnalogPolynomial realThenPair = polynomialFromDoubles({5000.0, 1.0}).product(pair(200.0, 0.3));
    EXPECT_FALSE(dsp::designBiquadPairFromFactors(first, second, realThenPair, polynomialFromDoubles({1.0}),
                                                  pair(100.0, 0.5), pair(1000.0, 0.5)));
    EXPECT_EQ(first.b0, 0.5f);
    EXPECT_EQ(second.b0, 0.25f);
}

TEST(FactoredAnalogDesignTest, CubicBisectionAndDeflation)
{
    // The answer is the middle of the last bracket, no wider than 0.1: within
    // 0.05 of the root (the last midpoint tried may lie 0.1 away).
    struct Case
    {
        double roots[3];  // the first lies in the interval
        float low, high;
    };
    const Case cases[] = {
        {{2.0, 1.0, 3.0}, 1.5f, 2.7f},
        {{-0.37, -5.0, -9.0}, -1.0f, 0.0f},
        {{-7.77, -100.0, -300.0}, -10.0f, 0.0f},
        {{-1234.5, -20000.0, -90000.0}, -3000.0f, 0.0f},  // a tone stack's pole, rad/s
    };
    for (const Case& k : cases) {
        const double a = k.roots[0], b = k.roots[1], r = k.roots[2];
        const dsp::CubicPolynomial cubic{float(-a * b * r), float(a * b + a * r + b * r), float(-(a + b + r)), 1.0f};
        EXPECT_NEAR(cubic.bisectRoot(k.low, k.high), a, 0.05 + 1e-4) << a;
    }
    dsp::CubicPolynomial c{-6.0f, 11.0f, -6.0f, 1.0f};  // (x − 1)(x − 2)(x − 3)
    EXPECT_EQ(c.bisectRoot(3.5f, 9.0f), 1000.0f);  // no sign change
    dsp::CubicPolynomial d = c;
    EXPECT_FLOAT_EQ(d.deflate(1.0f), 6.0f);  // (x − 2)(x − 3) = x² − 5x + 6
    EXPECT_FLOAT_EQ(d.c1, -5.0f);
    EXPECT_FLOAT_EQ(d.c2, 1.0f);
    dsp::CubicPolynomial e{0.0f, 2.0f, 3.0f, 1.0f};  // x(x + 1)(x + 2)
    EXPECT_FLOAT_EQ(e.deflate(0.0f), 2.0f);
}

}  // namespace
