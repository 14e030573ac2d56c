// Response matching: the built-in correction tables, the matched biquad
// designs against scipy (freqs for the analog prototype, freqz for our
// sections), the matched front ends, and the damaged-table path.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "effects/dsp/AnalogFilterDesign.h"
#include "tests/effects/dsp/AnalogReference.h"
#include "effects/dsp/Biquad.h"
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/ResponseCorrection.h"
#include "foundation/Resources.h"

namespace {

using dsp::AnalogSectionKind;
using dsp::Biquad;

using dsptest::kPi;

// (n2, n1, n0) / (d2, d1, d0)
struct Prototype
{
    double n2, n1, n0, d2, d1, d0;
    std::string analog() const { return analogtest::poly({n0, n1, n2}) + ' ' + analogtest::poly({d0, d1, d2}); }
};

// A prototype of a kind at f0 Hz with damping z and a zero level in dB (for
// the kinds that have one), scaled by `scale` throughout (D2 ≠ 1).
Prototype prototypeOf(AnalogSectionKind kind, double f0, double z, double levelDb, double scale = 1.0)
{
    const double w = 2.0 * kPi * f0;
    const double zp = std::pow(10.0, levelDb / 40.0);
    Prototype p{0, 0, 0, 1, z * w, w * w};
    switch (kind) {
    case AnalogSectionKind::HighPass: p.n2 = 1.0; break;
    case AnalogSectionKind::LowPass: p.n0 = w * w; break;
    case AnalogSectionKind::BandPass: p.n1 = z * w; break;
    case AnalogSectionKind::Notch: p.n2 = zp * zp; p.n0 = w * w; break;
    case AnalogSectionKind::LowPassWithZero: p.n1 = zp * zp * w; p.n0 = w * w; break;
    case AnalogSectionKind::HighPassWithZero: p.n2 = 1.0; p.n1 = zp * zp * w; break;
    default: p.n2 = zp * zp; p.n1 = 0.7 * zp * w; p.n0 = w * w; break;  // General
    }
    for (double* c : {&p.n2, &p.n1, &p.n0, &p.d2, &p.d1, &p.d0})
        *c *= scale;
    return p;
}

Biquad matched(const Prototype& p, float rate)
{
    Biquad b;
    b.sampleRate = rate;
    b.designFromAnalog(rate, float(p.n2), float(p.n1), float(p.n0), float(p.d2), float(p.d1), float(p.d0));
    return b;
}

Biquad plain(const Prototype& p, float rate)
{
    Biquad b;
    b.sampleRate = rate;
    b.setFromAnalog(float(p.n2), float(p.n1), float(p.n0), float(p.d2), float(p.d1), float(p.d0));
    return b;
}

double analogMagnitude(const Prototype& p, double hz)
{
    const std::complex<double> s(0.0, 2.0 * kPi * hz);
    return std::abs((p.n2 * s * s + p.n1 * s + p.n0) / (p.d2 * s * s + p.d1 * s + p.d0));
}

const AnalogSectionKind kKinds[] = {
    AnalogSectionKind::HighPass, AnalogSectionKind::LowPass, AnalogSectionKind::BandPass,
    AnalogSectionKind::Notch, AnalogSectionKind::General, AnalogSectionKind::LowPassWithZero,
    AnalogSectionKind::HighPassWithZero,
};

// Measured parameters of a prototype at u (frequency axis) and damping.
dsp::AnalogSectionParams paramsAt(double u, double damping, double rate)
{
    dsp::AnalogSectionParams p;
    p.naturalFrequency = 2.0 * kPi * rate * std::pow(1000.0, u - 1.0);
    p.damping = damping;
    return p;
}

TEST(ResponseMatchingTest, BuiltInTablesHoldTheSevenSets)
{
    ASSERT_TRUE(dsp::prepareResponseMatching());
    for (AnalogSectionKind kind : kKinds) {
        const dsp::ResponseCorrectionSet* set = dsp::responseCorrectionSet(kind);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->kind(), kind);
    }
    EXPECT_EQ(dsp::responseCorrectionSet(AnalogSectionKind::Unsupported), nullptr);
}

