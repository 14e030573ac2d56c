// The blocks of the morphing amplifier: the factor-wise analog converters and
// the tone stack against scipy and a nodal analysis, the power sag stage's
// envelope and clipper, the rise-fall low-pass, the morphing filter sections
// (stability and DC level over random pairs, numpy.roots) and the morphing
// triode stage against a float64 numpy model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/effects/engines/DriveAmpReference.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "foundation/Log.h"
#include "effects/dsp/PolynomialRoots.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/MorphTriodeStage.h"
#include "effects/engines/amp/MorphingSections.h"
#include "effects/engines/amp/PowerSagStage.h"
#include "effects/engines/amp/RiseFallLowPass.h"
#include "effects/engines/amp/ToneStack.h"

namespace amp_morph_blocks_test {

namespace {

using dsp::AnalogPolynomial;
using testsupport::referenceNumber;

constexpr double kTwoPi = 6.283185307179586;

std::string ampMorphScript()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/amp_morph_reference.py";
}

AnalogPolynomial make(std::vector<double> ascending)
{
    AnalogPolynomial p;
    p.count = int32_t(ascending.size());
    for (size_t i = 0; i < ascending.size(); ++i)
        p.coefficients[i] = float(ascending[i]);
    return p;
}

std::string text(const AnalogPolynomial& p)
{
    std::string t = std::to_string(p.count);
    for (int32_t i = 0; i < p.count; ++i)
        t += ' ' + referenceNumber(p.coefficients[i]);
    return t;
}

std::string text(const dsp::Biquad& b)
{
    return referenceNumber(b.b0) + ' ' + referenceNumber(b.b1) + ' ' + referenceNumber(b.b2) + ' '
           + referenceNumber(b.a1) + ' ' + referenceNumber(b.a2);
}

std::string text(const dsp::OnePoleFilter& f)
{
    return referenceNumber(f.b0) + ' ' + referenceNumber(f.b1) + ' ' + referenceNumber(f.a1);
}

// s² + 2ζω·s + ω² (complex for ζ < 1) or (s + ω)(s + 3ω) for ζ ≥ 1, stable.
AnalogPolynomial randomQuadratic(std::mt19937& rng)
{
    std::uniform_real_distribution<double> hz(40.0, 12000.0), zeta(0.1, 1.6);
    const double w = kTwoPi * hz(rng);
    const double z = zeta(rng);
    if (z >= 1.0)
        return make({3.0 * w * w, 4.0 * w, 1.0});
    return make({w * w, 2.0 * z * w, 1.0});
}

AnalogPolynomial randomLinear(std::mt19937& rng)
{
    std::uniform_real_distribution<double> hz(30.0, 9000.0);
    return make({kTwoPi * hz(rng), 1.0});
}

bool haveScipy()
{
    return enginetest::haveScipy();
}

TEST(AnalogConverters, RandomPrototypesMatchTheBilinearTransformOfTheirParts)
{
    if (!haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> gain(0.2, 5.0);
    std::string requests;
    const float rate = 48000.0f;
    std::vector<std::string> keys;
    for (int k = 0; k < 12; ++k) {
        // Fourth order: two quadratic factors over two; numerators of
        // degree 0, 2 and 4.
        AnalogPolynomial n1 = k % 3 == 0 ? make({gain(rng) * 1e8}) : randomQuadratic(rng);
        AnalogPolynomial n2 = k % 3 == 2 ? randomQuadratic(rng) : make({gain(rng)});
        const AnalogPolynomial d1 = randomQuadratic(rng), d2 = randomQuadratic(rng);
        dsp::Biquad first, second;
        first.sampleRate = second.sampleRate = rate;
        ASSERT_TRUE(dsp::designBiquadPairFromOrderedFactors(first, second, n1, n2, d1, d2)) << k;
        requests += "pair p" + std::to_string(k) + ' ' + referenceNumber(rate) + ' ' + text(n1) + ' '
                    + text(n2) + ' ' + text(d1) + ' ' + text(d2) + ' ' + text(first) + ' ' + text(second) + '\n';

        // Third order: a quadratic and a linear factor over the same.
        const AnalogPolynomial c1 = k % 2 == 0 ? randomQuadratic(rng) : make({gain(rng) * 1e3, 1.0});
        const AnalogPolynomial c2 = k % 4 == 1 ? make({1.0}) : randomLinear(rng);
        const AnalogPolynomial e1 = randomQuadratic(rng), e2 = randomLinear(rng);
        dsp::Biquad bq;
        dsp::OnePoleFilter fo;
        bq.sampleRate = fo.sampleRate = rate;
        ASSERT_TRUE(dsp::designCascadeFromFactors(bq, fo, c1, c2, e1, e2, false)) << k;
        requests += "cascade c" + std::to_string(k) + ' ' + referenceNumber(rate) + ' ' + text(c1) + ' '
                    + text(c2) + ' ' + text(e1) + ' ' + text(e2) + ' ' + text(bq) + ' ' + text(fo) + '\n';

        // With constant second factors the factor-wise converter is the
        // one-factor split itself.
        const AnalogPolynomial num = c1.product(c2), den = e1.product(e2), one = make({1.0});
        dsp::Biquad a, b;
        dsp::OnePoleFilter fa, fb;
        a.sampleRate = b.sampleRate = fa.sampleRate = fb.sampleRate = rate;
        ASSERT_TRUE(dsp::designCascadeFromFactors(a, fa, num, one, den, one, true));
        ASSERT_TRUE(dsp::splitAnalogDesign(b, fb, num, den, 1));
        EXPECT_EQ(text(a), text(b)) << k;
        EXPECT_EQ(text(fa), text(fb)) << k;
    }
    const auto answers = testsupport::runPythonReference(ampMorphScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (int k = 0; k < 12; ++k) {
        const auto& p = answers.at("p" + std::to_string(k));
        ASSERT_EQ(p.size(), 1u);
        EXPECT_LT(p[0], 0.01) << "pair " << k;
        const auto& c = answers.at("c" + std::to_string(k));
        ASSERT_EQ(c.size(), 2u);
        EXPECT_LT(c[0], 0.01) << "cascade biquad " << k;
        // The matched first-order design's tolerance up to 0.45·rate.
        EXPECT_LT(c[1], 1.0) << "cascade first order " << k;
    }
}

TEST(AnalogConverters, UnsupportedDegreesAreRefusedLoggedOnceAndLeaveTheSections)
{
    const AnalogPolynomial one = make({1.0});
    const AnalogPolynomial quad = make({2e5, 3e3, 1.0});  // two real roots
    const AnalogPolynomial complexQuad = make({4e6, 100.0, 1.0});
    const AnalogPolynomial lin = make({100.0, 1.0});
    dsp::Biquad bq, first, second;
    bq.b0 = first.b0 = second.b0 = 0.5f;
    dsp::OnePoleFilter fo;
    fo.b0 = 0.25f;
    struct Case
    {
        const char* what;
        bool pair;
        AnalogPolynomial n1, n2, d1, d2;
    };
    const Case cases[] = {
        {"cascade numerator of fourth order", false, quad, quad, quad, lin},
        {"cascade denominator of fourth order", false, one, one, quad, quad},
        {"pair numerator of first order", true, lin, one, quad, quad},
        {"pair numerator of third order with a complex pair", true, complexQuad, lin, quad, quad},
        {"pair numerator of fifth order", true, quad.product(lin), quad, quad, quad},
        {"pair denominator of third order", true, one, one, quad, lin},
    };
    for (const Case& c : cases) {
        const bool ok = c.pair ? dsp::designBiquadPairFromOrderedFactors(first, second, c.n1, c.n2, c.d1, c.d2)
                               : dsp::designCascadeFromFactors(bq, fo, c.n1, c.n2, c.d1, c.d2, false);
        EXPECT_FALSE(ok) << c.what;
    }
    EXPECT_EQ(bq.b0, 0.5f);
    EXPECT_EQ(first.b0, 0.5f);
    EXPECT_EQ(second.b0, 0.5f);
    EXPECT_EQ(fo.b0, 0.25f);
    EXPECT_EQ(dsp::analogDesignRefusals() & 0xfu, 0xfu);
    // Third order with three real roots is a supported numerator.
    EXPECT_TRUE(dsp::designBiquadPairFromOrderedFactors(first, second, quad, lin, quad, quad));

    testsupport::TempDir dir;
    setLogFolder(dir.path());
    setConsoleMode(false);
    dsp::logAnalogDesignRefusals();
    dsp::logAnalogDesignRefusals();
    const std::string log = testsupport::readFile(dir.file("errlog.doc"));
    setConsoleMode(true);
    size_t lines = 0;
    for (size_t at = log.find("was refused"); at != std::string::npos; at = log.find("was refused", at + 1))
        ++lines;
    // Another test of this process may have logged some kinds already.
    EXPECT_LE(lines, 4u);
    const std::string again = log;
    dsp::logAnalogDesignRefusals();
    EXPECT_EQ(testsupport::readFile(dir.file("errlog.doc")), again);
}

struct Stack
{
    float rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl;
};

// The treble pot 250 kΩ, bass 250 kΩ (with 2.5 kΩ at its end: without any
// bass resistance C2 and C3 are in parallel and the network is of second
// order), middle 25 kΩ, each at 0, 0.5 and 1.
std::vector<Stack> stackTable()
{
    std::vector<Stack> v;
    for (float treble : {0.0f, 0.5f, 1.0f})
        for (float bass : {0.0f, 0.5f, 1.0f})
            for (float mid : {0.0f, 0.5f, 1.0f})
                v.push_back({1000.0f, 250000.0f * (1.0f - treble), 250e-12f, 33000.0f, 250000.0f * treble,
                             22e-9f, 250000.0f * bass + 2500.0f, 22e-9f, 25000.0f * mid, 1e6f});
    return v;
}

TEST(ToneStack, TransferFunctionMatchesANodalAnalysisOfItsNetwork)
{
    if (!haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    std::string hz;
    for (int i = 0; i <= 40; ++i)
        hz += ' ' + referenceNumber(20.0 * std::pow(1000.0, i / 40.0));
    std::string requests;
    const std::vector<Stack> table = stackTable();
    for (size_t k = 0; k < table.size(); ++k) {
        const Stack& s = table[k];
        AnalogPolynomial n1, d1;
        amp::toneStackPolynomials(s.rs, s.rt1, s.c1, s.r1, s.rt2, s.c2, s.rb, s.c3, s.rm, s.rl, n1, d1);
        const AnalogPolynomial n = n1.product(make({0.0, 1.0}));
        requests += "nodal s" + std::to_string(k);
        for (float v : {s.rs, s.rt1, s.c1, s.r1, s.rt2, s.c2, s.rb, s.c3, s.rm, s.rl})
            requests += ' ' + referenceNumber(v);
        requests += ' ' + text(n) + ' ' + text(d1) + hz + '\n';
    }
    const auto answers = testsupport::runPythonReference(ampMorphScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (size_t k = 0; k < table.size(); ++k)
        EXPECT_LT(answers.at("s" + std::to_string(k)).at(0), 0.01) << k;
}

TEST(ToneStack, PassesNoDcAndSendsTheFirstOfThreeRealPolesToTheFirstOrderSection)
{
    const float rate = 44100.0f;
    for (const Stack& s : stackTable()) {
        dsp::Biquad bq;
        dsp::OnePoleFilter fo;
        bq.sampleRate = fo.sampleRate = rate;
        ASSERT_TRUE(amp::designToneStack(s.rs, s.rt1, s.c1, s.r1, s.rt2, s.c2, s.rb, s.c3, s.rm, s.rl, bq, fo));
        // One of the two numerators vanishes at z = 1 (to the rounding of its
        // coefficients).
        const double biquadAtDc = std::fabs(double(bq.b0) + bq.b1 + bq.b2)
                                  / (std::fabs(bq.b0) + std::fabs(bq.b1) + std::fabs(bq.b2));
        const double firstAtDc = std::fabs(double(fo.b0) + fo.b1) / (std::fabs(fo.b0) + std::fabs(fo.b1));
        EXPECT_LT(std::min(biquadAtDc, firstAtDc), 1e-6);

        AnalogPolynomial n1, d1;
        amp::toneStackPolynomials(s.rs, s.rt1, s.c1, s.r1, s.rt2, s.c2, s.rb, s.c3, s.rm, s.rl, n1, d1);
        double re[3], im[3];
        ASSERT_TRUE(dsp::findPolynomialRoots(d1, re, im));
        if (std::fabs(im[1]) > 1e-6)
            continue;
        // The biquad's poles are the bilinear images of the second and third
        // roots: z = (K + p)/(K − p).
        const double k2 = 2.0 * rate;
        const double z1 = (k2 + re[1]) / (k2 - re[1]), z2 = (k2 + re[2]) / (k2 - re[2]);
        EXPECT_NEAR(bq.a1, z1 + z2, 2e-4);
        EXPECT_NEAR(bq.a2, -z1 * z2, 2e-4);
    }
}

TEST(PowerSagStage, EnvelopeTimingGainAndClipperFollowTheirConstants)
{
    amp::PowerSagStage stage;
    EXPECT_NEAR(stage.riseCoefficient(), 3.480248e-4f, 1e-9f);
    EXPECT_NEAR(stage.fallFactor(), 0.9985093f, 1e-7f);
    const float fs = 44100.0f;
    // A small step (its own sag negligible) reaches 99 % in 0.3 s, and after
    // it stops falls to 1 % in 0.07 s.
    const float level = 0.02f;
    std::vector<float> block(16);
    int blocks = 0;
    while (stage.envelope() < 0.99f * level * std::exp(-12.0f * level * level * level)) {
        std::fill(block.begin(), block.end(), level);
        stage.process(block.data(), 1.0f);
        ++blocks;
    }
    EXPECT_NEAR(blocks * 16 / fs, 0.3, 0.005);
    const float top = stage.envelope();
    blocks = 0;
    while (stage.envelope() > 0.01f * top && blocks < 1000) {
        std::fill(block.begin(), block.end(), 0.0f);
        stage.process(block.data(), 1.0f);
        ++blocks;
    }
    EXPECT_NEAR(blocks * 16 / fs, 0.07, 0.005);

    // The gain that a small sample sees is exp(−12·e³) of the envelope the
    // samples before it left: 0.223 at e = 0.5, 0.829 at 0.25.
    for (float target : {0.25f, 0.5f}) {
        amp::PowerSagStage s;
        s.outputGain = 0.1f;  // keep the clipper linear
        while (s.envelope() < target) {
            std::fill(block.begin(), block.end(), 3.0f);
            s.process(block.data(), 1.0f);
        }
        const float e = s.envelope();
        std::fill(block.begin(), block.end(), 0.0f);
        block[0] = 1e-3f;
        s.process(block.data(), 1.0f);
        EXPECT_NEAR(block[0] / (1e-3f * 0.1f), std::exp(-12.0 * e * e * e), 1e-4) << target;
    }

    if (!haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    std::vector<float> x;
    for (int i = -30; i <= 30; ++i)
        x.push_back(0.1f * float(i));
    std::string request = "clip k";
    for (float v : x)
        request += ' ' + referenceNumber(v);
    const auto answers = testsupport::runPythonReference(ampMorphScript(), request + '\n');
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& want = answers.at("k");
    ASSERT_EQ(want.size(), x.size());
    // The first sample of a fresh stage meets an envelope of 0: no sag, the
    // clipper alone.
    for (size_t i = 0; i < x.size(); ++i) {
        amp::PowerSagStage s;
        std::vector<float> one(16, 0.0f);
        one[0] = x[i];
        s.process(one.data(), 1.0f);
        EXPECT_NEAR(one[0], want[i], 1e-6) << x[i];
    }
}

// Samples until the output has covered 63.2 % of a step from `from` to `to`.
int stepTime(amp::RiseFallLowPass& lp, float from, float to)
{
    std::vector<float> a(16, from), b(16, 0.0f);
    lp.reset();
    for (int i = 0; i < 400; ++i) {
        std::fill(a.begin(), a.end(), from);
        lp.process(a.data(), b.data());
    }
    int n = 0;
    for (int blockIndex = 0; blockIndex < 100; ++blockIndex) {
        std::fill(a.begin(), a.end(), to);
        lp.process(a.data(), b.data());
        for (float y : a) {
            ++n;
            if (std::fabs(y - from) >= 0.632f * std::fabs(to - from))
                return n;
        }
    }
    return -1;
}

TEST(RiseFallLowPass, BypassesAt20kHzAndFallsSixTimesFasterThanItRises)
{
    amp::RiseFallLowPass lp;
    lp.setSampleRate(88200.0f, 2);
    EXPECT_TRUE(lp.bypassed());  // before any corner
    lp.setCorner(0, 30000.0f);
    lp.setCorner(1, 30000.0f);
    lp.setMorph(0.5f);
    EXPECT_TRUE(lp.bypassed());
    std::vector<float> a(16), b(16);
    for (int i = 0; i < 16; ++i)
        a[size_t(i)] = b[size_t(i)] = std::sin(0.7f * float(i));
    const std::vector<float> original = a;
    lp.process(a.data(), b.data());
    EXPECT_EQ(a, original);

    // 2500 Hz on A, 30 kHz on B: the morphed corner reaches 20 kHz at
    // x = log(8)/log(12).
    lp.setCorner(0, 2500.0f);
    const float edge = float(std::log(8.0) / std::log(12.0));
    lp.setMorph(edge - 0.002f);
    EXPECT_FALSE(lp.bypassed());
    lp.setMorph(edge + 0.002f);
    EXPECT_TRUE(lp.bypassed());
    // Between an unset slot and a set one the corner stays a frequency.
    lp.setMorph(0.5f);
    EXPECT_NEAR(lp.corner(), std::sqrt(2500.0 * 30000.0), 1.0);

    // Rising with the time constant of f, falling with that of 6f.
    lp.setCorner(1, 2500.0f);
    lp.setMorph(0.0f);
    const double tau = 88200.0 / (kTwoPi * 2500.0);
    EXPECT_NEAR(stepTime(lp, 0.0f, 1.0f), tau, 0.15 * tau + 1.0);
    EXPECT_NEAR(stepTime(lp, 1.0f, 0.0f), tau / 6.0, 0.15 * tau / 6.0 + 1.0);
}

TEST(MorphingSections, EndsReproduceThePrototypesAndHighPassesKeepTheirDcZero)
{
    // Complex poles and zeros: the radius-and-angle path.
    amp::BiquadMorph m;
    m.prototypeA.sampleRate = m.prototypeB.sampleRate = 44100.0f;
    m.prototypeA.setPeak(9.0f, 300.0f, 2.0f);
    m.prototypeB.setLowPass(5000.0f, 0.5f);
    m.dirty = 1;
    dsp::Biquad target;
    m.setTargets(&target, nullptr, 0, nullptr, nullptr);
    m.update(0.0f);
    EXPECT_FALSE(m.factored());
    const auto same = [](const dsp::Biquad& a, const dsp::Biquad& b) {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    };
    EXPECT_TRUE(same(target, m.prototypeA));
    m.update(1.0f);
    EXPECT_TRUE(same(target, m.prototypeB));

    amp::FirstOrderMorph f;
    f.prototypeA.setHighPass(40.0f);
    f.prototypeB.setHighPass(700.0f);
    f.dirty = 1;
    for (int i = 0; i <= 10; ++i) {
        f.update(0.1f * float(i));
        EXPECT_EQ(f.b1(), -f.b0()) << i;
    }
    f.update(0.0f);
    EXPECT_EQ(f.b0(), f.prototypeA.b0);
    EXPECT_EQ(f.a1(), f.prototypeA.a1);
    // A flat prototype A morphs into B.
    amp::FirstOrderMorph flat;
    flat.prototypeB.setLowPass(1000.0f);
    flat.dirty = 1;
    flat.update(0.5f);
    EXPECT_GT(flat.a1(), 0.0f);
    flat.update(1.0f);
    EXPECT_EQ(flat.a1(), flat.prototypeB.a1);
}

TEST(MorphingSections, RandomPairsStayStableAndMoveTheirDcGainGeometrically)
{
    if (!haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    std::mt19937 rng(1053);
    std::uniform_real_distribution<float> radius(0.05f, 0.995f), angle(0.01f, 3.1f), gain(0.1f, 4.0f),
        zero(-0.98f, 0.98f);
    const auto randomSection = [&](dsp::Biquad& b) {
        const float r = radius(rng), th = angle(rng);
        b.a1 = 2.0f * r * std::cos(th);
        b.a2 = -r * r;
        const float g = gain(rng);
        if (rng() % 3 == 0) {  // real poles and zeros now and then
            const float p = zero(rng), q = zero(rng);
            b.a1 = p + q;
            b.a2 = -p * q;
        }
        const float z1 = zero(rng), z2 = zero(rng);
        b.b0 = g;
        b.b1 = -g * (z1 + z2);
        b.b2 = g * z1 * z2;
    };
    const auto wellConditioned = [](const dsp::Biquad& b) {
        return std::fabs(double(b.b0) + b.b1 + b.b2) > 0.05 * std::fabs(b.b0)
               && 1.0 - b.a1 - b.a2 > 0.05;
    };
    std::string request;
    int sections = 0;
    int checked = 0;
    double worstDc = 0.0;
    for (int pair = 0; pair < 1000; ++pair) {
        amp::BiquadMorph m;
        randomSection(m.prototypeA);
        randomSection(m.prototypeB);
        m.dirty = 1;
        const auto dcOf = [](const float* c) { return (double(c[0]) + c[1] + c[2]) / (1.0 - c[3] - c[4]); };
        m.update(0.0f);
        const double dcA = dcOf(m.coefficients());
        m.update(1.0f);
        const double dcB = dcOf(m.coefficients());
        for (int i = 0; i <= 10; ++i) {
            const float x = 0.1f * float(i);
            m.update(x);
            const float* c = m.coefficients();
            request += ' ' + referenceNumber(c[3]) + ' ' + referenceNumber(c[4]);
            ++sections;
            // Where the numerator or denominator nearly vanishes at DC, single
            // precision cannot hold its level to 1e-5.
            if (!m.factored() && dcA > 0.0 && dcB > 0.0 && wellConditioned(m.prototypeA)
                && wellConditioned(m.prototypeB)) {
                const double expected = dcA * std::pow(dcB / dcA, double(x));
                worstDc = std::max(worstDc, std::fabs(dcOf(c) / expected - 1.0));
                ++checked;
            }
        }
    }
    EXPECT_LT(worstDc, 1e-5);
    EXPECT_GT(checked, 1000);
    const auto answers =
        testsupport::runPythonReference(ampMorphScript(), "roots r " + std::to_string(sections) + request + '\n');
    ASSERT_TRUE(answers.ok()) << answers.error;
    EXPECT_LT(answers.at("r").at(0), 1.0);
}

void writeTable(const std::string& path, const amp::TriodeStage::Curve& table)
{
    std::vector<uint8_t> bytes(sizeof(table));
    std::memcpy(bytes.data(), table.data(), bytes.size());
    testsupport::writeBytes(path, bytes);
}

void writeFloats(const std::string& path, const std::vector<float>& v)
{
    std::vector<uint8_t> bytes(v.size() * sizeof(float));
    std::memcpy(bytes.data(), v.data(), bytes.size());
    testsupport::writeBytes(path, bytes);
}

TEST(MorphTriodeStage, EndsReproduceTheirDescriptionsAndTheRecurrenceMatchesNumpy)
{
    if (!haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    const float rate = 88200.0f;
    const auto& curve = amp::TriodeStage::baseCurve();
    amp::MorphTriodeStage stage;
    stage.sampleRate = rate;
    stage.channelCount = 1;
    // A: a triode at 250 V; B: a device with levels ±5.
    stage.setOperatingPoint(0, 40.0f, 160.0f, 250.0f);
    stage.setTriodeModel(0, curve, 100000.0f, 2.2e-8f, 330000.0f);
    stage.setOperatingPoint(1, -5.0f, 0.0f, 5.0f);
    stage.setDeviceModel(1, curve, 4700.0f, 2.2e-7f, 2.2e-7f, 100000.0f);

    testsupport::TempDir dir;
    const std::string curveFile = testsupport::sourceDir() + "/resources/TriodeStage/curve.bin";
    std::string requests;
    struct End
    {
        float x;
        int kind;
        float vLow, vQ, vHigh;
        float amplitude;
    };
    const End ends[] = {{0.0f, 0, 40.0f, 160.0f, 250.0f, 400.0f}, {1.0f, 1, -5.0f, 0.0f, 5.0f, 12.0f}};
    for (const End& e : ends) {
        stage.setMorph(e.x);
        stage.reset();
        std::vector<float> in(4096);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = e.amplitude * std::sin(float(i) * 0.013f) * (i < 2048 ? 1.0f : 0.2f);
        std::vector<float> out = in, unused(in.size());
        stage.process(out.data(), unused.data(), int32_t(out.size()));
        const std::string tag = std::to_string(e.kind);
        writeFloats(dir.file("in" + tag), in);
        writeFloats(dir.file("out" + tag), out);
        writeTable(dir.file("table" + tag), stage.table());
        requests += "triode t" + tag + ' ' + curveFile + ' ' + tag;
        for (float v : {e.vLow, e.vQ, e.vHigh, stage.biasCharge(), stage.lowerThreshold(), stage.upperThreshold(),
                        stage.couplingPole(), rate})
            requests += ' ' + referenceNumber(v);
        requests += ' ' + dir.file("in" + tag) + ' ' + dir.file("out" + tag) + ' ' + dir.file("table" + tag) + '\n';
        EXPECT_NEAR(stage.inputScale(), 1.0 / (e.vHigh - e.vLow), 1e-6 / (e.vHigh - e.vLow));
        EXPECT_NEAR(stage.outputScale(), -(e.vHigh - e.vLow), 1e-4 * (e.vHigh - e.vLow));
        EXPECT_FLOAT_EQ(stage.biasDecay(), float(std::pow(0.01, 20.0 / rate)));
    }
    // Each end's own constants: A charges from above only, at 3 ms + Rs/7.33e7;
    // B on both sides of [vLow, vHigh] with Rb·Cb.
    stage.setMorph(0.0f);
    EXPECT_EQ(stage.lowerThreshold(), -10000.0f);
    EXPECT_NEAR(stage.upperThreshold(), 250.0f, 1e-3f);
    EXPECT_NEAR(stage.biasCharge(), 1.0 / ((100000.0 * 1.3636364e-8 + 0.003) * rate), 1e-9);
    stage.setMorph(1.0f);
    EXPECT_NEAR(stage.lowerThreshold(), -5.0f, 1e-5f);
    EXPECT_NEAR(stage.upperThreshold(), 5.0f, 1e-5f);
    EXPECT_NEAR(stage.biasCharge(), 1.0 / (4700.0 * 2.2e-7 * rate), 1e-7);

    const auto answers = testsupport::runPythonReference(ampMorphScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const End& e : ends) {
        const std::string key = "t" + std::to_string(e.kind);
        const auto& a = answers.at(key);
        ASSERT_EQ(a.size(), 4u) << key;
        EXPECT_LT(a[0], 1e-5) << key << " table";
        // Single against double precision, relative to the stage's swing.
        EXPECT_LT(a[1], 1e-5 * (e.vHigh - e.vLow)) << key << " recurrence";
    }
    stage.setMorph(0.0f);
    EXPECT_EQ(stage.tableShift(), int32_t(answers.at("t0")[2]));
    EXPECT_NEAR(stage.quiescentOutput(), answers.at("t0")[3], 1e-6);
    stage.setMorph(1.0f);
    EXPECT_EQ(stage.tableShift(), int32_t(answers.at("t1")[2]));
    EXPECT_NEAR(stage.quiescentOutput(), answers.at("t1")[3], 1e-6);
}

TEST(MorphTriodeStage, HalfwaySwitchesCurveKindAtOnceWhileThePointMovesSmoothly)
{
    const auto& curve = amp::TriodeStage::baseCurve();
    amp::MorphTriodeStage stage;
    stage.sampleRate = 88200.0f;
    stage.setOperatingPoint(0, 40.0f, 160.0f, 250.0f);
    stage.setTriodeModel(0, curve, 0.0f, 2.2e-8f, 330000.0f);
    stage.setOperatingPoint(1, -5.0f, 0.0f, 5.0f);
    stage.setDeviceModel(1, curve, 4700.0f, 2.2e-7f, 2.2e-7f, 100000.0f);
    stage.setMorph(0.499f);
    EXPECT_FALSE(stage.usesDeviceTable());
    const float below = stage.inputScale();
    stage.setMorph(0.5f);
    EXPECT_TRUE(stage.usesDeviceTable());
    EXPECT_NEAR(stage.inputScale() / below, 1.0f, 0.01f);

    // The device charges symmetrically: a long excursion above +5 and one
    // below −5 move the bias by mirrored amounts.
    stage.setMorph(1.0f);
    for (float sign : {1.0f, -1.0f}) {
        stage.reset();
        std::vector<float> a(2000, sign * 9.0f), b(2000);
        stage.process(a.data(), b.data(), 2000);
        EXPECT_NEAR(stage.bias(0), sign * std::fabs(stage.bias(0)), 1e-9);
        EXPECT_GT(std::fabs(stage.bias(0)), 0.1f);
    }
    stage.reset();
    std::vector<float> up(2000, 9.0f), down(2000, -9.0f), b(2000);
    stage.process(up.data(), b.data(), 2000);
    const float upBias = stage.bias(0);
    stage.reset();
    stage.process(down.data(), b.data(), 2000);
    EXPECT_NEAR(stage.bias(0), -upBias, 1e-5f);
    // Inside [vLow, vHigh] nothing charges.
    stage.reset();
    std::vector<float> inside(2000, 4.0f);
    stage.process(inside.data(), b.data(), 2000);
    EXPECT_EQ(stage.bias(0), 0.0f);

    amp::MorphedValue v;
    v.setLinear(0, 0.0f);
    EXPECT_EQ(v.logA, -4.0f);
    v.setLinear(1, 100.0f);
    v.setMorph(0.5f);
    EXPECT_NEAR(v.value, 0.1f, 1e-6f);  // 10^((−4 + 2)/2)
    v.setDb(0, -20.0f);
    EXPECT_NEAR(v.value, std::pow(10.0f, (-1.0f + 2.0f) / 2.0f), 1e-5f);
}

}  // namespace

}  // namespace amp_morph_blocks_test
