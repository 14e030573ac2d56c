/*
 * Turns amplifier circuits and the positions of their pots into the engine's filter designs,
 * triode settings and gains. Each voicing's configure sets the fixed parts and usually a stage
 * gain; the apply methods then redesign the part that belongs to one group of controls, and may
 * fold the stage gain into a gain target. They write through Designs straight into the engine,
 * which copies the filter designs into its lanes afterwards. Where a section sits in the signal
 * path follows from its number, so the F and B numbers decide whether a filter acts before,
 * between or after the triode stages.
 */
#include "effects/engines/amp/AmpModelVoicings.h"

#include <cmath>

#include "effects/engines/amp/AmpModelEngine.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/amp/ToneStack.h"
#include "effects/engines/amp/TriodeCircuit.h"

namespace amp {

namespace {

using ModelEngine = AmpModelEngine;

// The engine's designs as the voicing tables name them.
struct Designs
{
    // Designs holds nothing but this reference, so each method can build one on the spot. Its
    // helpers take doubles and narrow to float at the last step, which keeps the long component
    // sums in double precision.
    AmpModelEngine& e;

    dsp::OnePoleFilter& F(int32_t i) { return e.firstOrder(i); }
    dsp::Biquad& B(int32_t i) { return e.biquad(i); }
    void HP(int32_t i, double hz) { F(i).setHighPass(float(hz)); }
    void FA(int32_t i, double a, double b, double c, double d)
    {
        // Coefficients go from high to low power: (a·s + b) / (c·s + d). The gain at DC is
        // therefore b / d and at high frequencies a / c.
        F(i).setFromAnalog(float(a), float(b), float(c), float(d));
    }
    void HS(int32_t i, double hz, double g) { F(i).setHighShelf(float(hz), float(g)); }
    void BA(int32_t i, double m2, double m1, double m0, double d2, double d1, double d0)
    {
        // Also from high to low power, the opposite of the ascending order that poly takes.
        B(i).setFromAnalog(float(m2), float(m1), float(m0), float(d2), float(d1), float(d0));
    }
    void BF(int32_t i, double m2, double m1, double m0, double d2, double d1, double d0)
    {
        B(i).setFromAnalogFactored(float(m2), float(m1), float(m0), float(d2), float(d1), float(d0));
    }
    void BP(int32_t i, double a1, double b1, double c1, double d1, double a2, double b2, double c2,
            double d2)
    {
        B(i).setFromFirstOrderPair(float(a1), float(b1), float(c1), float(d1), float(a2), float(b2),
                                   float(c2), float(d2));
    }
    void peak(int32_t i, double gainDb, double hz, double q) { B(i).setPeak(float(gainDb), float(hz), float(q)); }
    void stack(int32_t bi, int32_t fi, double rs, double rt1, double c1, double r1, double rt2,
               double c2, double rb, double c3, double rm, double rl)
    {
        // One biquad and one first-order section together hold the tone network, so bi and fi must
        // both be free and run at the same rate.
        designToneStack(float(rs), float(rt1), float(c1), float(r1), float(rt2), float(c2), float(rb),
                        float(c3), float(rm), float(rl), B(bi), F(fi));
    }
    // N/D (ascending) into a biquad and a first-order section.
    void split3(int32_t bi, int32_t fi, const dsp::AnalogPolynomial& n, const dsp::AnalogPolynomial& d)
    {
        dsp::designCascadeFromFactors(B(bi), F(fi), n, one(), d, one(), false);
    }
    // N·s/D (ascending, D of fourth order) into two biquads.
    void split4(int32_t b1, int32_t b2, const dsp::AnalogPolynomial& n, const dsp::AnalogPolynomial& nb,
                const dsp::AnalogPolynomial& d)
    {
        // nb is multiplied into the numerator. Passing s() puts a zero at DC; passing one() leaves
        // n as it is.
        dsp::designBiquadPairFromOrderedFactors(B(b1), B(b2), n, nb, d, one());
    }
    static dsp::AnalogPolynomial one() { return poly({1.0}); }
    static dsp::AnalogPolynomial s() { return poly({0.0, 1.0}); }
    static dsp::AnalogPolynomial poly(std::initializer_list<double> ascending)
    {
        dsp::AnalogPolynomial p;
        int32_t k = 0;
        for (double c : ascending)
            p.coefficients[k++] = float(c);
        // count is the number of coefficients and not the degree: a fourth-order denominator has a
        // count of 5.
        p.count = k;
        return p;
    }
    // Stage 0 is T1, 1 is T2.
    void OP(int32_t t, double lo, double q, double hi)
    {
        e.triode(t).setOperatingPoint(float(lo), float(q), float(hi));
    }
    void OP(int32_t t, const LoadedTriodeCircuit& c, double lowScale = 1.0, double highScale = 1.0,
            double scale = 1.0)
    {
        // lowScale and highScale stretch one side of the range each, while scale moves all three
        // voltages together.
        OP(t, c.vLow * lowScale * scale, c.vQuiescent * scale, c.vHigh * highScale * scale);
    }
    void NET(int32_t t, double rs, double k, double cc, double rc)
    {
        e.triode(t).setNetwork(float(rs), float(k), float(cc), float(rc));
    }
    void gain(int32_t g, double v) { e.setGain(g, float(v)); }
    void power(double in, double out) { e.setPowerStages(float(in), float(out)); }
    double control(int32_t c) const { return e.control(c); }
    // The raw whole number of the first mode row, compared with 0 by voicings 37 and 38.
    int32_t mode1() const { return e.mode(0); }
};

LoadedTriodeCircuit loadedCircuit(double rk, double ra, double ck, double supply, double rl)
{
    // Calls that pass -1 for ck never ask the circuit for a cathode filter; they use its gain and
    // voltages.
    LoadedTriodeCircuit c;
    c.init(float(rk), float(ra), float(ck), float(supply), float(rl));
    return c;
}

// A 30-base logarithmic taper: 0 at x = 0, 29 at x = 1.
double taper30(double x)
{
    // Half travel gives 4.48, about 15 % of the full 29. The factors that follow the taper are
    // spans divided by 29: 8448.276 × 29 = 245000, 33793.105 × 29 = 980000 and 0.033793103 × 29 =
    // 0.98.
    return std::pow(30.0, x) - 1.0;
}

// Voicings 29 and 30 share the preamp tone stack and the drive network.
void stack29(Designs& v, int32_t bi, int32_t fi)
{
    // The treble pot of 250000 ohms is split into t and 250000 - t. With t between 2500 and
    // 247500, neither part reaches zero.
    const double t = 245000 * v.control(ModelEngine::kTrebleControl) + 2500;
    // Bass runs from 2500 to 247500 ohms on the taper, mid from 100 to 9900 ohms in a straight
    // line.
    v.stack(bi, fi, 42000, 250000 - t, 2.5e-10, 150000, t, 1e-7,
            taper30(v.control(ModelEngine::kBassControl)) * 8448.276 + 2500, 4.7e-8,
            9800 * v.control(ModelEngine::kMidControl) + 100, 1e6);
}

// The drive pot's upper part a (ohms) and the network into biquad bi.
double drive29(Designs& v, int32_t bi)
{
    // a runs from 10000 to 990000 ohms and c is the rest of a 1 megohm pot, so both stay above
    // zero.
    const double a = taper30(v.control(ModelEngine::kDriveControl)) * 33793.105 + 10000;
    const double c = 1e6 - a;
    // The numerator lacks the factor a, which the caller must put into a gain. In voicing 30 that
    // gain has 1e-6 · a, so at DC the two together give a / (c + 52000 + a): about 0.0095 at zero
    // drive and 0.94 at full drive.
    v.BF(bi, 0, 1.2e-4 * c, 1e6, 52000 * 7.2e-21 * c * a,
         3.12e-6 * a + 52000 * 1.2e-10 * c + 1.8e-10 * c * a, c + 52000 + a);
    return a;
}

// The volume and presence network of voicings 29 (lead = false) and 30
// into B6; answers the volume pot's resistance v.
double presence29(Designs& v, bool lead)
{
    // vol and d are the two parts of the volume pot, 250000 ohms together; vol stays between 2500
    // and 247500.
    const double vol = taper30(v.control(ModelEngine::kVolumeControl)) * 8448.276 + 2500;
    const double d = 250000 - vol;
    const double b = taper30(v.control(ModelEngine::kPresenceControl));
    // e falls from 247500 to 2500 ohms as presence rises, and f is its product with the taper
    // value b, not a resistance.
    const double e = 247500 - 8448.276 * b;
    const double f = e * b;
    const double l = 5.068966 * f + 1.5 * e;
    const double m = 1013793150 * b + 3e8;
    double g, h, m0, d2, d1, d0;
    // Both branches build the same network. In the lead case g and h are a hundredth of their
    // values here, while l and m are shared, so a change to the network has to be made in both.
    if (!lead) {
        g = 92.93104 * f + 27.5 * e;
        h = 1.8586208e10 * b + 5.4999997e9;
        m0 = 250000 * h + 5.5e11 * e;
        d2 = ((1.764e-8 * f + 5.2199995e-9 * e) * d + 5.94e-4 * e + 0.0020073105 * f) * vol;
        d1 = ((0.18248276 * b + 6.216e-4 * e + 0.054 + 3.3455172 * b + 0.98999995 + 0.011396 * e) * d + l
              + 401462.1 * b + 118800 + 1367.52 * e + g) * vol
             + (g + l) * d + 11151725 * f + 3300000.25 * e;
        d0 = (120000 * d + m + 2.64e11 + 2200000 * d + h) * vol + (h + m) * d + 2320000 * e * (d + vol)
             + 2.2303448e15 * b + 6.6e14 + 2.64e11 * e;
    } else {
        g = 0.9293104 * f + 0.275 * e;
        h = 185862080 * b + 5.5e7;
        m0 = 250000 * h + 5.5e9 * e;
        d2 = ((1.0796897e-9 * f + 3.1949998e-10 * e) * d + 2.0073105e-5 * f + 5.94e-6 * e) * vol;
        d1 = ((0.18248276 * b + 6.216e-4 * e + 0.054 + 0.033455174 * b + 0.0099 + 1.1396e-4 * e) * d + l
              + 4014.621 * b + 1188 + 13.6752 * e + g) * vol
             + (g + l) * d + 111517.25 * f + 33000 * e;
        d0 = (120000 * d + m + 2.64e9 + 22000 * d + h) * vol + (h + m) * d + 142000 * e * (d + vol)
             + 2.2303448e13 * b + 6.6e12 + 2.64e9 * e;
    }
    // vol appears in the denominator but not in the numerator; callers multiply kGpa by the
    // returned value to complete the network.
    v.BA(6, 0, 250000 * g, m0, d2, d1, d0);
    return vol;
}

// Tone stack (B0, F4) and drive (B1) act before the first triode stage at the base rate. Two more
// cathode filters and a low-pass follow between the stages, and volume with presence (B6) comes
// after the second.
class Voicing29 final : public AmpModelVoicing
{
public:
    Voicing29() : AmpModelVoicing(29) {}
    void configure() override
    {
        Designs v{*engine};
        engine->setEqualiserOn(true);
        // The two factors are reciprocal, 1.8 × 0.5555556 = 1: the signal enters the power stage
        // hotter and is scaled back afterwards.
        v.power(1.8, 0.5555556);
        // A fixed shelf: 600000 / 2500000 = 0.24 at DC, falling to 162 / 1770 = 0.092 at high
        // frequencies.
        v.FA(3, 162, 600000, 1770, 2500000);
        const LoadedTriodeCircuit c1 = loadedCircuit(1500, 100000, 3.3e-6, 240, 500000);
        c1.designCathodeFilter(v.F(1));
        // Kept for applyDrive, which multiplies it into kGin. c1 contributes just its gain and
        // cathode filter; T1 takes its operating point from c2.
        stageGain_ = c1.gain;
        const LoadedTriodeCircuit c2 = loadedCircuit(1500, 100000, 4.7e-7, 240, 475000);
        c2.designCathodeFilter(v.F(2));
        stageGain_ *= c2.gain;
        v.OP(0, c2);
        v.NET(0, 1000, c2.gain, 2.2e-8, 980000);
        v.F(9).setLowPassMatched(5800.0f);
        const LoadedTriodeCircuit c3 = loadedCircuit(1500, 100000, 1.5e-5, 240, 330000);
        c3.designCathodeFilter(v.F(8));
        const LoadedTriodeCircuit c4 = loadedCircuit(1500, 220000, 4.7e-7, 240, 120000);
        c4.designCathodeFilter(v.F(7));
        // The c3 stage has no triode of its own either, so its gain is joined with that of c4
        // ahead of T2.
        v.gain(ModelEngine::kGmid, 0.0177 * double(c3.gain) * double(c4.gain));
        v.OP(1, c4);
        v.NET(1, 1000, c4.gain, 2.2e-8, 980000);
    }
    void applyToneStack() override
    {
        Designs v{*engine};
        stack29(v, 0, 4);
    }
    void applyDrive() override
    {
        Designs v{*engine};
        const double a = drive29(v, 1);
        // The factor 3e-7 · a runs from 0.003 at zero drive to 0.297 at full drive, before the
        // stage gain.
        v.gain(ModelEngine::kGin, 3e-7 * a * stageGain_);
    }
    // Volume and presence load each other in one network, so moving either one redesigns the whole
    // of B6 and its gain.
    void applyVolume() override { applyPresence(); }
    void applyPresence() override
    {
        Designs v{*engine};
        v.gain(ModelEngine::kGpa, 4e-7 * presence29(v, false));
    }
};

// Unlike voicing 29, this one places the tone stack (B2, F6) and the drive network (B3) between
// the two triode stages, so they run at twice the rate and the drive moves kGmid instead of kGin.
class Voicing30 final : public AmpModelVoicing
{
public:
    Voicing30() : AmpModelVoicing(30) {}
    void configure() override
    {
        Designs v{*engine};
        engine->setEqualiserOn(true);
        v.power(1.8, 0.5555556);
        // The numerator is already of fourth order, so no extra s is passed. The gain is 4.62e14 /
        // 8.775e15 = 0.053 at DC and 2.1154532 / 69.33985 = 0.031 at high frequencies.
        v.split4(0, 1,
                 Designs::poly({4.62e14, 6.0731897e12, 1.19116e10, 69014.734, 2.1154532}), Designs::one(),
                 Designs::poly({8.775e15, 1.9640288e13, 1.211708e10, 2187316.8, 69.33985}));
        const LoadedTriodeCircuit c1 = loadedCircuit(1500, 100000, 3.3e-6, 240, 500000);
        c1.designCathodeFilter(v.F(1));
        // A fixed gain, as no control of this voicing acts ahead of T1.
        v.gain(ModelEngine::kGin, 3.0 * c1.gain);
        v.OP(0, c1);
        v.NET(0, 1000, c1.gain, 2.2e-8, 980000);
        const LoadedTriodeCircuit c2 = loadedCircuit(1500, 100000, 4.7e-7, 240, 475000);
        c2.designCathodeFilter(v.F(7));
        stageGain_ = c2.gain;
        v.F(9).setLowPassMatched(5800.0f);
        const LoadedTriodeCircuit c3 = loadedCircuit(1500, 100000, 1.5e-5, 240, 330000);
        c3.designCathodeFilter(v.F(8));
        stageGain_ *= c3.gain;
        // Low, quiescent and high voltage are all scaled by 0.8 here, while the network below
        // keeps the full c3 gain.
        v.OP(1, c3, 1.0, 1.0, 0.8);
        v.NET(1, 1000, c3.gain, 2.2e-8, 980000);
        const LoadedTriodeCircuit c4 = loadedCircuit(1500, 220000, 4.7e-7, 240, 120000);
        c4.designCathodeFilter(v.F(10));
    }
    void applyToneStack() override
    {
        Designs v{*engine};
        // The same component values as in voicing 29 can be used because each design carries the
        // sample rate of its own section.
        stack29(v, 2, 6);
    }
    void applyDrive() override
    {
        Designs v{*engine};
        const double a = drive29(v, 3);
        // Completes the factor a that drive29 leaves out of its numerator.
        v.gain(ModelEngine::kGmid, 1e-6 * a * stageGain_);
    }
    void applyVolume() override { applyPresence(); }
    void applyPresence() override
    {
        Designs v{*engine};
        v.gain(ModelEngine::kGpa, 4e-7 * presence29(v, true));
    }
};

// Presence of voicings 33, 34, 37 and 38: up to +7.5 dB at 2600 Hz.
void presencePeak(Designs& v, int32_t bi)
{
    // Half travel gives 3.75 dB. Voicings 33 and 34 place the peak after the triodes in B9,
    // voicings 37 and 38 between them in B3, so bi also decides at which rate it is designed.
    v.peak(bi, 7.5 * v.control(ModelEngine::kPresenceControl), 2600, 0.5);
}

class Voicing33 final : public AmpModelVoicing
{
public:
    Voicing33() : AmpModelVoicing(33) {}
    void configure() override
    {
        Designs v{*engine};
        engine->setEqualiserOn(false);
        v.power(1, 1);
        const LoadedTriodeCircuit c1 = loadedCircuit(2700, 100000, 4.7e-7, 270, 500000);
        c1.designCathodeFilter(v.F(1));
        stageGain_ = c1.gain;
        const LoadedTriodeCircuit c2 = loadedCircuit(10000, 150000, -1, 270, 470000);
        // The gains of the first two stages are joined ahead of T1. This stays fixed, since the
        // drive pot's own loss is part of the filter in F4.
        v.gain(ModelEngine::kGin, double(c2.gain) * stageGain_);
        v.OP(0, c2);
        v.NET(0, 1000, c2.gain, 2.2e-8, 470000);
        const LoadedTriodeCircuit c3 = loadedCircuit(1500, 100000, -1, 270, 220000);
        v.gain(ModelEngine::kGmid, c3.gain);
        v.OP(1, c3);
        v.NET(1, 1000, c3.gain, 2.2e-8, 250000);
        v.HP(11, 30);
        // Provisional: applyVolume runs later in the same selection and replaces it with a value
        // between 0.0002 and 0.0198.
        v.gain(ModelEngine::kGpa, 0.01);
    }
    void applyToneStack() override
    {
        Designs v{*engine};
        // Mid is not part of this network.
        const double a = taper30(v.control(ModelEngine::kBassControl)) * 0.033793103 + 0.01;
        const double c = 1 - a;
        const double d = 1e6 * a + 100000;
        const double e = taper30(v.control(ModelEngine::kTrebleControl)) * 0.033793103 + 0.01;
        const double f = 1 - e;
        // Products shared by the sums below, named once so that each term is a constant times one
        // product. For example, u = f · t = f · e · c · d.
        const double g = f * d, h = e * d, l = c * d, m = f * h, o = f * l, t = e * l, u = f * t, w = e * c;
        const dsp::AnalogPolynomial n = Designs::poly({
            0.027 * d,
            2.7e-4 * g + 8.91e-5 * d + 5.4e-5 * h + 1.1e-4 * l,
            1.782e-7 * h + 5.4e-7 * m + 3.63e-7 * l + 1.1e-6 * o + 2.2e-7 * t,
            7.26e-10 * t + 2.2e-9 * u,
        });
        const double d0 = d + 1430000;
        const double d1 = 14300 * f + 5440.4 + 2860 * e + 31459.998 * c + 0.04565 * d + 0.01 * g
                          + 0.0019999999 * h + 0.022 * l;
        const double d2 = 18.104 * f + 4.86768 + 10.3488 * e + 28.6 * f * e + 92.004 * c + 314.6 * f * c
                          + 62.920002 * w + 0.0001182288 * d + 0.00042350002 * g + 8.598e-5 * h + 2e-5 * m
                          + 0.00029281998 * l + 2.2e-4 * o + 4.4e-5 * t;
        const double d3 = 0.0028728 * f + 7.128e-4 + 0.0078408 * e + 0.030887999 * f * e + 0.031662397 * c
                          + 0.12143999 * f * c + 0.172304 * w + 0.6292 * f * w + 2.4948e-8 * d
                          + 1.00548e-7 * g + 2.03148e-7 * h + 7.938e-7 * m + 5.99984e-7 * l + 2.2022e-6 * o
                          + 4.6859998e-7 * t + 4.3999998e-7 * u;
        const double d4 = 1.1704e-5 * f * c + 2.904e-6 * c + 3.1944e-5 * w + 1.2584e-4 * f * w
                          + 1.0164e-10 * l + 4.0964e-10 * o + 8.2764e-10 * t + 3.234e-9 * u;
        // The separate factor s makes the gain zero at DC and brings the third-order n up to the
        // order of the denominator.
        v.split4(0, 1, n, Designs::s(), Designs::poly({d0, d1, d2, d3, d4}));
        v.HS(3, 300, 0.912010849);
    }
    void applyDrive() override
    {
        Designs v{*engine};
        const double a = taper30(v.control(ModelEngine::kDriveControl)) * 33793.105 + 10000;
        const double b = 1e6 - a;
        // A 300000 ohm resistor feeds the pot, whose upper part b is bridged by 1e-10 F. At DC the
        // result is a / 1300000, from 0.0077 to 0.76; the bridge passes highs more easily when the
        // drive is low.
        v.FA(4, 1e-10 * a * b, a, (1e-10 * a + 3e-5) * b, b + 300000 + a);
    }
    void applyVolume() override
    {
        Designs v{*engine};
        const double x = taper30(v.control(ModelEngine::kVolumeControl));
        // The numerator is fixed while the denominator grows with x, so the DC gain falls from
        // 1.29 at zero volume to 0.27 at full. The gain set below rises from 0.0002 to 0.0198 and
        // outweighs that.
        v.split3(6, 10, Designs::poly({1e11, 1.2247e9, 57340}),
                 Designs::poly({9.95207e9 * x + 7.7489e10, 147143920 * x + 9.55067e8,
                                7275.2495 * x + 27623.56, 0.083724044 * x + 0.04884165}));
        v.gain(ModelEngine::kGpa, 0.0006758621 * x + 2e-4);
    }
    void applyPresence() override
    {
        Designs v{*engine};
        presencePeak(v, 9);
    }
};

// Drive acts on both sides of T1 here, and the tone stack (B6, B7) comes after the second triode
// stage. Both triodes use fixed operating points in place of a computed circuit.
class Voicing34 final : public AmpModelVoicing
{
public:
    Voicing34() : AmpModelVoicing(34) {}
    void configure() override
    {
        Designs v{*engine};
        engine->setEqualiserOn(false);
        v.power(1, 1);
        const LoadedTriodeCircuit c1 = loadedCircuit(2700, 100000, 4.7e-7, 270, 500000);
        c1.designCathodeFilter(v.F(1));
        // Holds the c1 gain together with a fixed factor for applyDrive, which scales it by the
        // pot position.
        stageGain_ = float(74.13104 * double(c1.gain));
        v.OP(0, 12, 58, 223);
        v.NET(0, 1000, 50, 2.2e-8, 470000);
        v.HP(6, 130);
        v.OP(1, -1.2, 0, 0.8);
        v.NET(1, 1000, 30, 2.2e-8, 250000);
        v.HP(11, 30);
        // First-order low-passes at 3500 Hz and 3000 Hz in series.
        v.BP(8, 0, 21990.5, 1, 21990.5, 0, 18849, 1, 18849);
    }
    void applyToneStack() override
    {
        Designs v{*engine};
        const double treble = v.control(ModelEngine::kTrebleControl);
        // Between 2200 and 217800 ohms, so c and the remainder d both stay above zero.
        const double c = (0.98 * treble + 0.01) * 220000;  // treble pot
        const double d = 220000 - c;
        // The bass resistance includes a fixed 14700 ohms and so runs from 14700 to 994700 ohms; f
        // is the bare taper value of mid, 0 to 29.
        const double e = taper30(v.control(ModelEngine::kBassControl)) * 33793.105 + 14700;
        const double f = taper30(v.control(ModelEngine::kMidControl));
        const double h = f * e;
        const double g = 3.494207e-8 * f + 1.0339999e-8;
        const double n0 = 4.7e-4 * c + 0.02247 * e;
        const double n1 = (1.128e-11 * e + g + 1.15808e-6) * c + 1.6705284e-6 * h + 1.65242e-6 * e
                          + 1.034e-11 * e * d;
        const double n2 = (1.53032e-14 * e + 8.386097e-16 * h + 4.304863e-11 * f + 1.2738879e-11) * c
                          + 1.2738879e-11 * e + 4.304863e-11 * h + (7.687255e-16 * h + 2.2748e-16 * e) * d;
        const double n3 = (2.5477759e-20 * e + 8.609726e-20 * h) * c;
        const double d0 = c + 1e6 + e;
        const double d1 = (4.7e-10 * c + 4.7e-4 + 4.7e-10 * e) * d + 4709.5
                          + (7.434483e-5 * f + 0.0051795 + 2.4e-8 * e) * c + 74.344826 * f + 7.434483e-5 * h
                          + 0.0291795 * e;
        const double d2 = ((3.494207e-14 * f + 1.034e-14 + 1.128e-17 * e + 2.19208e-12) * c + g
                           + 3.494207e-14 * h + 1.348242e-11 * e + 2.19208e-6) * d
                          + 0.109725
                          + (2.1006132e-7 * f + 2.312145e-6 + 7.2476e-11 * e + 1.7842759e-12 * h + 5.28e-13 * e) * c
                          + 0.17511925 * f + 6.3002146e-5 * e + 1.994337e-6 * h;
        const double d3 = ((8.148491e-17 * f + 2.4112879e-17 + 2.849704e-20 * e + 8.3860973e-22 * h
                            + 2.4816002e-22 * e) * c
                           + 8.148491e-11 * f + 2.411288e-11 + 2.8769315e-14 * e + 9.200946e-16 * h) * d
                          + 2.1524315e-6 * f + 6.36944e-7
                          + (8.363733e-11 * f + 2.4749822e-11 + 2.9249793e-14 * e + 3.63176e-16 * e
                             + 1.2272845e-15 * h) * c
                          + 8.6976987e-10 * e + 3.9543954e-10 * h;
        const double d4 = ((4.822576e-26 * e + 1.6296981e-25 * h) * c + 4.8225757e-20 * e + 1.629698e-19 * h) * d
                          + 4.3048633e-15 * h + 1.273888e-15 * e
                          + (1.6727467e-19 * h + 4.9499648e-20 * e) * c;
        // The third-order numerator times s matches the fourth-order denominator and removes DC
        // from what T2 delivers.
        v.split4(6, 7, Designs::poly({n0, n1, n2, n3}), Designs::s(), Designs::poly({d0, d1, d2, d3, d4}));
    }
    void applyDrive() override
    {
        Designs v{*engine};
        const double a = taper30(v.control(ModelEngine::kDriveControl));
        // b is the complement of k below: they sum to 1, and each stays between 0.01 and 0.99.
        const double b = 0.99 - 0.033793103 * a;
        const double c = 3.1765517e-6 * a * b + 2.162e-5 * b + 3.2336e-6 + 1.1435586e-6 * a;
        const double k = 0.033793103 * a + 0.01;
        // With only an s² term above, this is a second-order high-pass. Its high-frequency gain is
        // 2.068e-5 / c, which goes from 0.84 at zero drive to 0.55 at full drive.
        v.BA(1, 2.068e-5, 0, 0, c, 0.002 * b + 0.01111 + 0.0016558621 * a, 1);
        v.HS(4, 200, 0.794328213);
        // k scales the gain before T1 and again the gain before T2. From zero to full drive each
        // rises 99 times, so outside saturation the two together rise about 9800 times.
        v.gain(ModelEngine::kGin, k * stageGain_);
        v.gain(ModelEngine::kGmid, 0.96153843 * k);
    }
    void applyVolume() override
    {
        Designs v{*engine};
        // Runs from 0.015 to 1.485 on the taper.
        v.gain(ModelEngine::kGpa, 0.050689656 * taper30(v.control(ModelEngine::kVolumeControl)) + 0.015);
    }
    void applyPresence() override
    {
        Designs v{*engine};
        presencePeak(v, 9);
    }
};

// The drive terms of voicings 37 and 38: x, k, p and q.
struct Drive37
{
    double x, k, p, q;
    explicit Drive37(double drive)
    {
        // k is the pot's position from 0.01 to 0.99, p and q its two parts in ohms, adding up to 1
        // megohm. p is k times 1e6, so the p / k in the filters below is constant apart from
        // rounding: it takes the pot's gain out of the filter, and kGin supplies it as k.
        x = taper30(drive);
        k = 0.033793103 * x + 0.01;
        p = 33793.105 * x + 10000;
        q = (0.99 - 0.033793103 * x) * 1e6;
    }
};

void stack37(Designs& v, double c1)
{
    // c1 is the one component in which the two voicings differ. Treble runs from 2500 to 247500
    // ohms, bass from 10000 to 990000 and mid from 5250 to 29750.
    const double t = 245000 * v.control(ModelEngine::kTrebleControl) + 2500;
    v.stack(2, 8, 1000, 250000 - t, c1, 39000, t, 2.2e-8,
            taper30(v.control(ModelEngine::kBassControl)) * 33793.105 + 10000, 2.2e-8,
            24500 * v.control(ModelEngine::kMidControl) + 5250, 1e6);
}

// The first triode stage of voicings 37 and 38; multiplies stageGain.
void firstStage37(Designs& v, float& stageGain)
{
    const LoadedTriodeCircuit c = loadedCircuit(820, 100000, -1, 270, 1e6);
    // Multiplies into the caller's value, so the caller must assign stageGain afresh each time;
    // otherwise repeated calls would compound the gain.
    stageGain *= c.gain;
    // 0.9174312 is 1 / 1.09: the low limit is scaled up by the same ratio by which the high limit
    // is scaled down.
    v.OP(0, c, 1.09, 0.9174312);
    v.NET(0, 0, c.gain, 2.2e-8, 1e6);
}

void secondStage37(Designs& v)
{
    v.OP(1, -1, 0, 1);
    v.NET(1, 1000, 30, 2.2e-8, 250000);
}

// The drive network (F4) acts before T1; tone stack (B2, F8), presence (B3) and volume sit between
// the triodes, so the volume control sets how hard T2 is driven.
class Voicing37 final : public AmpModelVoicing
{
public:
    Voicing37() : AmpModelVoicing(37) {}
    void configure() override
    {
        Designs v{*engine};
        engine->setEqualiserOn(false);
        v.power(2, 0.5);
        // Must come before firstStage37, which multiplies the triode circuit's gain into it.
        stageGain_ = 59.56621f;
        firstStage37(v, stageGain_);
        secondStage37(v);
        v.HP(11, 30);
        v.gain(ModelEngine::kGpa, 0.7);
    }
    void applyToneStack() override
    {
        Designs v{*engine};
        stack37(v, 2.5e-10);
    }
    void applyDrive() override
    {
        Designs v{*engine};
        const Drive37 t(v.control(ModelEngine::kDriveControl));
        // The mode changes only the s term of the numerator. Highs gain up to 157.45 / 47 = 3.35
        // times as much with the mode on, and the gain at DC stays the same.
        const double first = (v.mode1() != 0 ? 157.45 : 47.0) * t.p / t.k;
        v.FA(4, first, 670000 * t.p / t.k, (2.35e-4 * t.p + 157.45) * t.q + 157.45 * t.p,
             1140000 * (t.q + t.p) + t.q * t.p);
        v.gain(ModelEngine::kGin, t.k * stageGain_);
    }
    void applyVolume() override
    {
        Designs v{*engine};
        // From 0.002 to 0.198. The gain after T2 is fixed by configure.
        v.gain(ModelEngine::kGmid, 0.006758621 * taper30(v.control(ModelEngine::kVolumeControl)) + 0.002);
    }
    void applyPresence() override
    {
        Designs v{*engine};
        presencePeak(v, 3);
    }
    // The mode is read in applyDrive, so a mode change has to redesign F4.
    void applyMode() override { applyDrive(); }
};

// Shares the tone stack form, triode settings and drive pot of voicing 37, but its first mode
// switches in an additional input stage with its own cathode filter and a second-order drive
// network.
class Voicing38 final : public AmpModelVoicing
{
public:
    Voicing38() : AmpModelVoicing(38) {}
    void configure() override
    {
        Designs v{*engine};
        engine->setEqualiserOn(false);
        v.power(2, 0.5);
        secondStage37(v);
        v.HP(11, 30);
        v.gain(ModelEngine::kGpa, 0.7);
    }
    // The first triode stage is set up here: selection runs applyMode after
    // configure, so it is always set while the voicing plays.
    void applyMode() override
    {
        Designs v{*engine};
        if (v.mode1() != 0) {
            const LoadedTriodeCircuit c = loadedCircuit(2700, 100000, 6.8e-7, 270, 800000);
            stageGain_ = c.gain;
            c.designCathodeFilter(v.F(1));
        } else {
            // A fixed gain stands in for that of the c stage. F1 must be opened explicitly, or it
            // would keep the cathode filter from the other mode.
            stageGain_ = 60.9537f;
            v.F(1).setPassThrough();
        }
        firstStage37(v, stageGain_);
        // Selection has already run applyDrive once, before this method set stageGain_. Repeating
        // it writes kGin and the drive network with the right stage gain.
        applyDrive();
    }
    void applyToneStack() override
    {
        Designs v{*engine};
        stack37(v, 5e-10);
    }
    void applyDrive() override
    {
        Designs v{*engine};
        const Drive37 t(v.control(ModelEngine::kDriveControl));
        const double p = t.p, q = t.q, k = t.k;
        if (v.mode1() != 0) {
            // The two modes use different sections, F4 or B1. Each branch opens the one it does
            // not use; otherwise a mode change would leave both networks in series.
            v.F(4).setPassThrough();
            v.BA(1, 7.8725e-6 * p * q / k, (0.0335 * p * q + 157.45 * p) / k, 670000 * p / k,
                 (8.366e-6 * p + 0.330645) * q, (0.059335 * p + 2551.45) * q + 6612900 + 167.32 * p,
                 (q + 1182000) * p + 1140000 * q + 4.788e10);
        } else {
            v.FA(4, 47 * p / k, 670000 * p / k, (2.35e-4 * p + 157.45) * q + 157.45 * p,
                 1140000 * (q + p) + q * p);
            v.B(1).setPassThrough();
        }
        v.gain(ModelEngine::kGin, k * stageGain_);
    }
    void applyVolume() override
    {
        Designs v{*engine};
        // From 0.0012 to 0.1188, which is 0.6 times the range of voicing 37.
        v.gain(ModelEngine::kGmid, 0.004055172 * taper30(v.control(ModelEngine::kVolumeControl)) + 0.0012);
    }
    void applyPresence() override
    {
        Designs v{*engine};
        presencePeak(v, 3);
    }
};

}  // namespace

// The caller owns the result and must set its engine pointer before calling any of its methods, as
// they write through it. An index without a voicing gives nullptr.
std::unique_ptr<AmpModelVoicing> makeAmpModelVoicing(int32_t index)
{
    switch (index) {
    case 29: return std::make_unique<Voicing29>();
    case 30: return std::make_unique<Voicing30>();
    case 33: return std::make_unique<Voicing33>();
    case 34: return std::make_unique<Voicing34>();
    case 37: return std::make_unique<Voicing37>();
    case 38: return std::make_unique<Voicing38>();
    default: return nullptr;
    }
}

}  // namespace amp