TEST(ResponseMatchingTest, FittedTablesLandOnThePublishedSamples)
{
    const double rate = 48000.0;
    dsp::ResponseFactors k;
    // Band-pass at u = 0.8, damping 10 (v = 1): F 0.4990, Z 1.5866, R 0.5154.
    ASSERT_TRUE(dsp::responseCorrectionSet(AnalogSectionKind::BandPass)->factorsAt(paramsAt(0.8, 10.0, rate), rate, k));
    EXPECT_NEAR(k.frequency, 0.4990, 0.001);
    EXPECT_NEAR(k.middle, 1.5866, 0.003);
    EXPECT_NEAR(k.damping, 0.5154, 0.001);
    // And at u = 0.8, v = 0: F 1.2846, Z 1.5860, R 1.3703.
    ASSERT_TRUE(dsp::responseCorrectionSet(AnalogSectionKind::BandPass)->factorsAt(paramsAt(0.8, 0.1, rate), rate, k));
    EXPECT_NEAR(k.frequency, 1.2846, 0.001);
    EXPECT_NEAR(k.middle, 1.5860, 0.003);
    EXPECT_NEAR(k.damping, 1.3703, 0.001);
    // High-pass at u = 0: F and R are 1 for every damping up to v = 0.9.
    for (double v = 0.0; v <= 0.9 + 1e-9; v += 0.05) {
        ASSERT_TRUE(dsp::responseCorrectionSet(AnalogSectionKind::HighPass)
                        ->factorsAt(paramsAt(0.0, std::pow(100.0, v) / 10.0, rate), rate, k));
        EXPECT_NEAR(k.frequency, 1.0, 3e-4) << v;
        EXPECT_NEAR(k.damping, 1.0, 3e-4) << v;
    }
}

// The digital polynomials (double precision) of a matched prototype.
struct MatchedDesign
{
    bool matched;
    double b[3], a[3];
};

MatchedDesign matchedDouble(const Prototype& p, double rate)
{
    dsp::AnalogFilterSection s(2);
    const double num[3] = {p.n0, p.n1, p.n2}, den[3] = {p.d0, p.d1, p.d2};
    std::copy(num, num + 3, s.analogNumerator);
    std::copy(den, den + 3, s.analogDenominator);
    MatchedDesign d{};
    d.matched = s.matchSecondOrder(rate);
    dsp::bilinearTransform(rate, s.analogDenominator, s.analogNumerator, s.digitalDenominator,
                           s.digitalNumerator, 2, true);
    std::copy(s.digitalNumerator, s.digitalNumerator + 3, d.b);
    std::copy(s.digitalDenominator, s.digitalDenominator + 3, d.a);
    return d;
}

TEST(ResponseMatchingTest, LowFrequencySectionsKeepTheirShapeAndTheirDcLevel)
{
    const double rate = 48000.0;
    const Prototype p = prototypeOf(AnalogSectionKind::LowPass, rate / 1000.0, 0.7, 0.0, 3.0);
    dsp::AnalogFilterSection s(2);
    s.analogNumerator[0] = p.n0;
    s.analogDenominator[0] = p.d0;
    s.analogDenominator[1] = p.d1;
    s.analogDenominator[2] = p.d2;
    ASSERT_TRUE(s.matchSecondOrder(rate));
    // Factors close to 1: natural frequency and damping almost unchanged.
    EXPECT_NEAR(std::sqrt(s.analogDenominator[0]) / (2.0 * kPi * rate / 1000.0), 1.0, 5e-3);
    EXPECT_NEAR(s.analogDenominator[1] / std::sqrt(s.analogDenominator[0]), 0.7, 5e-3);
    // The DC level exactly, in the analog rewrite and in the digital section.
    EXPECT_DOUBLE_EQ(s.analogNumerator[0] / s.analogDenominator[0], 1.0);
    const MatchedDesign d = matchedDouble(p, rate);
    EXPECT_NEAR((d.b[0] + d.b[1] + d.b[2]) / (d.a[0] + d.a[1] + d.a[2]), 1.0, 1e-9);
    // Stored in float, poles this close to z = 1 keep the DC level to 0.3 %.
    const Biquad b = matched(p, float(rate));
    EXPECT_NEAR((b.b0 + b.b1 + b.b2) / (1.0 - b.a1 - b.a2), 1.0, 3e-3);
}

