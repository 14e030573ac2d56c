// The tone stack's further designers: the bisection design and the two pair
// converters, and the fourth-order networks around the stack, checked against
// the analog functions and a numpy nodal analysis of each network.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/ExtendedToneStacks.h"
#include "effects/engines/amp/SectionPairDesign.h"
#include "effects/engines/amp/ToneStack.h"

namespace tone_stack_networks_test {

namespace {

using cd = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;

cd atZ(double hz, double rate)
{
    // A point on the unit circle, turning clockwise as the frequency rises: 0 Hz gives 1 and half
    // the sample rate gives −1.
    return std::polar(1.0, -2.0 * kPi * hz / rate);  // z^-1
}

// The feedback coefficients are stored with the sign of the difference equation, y = … + a1·y1 +
// a2·y2, so they are subtracted here. With b0 = 1 and a1 = 0.5 alone, the gain at 0 Hz is 1/(1 −
// 0.5) = 2. The rate is read from the section, so it must be set before this is called.
cd response(const dsp::Biquad& b, double hz)
{
    const cd zi = atZ(hz, b.sampleRate);
    return (double(b.b0) + double(b.b1) * zi + double(b.b2) * zi * zi)
           / (1.0 - double(b.a1) * zi - double(b.a2) * zi * zi);
}

// The first-order counterpart, with the same sign rule. A third-order design is checked by
// multiplying this response by that of its biquad.
cd response(const dsp::OnePoleFilter& f, double hz)
{
    const cd zi = atZ(hz, f.sampleRate);
    return (double(f.b0) + double(f.b1) * zi) / (1.0 - double(f.a1) * zi);
}

// Horner's scheme from the highest used power down, where coefficients[k] belongs to s^k. For {2,
// 3, 1} at s = 1 it goes 1, then 1 + 3 = 4, then 4 + 2 = 6. A polynomial with no used coefficients
// gives 0.
cd analog(const dsp::AnalogPolynomial& p, cd s)
{
    cd v = 0.0;
    for (int k = p.usedCount() - 1; k >= 0; --k)
        v = v * s + double(p.coefficients[k]);
    return v;
}

// A magnitude of 0 gives minus infinity, which still passes an upper bound such as the DC check on
// the extended networks.
double db(cd h)
{
    return 20.0 * std::log10(std::abs(h));
}

// A classic stack with its knobs half way.
struct Stack
{
    // Resistances are in ohms and capacitances in farads. The load rl serves the plain stack; the
    // extended networks bring their own load among their extra elements.
    float rs = 1000.0f, rt1 = 125000.0f, c1 = 250e-12f, r1 = 56000.0f, rt2 = 125000.0f, c2 = 22e-9f,
          rb = 500000.0f, c3 = 22e-9f, rm = 12500.0f, rl = 1e6f;
};

TEST(ToneStackBisect, EqualsTheBilinearTransformOfTheStack)
{
    const Stack t;
    const float rate = 44100.0f;
    dsp::Biquad bq, ref;
    dsp::OnePoleFilter op, refOp;
    // The designers take no rate argument, so the sections must carry it before they are designed,
    // and response() reads it again afterwards.
    bq.sampleRate = ref.sampleRate = rate;
    op.sampleRate = refOp.sampleRate = rate;
    ASSERT_TRUE(amp::designToneStackBisect(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, t.rl, bq, op,
                                           1e6f));
    ASSERT_TRUE(amp::designToneStack(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, t.rl, ref, refOp));
    dsp::AnalogPolynomial n1, d1;
    amp::toneStackPolynomials(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, t.rl, n1, d1);
    // Steps of 1.25 give 31 points, from 20 Hz to about 16.2 kHz.
    for (double hz = 20.0; hz < 20000.0; hz *= 1.25) {
        // The bilinear transform puts the analog frequency 2·fs·tan(πf/fs) at f.
        const cd s(0.0, 2.0 * rate * std::tan(kPi * hz / rate));
        // The polynomials leave one factor s out of the numerator. It is multiplied back here and
        // makes the stack's response zero at DC.
        const cd expected = s * analog(n1, s) / analog(d1, s);
        const cd got = response(bq, hz) * response(op, hz);
        EXPECT_NEAR(db(got), db(expected), 0.01) << hz;
        // The matched first-order section of the general design differs
        // only toward Nyquist.
        if (hz < 8000.0) {
            EXPECT_NEAR(db(got), db(response(ref, hz) * response(refOp, hz)), 0.2) << hz;
        }
    }

    // A limit below every root is widened instead of failing; 0 is no limit.
    dsp::Biquad narrow;
    dsp::OnePoleFilter narrowOp;
    narrow.sampleRate = rate;
    narrowOp.sampleRate = rate;
    for (float limit : {0.05f, 0.0f, -5.0f}) {
        // The limit bounds the search for the root and must not show in the result, so each design
        // is held against the one made with 1e6.
        ASSERT_TRUE(amp::designToneStackBisect(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, t.rl,
                                               narrow, narrowOp, limit));
        EXPECT_NEAR(db(response(narrow, 1000.0) * response(narrowOp, 1000.0)),
                    db(response(bq, 1000.0) * response(op, 1000.0)), 0.01)
            << limit;
    }
    // Values that give no cubic are refused, the sections unchanged.
    dsp::Biquad kept = bq;
    // With all three capacitors at 0 nothing in the network depends on frequency. The copy is
    // passed in so that its b0 can be compared with the earlier design after the refusal.
    EXPECT_FALSE(amp::designToneStackBisect(t.rs, t.rt1, 0.0f, t.r1, t.rt2, 0.0f, t.rb, 0.0f, t.rm, t.rl, kept, op,
                                            1e6f));
    EXPECT_EQ(kept.b0, bq.b0);
}

TEST(SectionPairDesign, QuadraticsSplitIntoFirstOrderSections)
{
    struct Case
    {
        float a, b, c, d, e, f;
        bool exact;
    };
    // Each row is (a·s² + b·s + c)/(d·s² + e·s + f). Real first-order sections need real roots on
    // both sides. The last row fails on its numerator: 2² − 4·10 = −36, although its denominator
    // splits into (s + 100)(s + 200).
    const Case cases[] = {
        {0, 0, 1, 1, 3, 2, true},       // 1/(s + 2) · 1/(s + 1)
        {1, 5, 6, 2, 6, 4, true},       // (s + 2)(s + 3) / 2(s + 2)(s + 1)
        {0, 0, 1, 1, 2, 5, false},      // −1 ± 2i: a double root at −1
        {1, 2, 10, 1, 300, 20000, false},
    };
    for (const Case& c : cases) {
        dsp::OnePoleFilter first, second;
        first.sampleRate = second.sampleRate = 48000.0f;
        EXPECT_EQ(amp::designFirstOrderPairFromQuadratics(first, second, c.a, c.b, c.c, c.d, c.e, c.f), c.exact);
        for (double hz : {50.0, 700.0, 5000.0}) {
            const cd s(0.0, 2.0 * 48000.0 * std::tan(kPi * hz / 48000.0));
            const cd given = (double(c.a) * s * s + double(c.b) * s + double(c.c))
                             / (double(c.d) * s * s + double(c.e) * s + double(c.f));
            const cd got = response(first, hz) * response(second, hz);
            if (c.exact) {
                EXPECT_NEAR(std::abs(got - given) / std::abs(given), 0.0, 1e-4) << hz;
            }
        }
    }
    // The first case's two sections themselves.
    dsp::OnePoleFilter first, second, two, one;
    // s² + 3s + 2 has the roots −2 and −1, and the order of the sections is fixed: the faster
    // root, −2, goes into the first. setFromAnalog(0, 1, 1, 2) is (0·s + 1)/(1·s + 2), the section
    // it is compared with.
    amp::designFirstOrderPairFromQuadratics(first, second, 0, 0, 1, 1, 3, 2);
    two.setFromAnalog(0, 1, 1, 2);
    one.setFromAnalog(0, 1, 1, 1);
    EXPECT_FLOAT_EQ(first.b0, two.b0);
    EXPECT_FLOAT_EQ(first.a1, two.a1);
    EXPECT_FLOAT_EQ(second.b0, one.b0);
    EXPECT_FLOAT_EQ(second.a1, one.a1);
    // The complex pair's stand-in: (s + 1)² below.
    dsp::OnePoleFilter p, q;
    amp::designFirstOrderPairFromQuadratics(p, q, 0, 0, 1, 1, 2, 5);
    EXPECT_FLOAT_EQ(p.a1, one.a1);
    EXPECT_FLOAT_EQ(q.a1, one.a1);
    // No quadratic: refused, sections kept.
    const float before = p.b0;
    EXPECT_FALSE(amp::designFirstOrderPairFromQuadratics(p, q, 0, 0, 1, 0, 2, 5));
    EXPECT_EQ(p.b0, before);
}

TEST(SectionPairDesign, BiquadPairKeepsTheOrderedConvertersLimits)
{
    dsp::AnalogPolynomial n, d;
    // (s² + 100 s)(…) over (s + 1000)(s + 2000)(s² + 500 s + 1e6): fourth order.
    n.count = 3;
    n.coefficients[1] = 100.0f;
    n.coefficients[2] = 1.0f;
    // Coefficients are listed from the constant upward, so this is s² + 3000 s + 2e6, or (s +
    // 1000)(s + 2000). The product with p2 has degree 4.
    const dsp::AnalogPolynomial p1{{2e6f, 3000.0f, 1.0f}, 3};
    const dsp::AnalogPolynomial p2{{1e6f, 500.0f, 1.0f}, 3};
    d = p1.product(p2);
    dsp::Biquad first, second;
    first.sampleRate = second.sampleRate = 48000.0f;
    ASSERT_TRUE(amp::designBiquadPair(first, second, n, d));
    // The sections are held against the analog function at the warped frequency, since that is
    // where the bilinear transform takes its value for hz.
    for (double hz : {30.0, 300.0, 3000.0}) {
        const cd s(0.0, 2.0 * 48000.0 * std::tan(kPi * hz / 48000.0));
        const cd given = analog(n, s) / analog(d, s);
        EXPECT_NEAR(db(response(first, hz) * response(second, hz)), db(given), 0.01) << hz;
    }
    // A first-order numerator and a third-order denominator are refused.
    const dsp::AnalogPolynomial firstOrder{{1.0f, 1.0f}, 2};
    EXPECT_FALSE(amp::designBiquadPair(first, second, firstOrder, d));
    EXPECT_FALSE(amp::designBiquadPair(first, second, n, p1.product(dsp::AnalogPolynomial{{1.0f, 1.0f}, 2})));
}

// --- extended networks -------------------------------------------------------

std::string script()
{
    return std::string(MAROVIA_TEST_DATA_DIR) + "/tonestack_nodal.py";
}

// The name picks both the designer in design() and the network in the script's request. The extra
// values go to both in the same order, with the load resistance last.
struct Network
{
    const char* name;
    std::vector<float> extra;  // the elements after the stack's nine
};

// The load rl is left out on purpose, because every extended network supplies its own as its last
// extra value.
std::vector<float> stackValues(const Stack& t)
{
    return {t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm};
}

// Any name other than "volume" and "shunt" ends up at the mid-capacitor network. The volume
// designer returns its flat gain instead of a success flag, so that branch reports true and hands
// the gain out only if a pointer was given.
bool design(const Network& n, const Stack& t, dsp::Biquad& a, dsp::Biquad& b, float* gain = nullptr)
{
    const std::string name = n.name;
    const std::vector<float>& x = n.extra;
    if (name == "volume") {
        const float g = amp::designToneStackWithVolume(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, x[0],
                                                       x[1], x[2], x[3], a, b);
        if (gain != nullptr)
            *gain = g;
        return true;
    }
    if (name == "shunt")
        return amp::designToneStackWithShunt(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, x[0], x[1],
                                             x[2], x[3], a, b);
    return amp::designToneStackWithMidCap(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, x[0], x[1], a, b);
}

TEST(ExtendedToneStacks, PairsMatchANodalAnalysisOfEachNetwork)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const Stack t;
    // The rows with a capacitor of 0 cover the case where one reactive element drops out and the
    // network loses an order.
    const std::vector<Network> networks = {
        {"volume", {500000.0f, 500000.0f, 120e-12f, 1e6f}},
        {"volume", {500000.0f, 500000.0f, 0.0f, 1e6f}},  // no bright capacitor: third order
        {"shunt", {100000.0f, 10e-9f, 47000.0f, 1e6f}},
        {"shunt", {100000.0f, 0.0f, 47000.0f, 1e6f}},
        {"midcap", {1e-6f, 1e6f}},
        {"midcap", {0.0f, 1e6f}},
    };
    std::vector<double> freqs;
    // Steps of 1.3 give 26 points; the last is at about 14.1 kHz.
    for (double hz = 20.0; hz <= 15000.0; hz *= 1.3)
        freqs.push_back(hz);
    std::string request;
    for (size_t i = 0; i < networks.size(); ++i) {
        std::vector<float> v = stackValues(t);
        v.insert(v.end(), networks[i].extra.begin(), networks[i].extra.end());
        // A request line reads "n0 volume 13", then 13 values, then 26 and the frequencies. The
        // count is 9 stack values plus the extras: 13 for volume and shunt, 11 for midcap. The
        // index keeps names unique where a network appears twice.
        request += "n" + std::to_string(i) + ' ' + networks[i].name + ' ' + std::to_string(v.size());
        for (float x : v)
            request += ' ' + testsupport::referenceNumber(double(x));
        request += ' ' + std::to_string(freqs.size());
        for (double f : freqs)
            request += ' ' + testsupport::referenceNumber(f);
        request += '\n';
    }
    const testsupport::ReferenceAnswers ref = testsupport::runPythonReference(script(), request);
    ASSERT_TRUE(ref.ok()) << ref.error;
    for (size_t i = 0; i < networks.size(); ++i) {
        dsp::Biquad a, b;
        // At 96 kHz the highest test point stays far below the Nyquist frequency of 48 kHz.
        a.sampleRate = b.sampleRate = 96000.0f;
        // The flat gain is not asked for, so the two sections alone are compared with the script's
        // answer.
        ASSERT_TRUE(design(networks[i], t, a, b)) << i;
        const std::vector<double>& expected = ref.at("n" + std::to_string(i));
        ASSERT_EQ(expected.size(), freqs.size());
        // The response-matched biquad design keeps 0.05 dB from 40 Hz up; below
        // it, and at DC, where a matched section does not keep its zero at
        // z = 1 exactly, the fourth-order pairs drift by up to 0.25 dB and
        // leak at most −20 dB.
        for (size_t k = 0; k < freqs.size(); ++k)
            EXPECT_NEAR(db(response(a, freqs[k]) * response(b, freqs[k])), expected[k], freqs[k] < 40.0 ? 0.25 : 0.05)
                << networks[i].name << ' ' << i << ' ' << freqs[k] << " Hz";
        EXPECT_LT(db(response(a, 0.0) * response(b, 0.0)), -20.0) << i;
    }
}

TEST(ExtendedToneStacks, ExpansionChecksAndTheVolumeGain)
{
    const Stack t;
    // The part of the numerator's s coefficient that depends only on the stack, about 0.0117 with
    // these values. Each network below multiplies it by its own resistance: Rv1 + Rv2 or RL.
    const double s1 = double(t.c1) * t.rt2 + double(t.c1) * t.rb + double(t.c1) * t.rm + double(t.c2) * t.rb
                      + double(t.c2) * t.rm + double(t.c3) * t.rm;
    const float rv1 = 400000.0f, rv2 = 600000.0f, cb = 120e-12f, rl = 1e6f;
    // The lower part of the volume control in parallel with the load: 600 kΩ with 1 MΩ gives 375
    // kΩ.
    const double r2 = double(rv2) * rl / (double(rv2) + rl);
    const amp::ExtendedStackPolynomials volume =
        amp::toneStackWithVolumePolynomials(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, rv1, rv2, cb, rl);
    // At DC the capacitors are open and the resistances add up: 125k + 500k + 12.5k + 400k + 375k
    // = 1,412,500. The tolerance of 2 leaves room for float rounding.
    EXPECT_NEAR(volume.denominator.coefficients[0], t.rt2 + t.rb + t.rm + rv1 + r2, 1e-6 * 2e6);
    EXPECT_NEAR(volume.numerator.coefficients[1], (double(rv1) + rv2) * s1, 1e-6 * (double(rv1) + rv2) * s1);
    EXPECT_EQ(volume.numerator.coefficients[0], 0.0f);
    EXPECT_EQ(volume.denominator.count, 5);

    const float rser = 100000.0f, csh = 10e-9f, rsh = 47000.0f;
    const amp::ExtendedStackPolynomials shunt =
        amp::toneStackWithShuntPolynomials(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, rser, csh, rsh, rl);
    // The same sum with the series resistor and the whole load: 1,737,500. The shunt branch adds
    // nothing, as its capacitor blocks DC.
    EXPECT_NEAR(shunt.denominator.coefficients[0], double(t.rt2) + t.rb + t.rm + rser + rl, 1e-6 * 2e6);
    EXPECT_NEAR(shunt.numerator.coefficients[1], double(rl) * s1, 1e-6 * rl * s1);

    const float cm = 1e-6f;
    const amp::ExtendedStackPolynomials mid =
        amp::toneStackWithMidCapPolynomials(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, cm, rl);
    EXPECT_NEAR(mid.denominator.coefficients[0], double(t.rt2) + t.rb + t.rm + rl, 1e-6 * 2e6);
    EXPECT_NEAR(mid.numerator.coefficients[1], double(rl) * s1, 1e-6 * rl * s1);
    // The s⁴ coefficient is one single product with all four capacitors in it, so any one of them
    // at 0 would lower the order. It is tiny, hence the relative tolerance.
    const double lead = double(t.c1) * t.r1 * t.rt2 * t.c2 * t.rb * t.c3 * t.rm * cm * rl;
    EXPECT_NEAR(mid.numerator.coefficients[4], lead, 1e-5 * lead);

    // The flat gain: (Rv2 ∥ RL)/(Rv1 + Rv2), whatever Cb; unloaded Rv2/(Rv1 + Rv2).
    dsp::Biquad a, b;
    a.sampleRate = b.sampleRate = 48000.0f;
    const float g = amp::designToneStackWithVolume(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, rv1, rv2,
                                                   cb, rl, a, b);
    // 375 kΩ over 1 MΩ is 0.375. The next check is for exact equality, because the bright
    // capacitor must not enter the gain at all.
    EXPECT_NEAR(g, r2 / (double(rv1) + rv2), 1e-6);
    EXPECT_EQ(g, amp::designToneStackWithVolume(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, rv1, rv2,
                                                1e-9f, rl, a, b));
    EXPECT_NEAR(amp::designToneStackWithVolume(t.rs, t.rt1, t.c1, t.r1, t.rt2, t.c2, t.rb, t.c3, t.rm, rv1, rv2, cb,
                                               1e15f, a, b),
                0.6f, 1e-6f);
}

}  // namespace

}  // namespace tone_stack_networks_test