TEST(ResponseMatchingTest, NyquistLevelEqualsTheAnalogLevelAndDcIsExactForEveryKind)
{
    std::string requests;
    struct Case
    {
        std::string key;
        Prototype p;
        float rate;
    };
    std::vector<Case> cases;
    for (AnalogSectionKind kind : kKinds)
        for (float rate : {44100.0f, 96000.0f})
            for (double f0 : {300.0, 4000.0, 15000.0}) {
                const std::string key = "k" + std::to_string(int(kind)) + "_" + std::to_string(int(rate)) + "_"
                                        + std::to_string(int(f0));
                cases.push_back({key, prototypeOf(kind, f0, 0.8, 9.0, 2.5), rate});
                requests += "analog " + key + ' ' + cases.back().p.analog() + " 2 0 "
                            + testsupport::referenceNumber(rate / 2.0) + '\n';
            }
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    for (const Case& c : cases) {
        const MatchedDesign d = matchedDouble(c.p, c.rate);
        EXPECT_TRUE(d.matched) << c.key;
        const double nyquist = (d.b[0] - d.b[1] + d.b[2]) / (d.a[0] - d.a[1] + d.a[2]);
        const double dc = (d.b[0] + d.b[1] + d.b[2]) / (d.a[0] + d.a[1] + d.a[2]);
        const std::vector<double>& v = ref.at(c.key);
        ASSERT_EQ(v.size(), 2u) << c.key;
        // The levels (dB) at DC and at the Nyquist frequency, from freqs.
        if (v[0] > -300.0)
            EXPECT_NEAR(20.0 * std::log10(std::fabs(dc)), v[0], 1e-9) << c.key;
        else
            EXPECT_LT(std::fabs(dc), 1e-12) << c.key;
        EXPECT_NEAR(20.0 * std::log10(std::fabs(nyquist)), v[1], 1e-6) << c.key;
    }
}

TEST(ResponseMatchingTest, MatchedSectionsFollowTheAnalogResponseBetterThanThePlainTransform)
{
    // Random prototypes of every kind; the largest level error from 20 Hz to
    // 0.45·rate against freqs, of our matched design and of the plain
    // bilinear transform, both through freqz.
    std::mt19937 random(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Case
    {
        std::string key;
        Prototype p;
        float rate;
        Biquad matchedSection, plainSection;
    };
    std::vector<Case> cases;
    std::string requests;
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    for (int i = 0; i < 70; ++i) {
        const AnalogSectionKind kind = kKinds[size_t(i) % std::size(kKinds)];
        const float rate = rates[size_t(i) % 3];
        const double f0 = 100.0 * std::pow(160.0, unit(random));     // 100 Hz .. 16 kHz
        const double damping = 0.2 * std::pow(15.0, unit(random));   // Q 5 .. 0.33
        const double level = -18.0 + 36.0 * unit(random);
        const Prototype p = prototypeOf(kind, f0, damping, level, 0.5 + unit(random));
        const std::string key = "r" + std::to_string(i);
        cases.push_back({key, p, rate, matched(p, rate), plain(p, rate)});
        const std::vector<double> hz = analogtest::logFrequencies(20.0, 0.45 * rate, 160);
        requests += "analog " + key + "a " + p.analog() + ' ' + analogtest::poly(hz) + '\n';
        requests += "digital " + key + "m " + testsupport::referenceNumber(rate) + ' '
                    + analogtest::digitalOf(cases.back().matchedSection) + ' ' + analogtest::poly(hz) + '\n';
        requests += "digital " + key + "p " + testsupport::referenceNumber(rate) + ' '
                    + analogtest::digitalOf(cases.back().plainSection) + ' ' + analogtest::poly(hz) + '\n';
    }
    const analogtest::Reference ref = analogtest::runReference(requests);
    ANALOG_REQUIRE_REFERENCE(ref);
    int improvable = 0, improved = 0;
    double matchedSum = 0.0, plainSum = 0.0;
    for (const Case& c : cases) {
        const std::vector<double>& a = ref.at(c.key + "a");
        const std::vector<double>& m = ref.at(c.key + "m");
        const std::vector<double>& p = ref.at(c.key + "p");
        ASSERT_EQ(a.size(), 160u);
        ASSERT_EQ(m.size(), a.size());
        ASSERT_EQ(p.size(), a.size());
        // Levels more than 40 dB under the section's peak count as that
        // floor: deep notches and far stop bands are not what anyone hears.
        const double floor = *std::max_element(a.begin(), a.end()) - 40.0;
        double matchedError = 0.0, plainError = 0.0;
        for (size_t k = 0; k < a.size(); ++k) {
            const double reference = std::max(a[k], floor);
            matchedError = std::max(matchedError, std::fabs(std::max(m[k], floor) - reference));
            plainError = std::max(plainError, std::fabs(std::max(p[k], floor) - reference));
        }
        // Never noticeably worse than the plain transform, even where that
        // is already close (low frequencies);
        EXPECT_LT(matchedError, plainError + 0.5) << c.key << " matched " << matchedError
                                                  << " dB, plain " << plainError << " dB";
        matchedSum += matchedError;
        plainSum += plainError;
        // and better wherever the plain transform is audibly off.
        if (plainError > 1.0) {
            ++improvable;
            improved += matchedError < plainError ? 1 : 0;
        }
    }
    EXPECT_GT(improvable, 30);
    EXPECT_GE(improved, improvable - 1) << improved << " of " << improvable;
    EXPECT_LT(matchedSum, plainSum / 5.0);
}

TEST(ResponseMatchingTest, WideBandPassIsCorrectedByExtrapolatingTheLastDampingRows)
{
    const double rate = 48000.0;
    const dsp::ResponseCorrectionSet* set = dsp::responseCorrectionSet(AnalogSectionKind::BandPass);
    ASSERT_NE(set, nullptr);
    dsp::ResponseFactors at09, at10, at20;
    ASSERT_TRUE(set->factorsAt(paramsAt(0.4, std::pow(100.0, 0.9) / 10.0, rate), rate, at09));
    ASSERT_TRUE(set->factorsAt(paramsAt(0.4, 10.0, rate), rate, at10));
    ASSERT_TRUE(set->factorsAt(paramsAt(0.4, 20.0, rate), rate, at20));
    const double beyond = (std::log(200.0) / std::log(100.0) - 1.0) / 0.1;  // rows past v = 1
    EXPECT_NEAR(at20.frequency, at10.frequency + beyond * (at10.frequency - at09.frequency), 1e-9);
    EXPECT_NEAR(at20.middle, at10.middle + beyond * (at10.middle - at09.middle), 1e-9);
    EXPECT_NEAR(at20.damping, at10.damping + beyond * (at10.damping - at09.damping), 1e-9);

    // correctParams applies the same factors to measured parameters.
    dsp::AnalogSectionParams p = paramsAt(0.4, 20.0, rate);
    const double before = p.naturalFrequency;
    EXPECT_DOUBLE_EQ(set->correctParams(p, rate), 20.0 * at20.damping);
    EXPECT_DOUBLE_EQ(p.naturalFrequency, before * at20.frequency);
    EXPECT_DOUBLE_EQ(p.numeratorDamping, at20.middle);
}

TEST(ResponseMatchingTest, PrototypesTheTablesCannotDescribeAreTransformedAsGiven)
{
    const float rate = 48000.0f;
    // An all-zero numerator passes unchanged (and the section is silent).
    dsp::AnalogFilterSection zero(2);
    zero.analogDenominator[0] = 1e6;
    zero.analogDenominator[1] = 1e3;
    zero.analogDenominator[2] = 1.0;
    EXPECT_FALSE(zero.matchSecondOrder(rate));
    EXPECT_EQ(zero.analogDenominator[0], 1e6);
    Biquad silent;
    silent.designFromAnalog(rate, 0, 0, 0, 1, 1e3f, 1e6f);
    EXPECT_EQ(silent.b0, 0.0f);
    EXPECT_EQ(silent.b1, 0.0f);
    EXPECT_EQ(silent.b2, 0.0f);

    // Real zeros of opposite sign (N2/N0 < 0: no zero level) and a
    // denominator without s²: the plain transform.
    const Prototype oppositeZeros{-1.0, 0.0, 1e6, 1.0, 2e3, 4e6};
    const Prototype firstOrderDenominator{0.0, 1.0, 0.0, 0.0, 1.0, 6283.0};
    for (const Prototype& p : {oppositeZeros, firstOrderDenominator}) {
        const Biquad m = matched(p, rate);
        const Biquad q = plain(p, rate);
        EXPECT_EQ(m.b0, q.b0);
        EXPECT_EQ(m.b1, q.b1);
        EXPECT_EQ(m.a1, q.a1);
        EXPECT_EQ(m.a2, q.a2);
    }
}

TEST(ResponseMatchingTest, ExtremePrototypesStillGiveStableSections)
{
    // Far outside the grids the extrapolated factors could turn a pole pair
    // unstable; such prototypes fall back to the plain transform instead.
    const float rate = 44100.0f;
    for (AnalogSectionKind kind : kKinds)
        for (double f0 : {1.0, 20000.0, 40000.0, 300000.0})
            for (double damping : {0.001, 0.05, 40.0, 5000.0}) {
                const Biquad b = matched(prototypeOf(kind, f0, damping, 23.0), rate);
                // Poles of z² − a1·z − a2 inside the unit circle.
                EXPECT_LT(std::fabs(b.a2), 1.0) << int(kind) << ' ' << f0 << ' ' << damping;
                EXPECT_LT(std::fabs(b.a1), 1.0 - b.a2 + 1e-6) << int(kind) << ' ' << f0 << ' ' << damping;
                EXPECT_TRUE(std::isfinite(b.b0) && std::isfinite(b.b1) && std::isfinite(b.b2));
            }
}

TEST(ResponseMatchingTest, FrontEndsBuildPeaksAndShelvesWithExactLevels)
{
    const float rate = 48000.0f;
    Biquad boost, cut;
    boost.designMatchedPeak(rate, 6.0f, 2000.0f, 1.5f);
    cut.designMatchedPeak(rate, -6.0f, 2000.0f, 1.5f);
    boost.sampleRate = cut.sampleRate = rate;
    EXPECT_NEAR(20.0 * std::log10(boost.magnitudeAt(2000.0f)), 6.0, 0.05);
    EXPECT_NEAR(20.0 * std::log10(cut.magnitudeAt(2000.0f)), -6.0, 0.05);
    // Inverse prototypes: the pair in series is flat (to the matching's
    // precision) up to the Nyquist frequency.
    for (double hz : analogtest::logFrequencies(20.0, 23000.0, 40))
        EXPECT_NEAR(20.0 * std::log10(boost.magnitudeAt(float(hz)) * cut.magnitudeAt(float(hz))), 0.0, 0.15)
            << hz;

    Biquad nearlyFlat;
    nearlyFlat.designMatchedLowShelf(rate, 0.005f, 200.0f, 0.7f, 0.7f);
    EXPECT_EQ(nearlyFlat.b0, 1.0f);
    EXPECT_EQ(nearlyFlat.b1, 0.0f);
    EXPECT_EQ(nearlyFlat.b2, 0.0f);
    EXPECT_EQ(nearlyFlat.a1, 0.0f);
    EXPECT_EQ(nearlyFlat.a2, 0.0f);

    // Shelves: the total gain at the far end, 1 at the other.
    Biquad low, high;
    low.sampleRate = high.sampleRate = rate;
    low.designMatchedLowShelf(rate, 9.0f, 150.0f, 0.7f, 0.7f);
    high.designMatchedHighShelf(rate, -9.0f, 8000.0f, 0.7f, 0.7f);
    EXPECT_NEAR(20.0 * std::log10(low.magnitudeAt(5.0f)), 9.0, 0.05);
    EXPECT_NEAR(20.0 * std::log10(low.magnitudeAt(20000.0f)), 0.0, 0.05);
    EXPECT_NEAR(20.0 * std::log10(high.magnitudeAt(20.0f)), 0.0, 0.05);
    // The cut shelf is still falling at the Nyquist frequency; the section
    // follows the analog level there.
    const double a = std::pow(10.0, -9.0 / 40.0);
    const double w = 2.0 * kPi * 8000.0;
    const Prototype cutShelf{a * a, a * a * w / 0.7, a * a * w * w, 1.0, a * w / 0.7, a * a * w * w};
    EXPECT_NEAR(20.0 * std::log10(high.magnitudeAt(23990.0f)),
                20.0 * std::log10(analogMagnitude(cutShelf, 23990.0)), 0.05);
}

TEST(ResponseMatchingTest, LowPassAtOneKilohertzHasUnityDcGain)
{
    const float rate = 48000.0f;
    const double w = 2.0 * kPi * 1000.0;
    dsp::AnalogFilterSection s(2);
    s.analogNumerator[0] = 1.0;
    s.analogDenominator[0] = w * w;
    s.analogDenominator[1] = std::sqrt(2.0) * w;
    s.analogDenominator[2] = 1.0;
    EXPECT_EQ(s.classify(), AnalogSectionKind::LowPass);
    Biquad b;
    b.designFromAnalog(rate, 0.0f, 0.0f, float(w * w), 1.0f, float(std::sqrt(2.0) * w), float(w * w));
    EXPECT_NEAR((b.b0 + b.b1 + b.b2) / (1.0 - b.a1 - b.a2), 1.0, 1e-4);
}

TEST(ResponseMatchingTest, DamagedTablesAreRefusedWhole)
{
    const std::span<const uint8_t> good = findResource("DspTable", "ResponseCorrection");
    ASSERT_FALSE(good.empty());
    EXPECT_EQ(dsp::parseResponseCorrection(good).size(), 7u);
    std::vector<uint8_t> bytes(good.begin(), good.end());
    // Truncated, a trailing byte, a wrong magic, a set with a wrong shape.
    EXPECT_TRUE(dsp::parseResponseCorrection({bytes.data(), bytes.size() - 4}).empty());
    bytes.push_back(0);
    EXPECT_TRUE(dsp::parseResponseCorrection(bytes).empty());
    bytes.pop_back();
    bytes[0] = 'X';
    EXPECT_TRUE(dsp::parseResponseCorrection(bytes).empty());
    bytes[0] = good[0];
    bytes[12 + 4] = 7;  // the first set's axis count
    EXPECT_TRUE(dsp::parseResponseCorrection(bytes).empty());
}

}  // namespace
