/*
 * Turns knob positions into filter coefficients, gains and triode settings for seven amplifier
 * circuits. A voicing method wraps the engine and slot in a short-lived Slot, computes component
 * values in double, and passes them to setters that narrow them to float. configure has to come
 * before the drive and volume steps, because it leaves the triode gain product in stageGain_ and,
 * for two models, a circuit in kept_, which those steps read. Neither value depends on the slot.
 * Model 13 works out its tone network in model13Network, and makeAmpMorphVoicing picks the class
 * by number.
 */
#include "effects/engines/amp/AmpMorphVoicings.h"

#include <cmath>

#include "effects/engines/amp/AmpMorphEngine.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/amp/ToneStack.h"
#include "effects/engines/amp/TriodeStage.h"

namespace amp {

namespace {

using MorphEngine = AmpMorphEngine;

// One slot's designs of the engine, written as the voicing tables name them.
struct Slot
{
    // A reference, so a Slot must not outlive the engine. Each voicing method builds its own on
    // the stack and drops it on return.
    AmpMorphEngine& e;
    int32_t s;

    // F and B address two separate banks, so F(1) and B(1) are different filters: Model3 keeps a
    // cathode filter in the first and its drive network in the second. Slot 0 selects prototypeA
    // and any other value prototypeB.
    dsp::OnePoleFilter& F(int32_t i)
    {
        FirstOrderMorph& m = e.firstOrderSection(i);
        // Set before the caller writes the design, so no helper below can change a prototype and
        // leave the flag clear. Merely asking for the reference sets it, and one flag covers both
        // prototypes.
        m.dirty = 1;
        return s == 0 ? m.prototypeA : m.prototypeB;
    }
    dsp::Biquad& B(int32_t i)
    {
        BiquadMorph& m = e.biquadSection(i);
        m.dirty = 1;
        return s == 0 ? m.prototypeA : m.prototypeB;
    }
    void HP(int32_t i, double hz) { F(i).setHighPass(float(hz)); }
    void FA(int32_t i, double a, double b, double c, double d)
    {
        F(i).setFromAnalog(float(a), float(b), float(c), float(d));
    }
    // Coefficients run from the s term to the constant, numerator first: (a·s + b) / (c·s + d).
    // The values 0, 87962, 1, 87962 give a low-pass with its corner at 87962 / 2π = 14000 Hz.
    void FM(int32_t i, double a, double b, double c, double d)
    {
        F(i).setFromAnalogMatched(float(a), float(b), float(c), float(d));
    }
    void HS(int32_t i, double hz, double g) { F(i).setHighShelf(float(hz), float(g)); }
    // Highest power first, numerator then denominator. model13Network stores its coefficients the
    // other way round, so the two orders must not be mixed.
    void BA(int32_t i, double m2, double m1, double m0, double d2, double d1, double d0)
    {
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
    void BD(int32_t i, double f1, double g1, double f2, double g2)
    {
        B(i).setDualShelf(float(f1), float(g1), float(f2), float(g2));
    }
    // The network has three capacitors and so is third-order. It needs two sections, biquad bi and
    // first-order section fi, and both are rewritten together on each call; a model must not use
    // either of them for anything else.
    void stack(int32_t bi, int32_t fi, double rs, double rt1, double c1, double r1, double rt2,
               double c2, double rb, double c3, double rm, double rl)
    {
        designToneStack(float(rs), float(rt1), float(c1), float(r1), float(rt2), float(c2), float(rb),
                        float(c3), float(rm), float(rl), B(bi), F(fi));
    }
    // Stage 0 is T1, 1 is T2.
    void OP(int32_t t, double lo, double q, double hi)
    {
        e.triode(t).setOperatingPoint(s, float(lo), float(q), float(hi));
    }
    void OP(int32_t t, const TriodeCircuit& c)
    {
        float lo, q, hi;
        c.getOperatingPoint(lo, q, hi);
        OP(t, lo, q, hi);
    }
    void TM(int32_t t, double rs, double cc, double rc)
    {
        e.triode(t).setTriodeModel(s, TriodeStage::baseCurve(), float(rs), float(cc), float(rc));
    }
    void DM(int32_t t, double rb, double cb, double cc, double rc)
    {
        e.triode(t).setDeviceModel(s, TriodeStage::baseCurve(), float(rb), float(cb), float(cc), float(rc));
    }
    void gain(int32_t g, double v) { e.gain(g).setLinear(s, float(v)); }
    void gainDb(int32_t g, double dB) { e.gain(g).setDb(s, float(dB)); }
    // Controls are common to both slots, while the mode is read per slot, so the same knob
    // positions can produce different circuits in A and B.
    double control(int32_t c) const { return e.control(c); }
    int32_t mode() const { return e.mode(s); }
};

// Arguments are in ohms, farads and volts. Several callers pass −1 for ck, and none of those
// circuits has designCathodeFilter called on it.
TriodeCircuit triodeCircuit(double rk, double ra, double ck, double supply)
{
    TriodeCircuit c;
    c.init(float(rk), float(ra), float(ck), float(supply));
    return c;
}

// Volume acts in three places here: the input gain, a first-order bright filter and the Miller
// filter. The mode only picks the bright capacitor, so applyMode just reruns applyVolume.
class Model0 final : public AmpMorphVoicing
{
public:
    Model0() : AmpMorphVoicing(0) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 3.0);
        stageGain_ = triodeCircuit(1500, 100000, 25e-6, 410).gain;
        // Held in a member because applyVolume redesigns the Miller filter from this circuit
        // whenever the knob changes the resistance in front of it.
        kept_ = triodeCircuit(1640, 100000, 25e-6, 410);
        stageGain_ *= kept_.gain;
        v.OP(0, kept_);
        v.TM(0, 0, 4.7e-8, 220000);
        v.gain(MorphEngine::kGmid, 0.53);
        v.OP(1, -5.5, 0, 5.5);
        v.DM(1, 4700, 2.2e-7, 2.2e-7, 100000);
        v.HP(6, 72);
        v.gain(MorphEngine::kGpa, 0.06666667);
        v.HP(10, 22);
    }
    void applyMode(int32_t slot) override { applyVolume(slot); }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        // An exponential taper with end stops: 15^x − 1 runs from 0 to 14, so t goes from 2500 to
        // 247500 and 250000 − t stays at 2500 or more. At x = 0.5, t is about 52800, roughly a
        // fifth of the track.
        const double t = (std::pow(15.0, v.control(MorphEngine::kHighControl)) - 1.0) * 17500 + 2500;
        v.stack(0, 3, 52000, 250000 - t, 2.5e-10, 100000, t, 1e-7,
                (std::pow(15.0, v.control(MorphEngine::kBassControl)) - 1.0) * 17500 + 2500, 4.7e-8,
                v.control(MorphEngine::kMidControl) * 9800 + 100, 1e6);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double volume = v.control(MorphEngine::kVolumeControl);
        // The factor runs from 0.008 at zero volume to 5 · 0.112 + 0.008 = 0.568 at full.
        v.gain(MorphEngine::kGin, ((std::pow(6.0, volume) - 1.0) * 0.112 + 0.008) * stageGain_);
        const double c = v.mode() != 0 ? 1.2e-10 : 1.2e-11;  // the bright capacitor
        // b and e are the two sides of a 1 M track. The offset of 10000 keeps both above zero at
        // the ends of the knob.
        const double b = volume * 980000 + 10000;
        const double e = 1e6 - b;
        // Unity at DC and 1e6 / b at high frequencies: a lift of 100 at zero volume that fades to
        // about 1.01 at full. The lift starts near 1 / (2π·c·e), so at zero volume the larger
        // capacitor moves it from about 13.4 kHz down to 1.34 kHz.
        v.FM(4, c * e * 1e6, 1e6, c * e * b, 1e6);
        // The source resistance is 0.8 of both track sides in parallel. It peaks at 200000 at mid
        // volume and falls to 7920 at either end.
        kept_.designMillerFilter(v.F(9), float(0.8 * e * b / (e + b)));
    }
};

// Volume lives inside biquad 1 in this model, so kGin stays at a fixed multiple of stageGain_ and
// the triode gains enter only there.
class Model1 final : public AmpMorphVoicing
{
public:
    Model1() : AmpMorphVoicing(1) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 3.5);
        stageGain_ = triodeCircuit(3000, 220000, 25e-6, 290).gain;
        // A local is enough, because no later step needs this circuit; only its gain is carried on
        // in stageGain_.
        const TriodeCircuit second = triodeCircuit(1500, 100000, -1, 310);
        stageGain_ *= second.gain;
        v.OP(0, second);
        v.TM(0, 0, 2.2e-7, 100000);
        v.FM(7, 116.325, 3525000, 32.01, 4270000);
        v.gain(MorphEngine::kGmid, 1.0);
        v.OP(1, -1.1, 0, 1.1);
        v.DM(1, 4700, 2.2e-7, 2.2e-7, 100000);
        v.HP(10, 40);
        v.gain(MorphEngine::kGpa, 0.33333334);
    }
    void applyMode(int32_t slot) override { applyVolume(slot); }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double h = (std::pow(15.0, v.control(MorphEngine::kHighControl)) - 1.0) * 70000 + 10000;
        const double b = (std::pow(15.0, v.control(MorphEngine::kBassControl)) - 1.0) * 70000 + 10000;
        // The mid resistance is not a knob: it is b in parallel with 10000, from 5000 at minimum
        // bass to 9900 at maximum. Turning the bass therefore shifts the mids a little too.
        v.stack(2, 8, 1000, 1e6 - h, 5e-11, 100000, h, 2.2e-8, b, 2.2e-8, b * 10000 / (b + 10000), 470000);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.HP(4, 720.5054);
        v.gain(MorphEngine::kGin, 0.67 * stageGain_);
        // a and b split a 470000 track, with a running from 4700 to 333700. The filter's DC gain
        // is a / (a + b + 52000) = a / 522000, which gives about 0.009 to 0.64 over the knob.
        const double a = (std::pow(6.0, v.control(MorphEngine::kVolumeControl)) - 1.0) * 65800 + 4700;
        const double b = 470000 - a;
        v.BF(1, 0, b * 1e-10 * a, a, b * 52000 * a * 5.2e-21,
             a * 2.704e-6 + b * 52000 * 1e-10 + b * a * 1.52e-10, b + 52000 + a);
    }
    void applyPresence(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double x = 1.0 - v.control(MorphEngine::kPresenceControl);
        // The cube makes the s terms change fastest near control 0. The DC gain does not move: it
        // is 440000 / 590000, about 0.746, at every setting.
        const double x3 = x * x * x;
        v.FA(9, 517 * x3, 440000, 693.25 * x3 + 310.2, 590000);
    }
};

// As in Model1 the volume is part of biquad 1 and kGin is constant, but here the knob also changes
// the resistance feeding the Miller filter, so kept_ is needed after configure.
class Model2 final : public AmpMorphVoicing
{
public:
    Model2() : AmpMorphVoicing(2) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 3.5);
        stageGain_ = triodeCircuit(1640, 100000, 2.5e-4, 325).gain;
        kept_ = triodeCircuit(820, 100000, -1, 325);
        stageGain_ *= kept_.gain;
        v.OP(0, kept_);
        v.TM(0, 270000, 2.2e-7, 100000);
        v.gain(MorphEngine::kGmid, 0.8);
        v.OP(1, -9, 0, 9);
        v.DM(1, 4700, 2.2e-7, 2.2e-7, 100000);
        v.gain(MorphEngine::kGpa, 0.055555556);
        v.HP(10, 40);
    }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        // There are no end stops on this track: t reaches exactly 0 at one end and 250000 − t
        // reaches 0 at the other.
        const double t = v.control(MorphEngine::kHighControl) * 250000;
        const double mid = v.control(MorphEngine::kMidControl);
        // Turning mid down moves resistance from the mid leg to the bass leg, through the (1 −
        // mid) term. The bass taper rises faster than the 15^x one: 70^x − 1 ends at 69, and 69 ·
        // 14202.898 is 980000, so the track spans 10000 to 990000.
        v.stack(2, 6, 1000, 250000 - t, 2.5e-10, 56000, t, 2e-8,
                (std::pow(70.0, v.control(MorphEngine::kBassControl)) - 1.0) * 14202.898 + 10000 + (1 - mid) * 25000,
                2e-8, mid * 24750 + 250, 1e6);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double a = std::pow(6.0, v.control(MorphEngine::kVolumeControl)) - 1.0;
        const double b = 140000 * a;
        const double c = 990000 - b;
        // This is b + 10000 in parallel with 800000, multiplied out: the numerator is 800000 ·
        // (140000·a + 10000) and the denominator their sum. It goes from about 9877 at zero volume
        // to about 376000 at full.
        const double r = (1.12e11 * a + 8e9) / (b + 810000);
        const double d = c * r;
        // The constant term of the numerator is 0, so this section blocks DC as well as setting
        // the volume.
        v.BA(1, d * 2e-18, r * 2e-8, 0, (r + 70000) * c * 2e-18, (r + 70000 + c) * 2e-8 + c * 1e-10, 1);
        v.gain(MorphEngine::kGin, 0.5 * stageGain_);
        // d / (c + r) is c in parallel with r, and 270000 is the series resistance also given to
        // TM in configure. At zero volume the sum is about 279800.
        kept_.designMillerFilter(v.F(9), float(d / (c + r) + 270000));
    }
    void applyPresence(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.HS(11, 2000, std::pow(10.0, 0.225 * v.control(MorphEngine::kPresenceControl)));
    }
};

// The drive knob is a network between the first two triodes' filters and does not touch any gain,
// so kGin and kGmid are both final once configure returns.
class Model3 final : public AmpMorphVoicing
{
public:
    Model3() : AmpMorphVoicing(3) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 1.0);
        const TriodeCircuit first = triodeCircuit(2700, 100000, 6.8e-7, 256);
        stageGain_ = first.gain;
        first.designCathodeFilter(v.F(1));
        v.HP(0, 10);
        const TriodeCircuit second = triodeCircuit(10000, 100000, -1, 256);
        stageGain_ *= second.gain;
        v.OP(0, second);
        v.TM(0, 200000, 2.2e-7, 100000);
        // Must be written before stageGain_ is reused for the third triode below. At this point it
        // holds the product of the first two.
        v.gain(MorphEngine::kGin, stageGain_);
        v.FM(8, 0, 87962, 1, 87962);  // low-pass at 14 kHz
        v.HP(6, 10);
        const TriodeCircuit third = triodeCircuit(820, 100000, -1, 264);
        stageGain_ = third.gain;
        float lo, q, hi;
        third.getOperatingPoint(lo, q, hi);
        // 0.9174312 is 1 / 1.09, so the lower limit is scaled up and the upper one down by the
        // same ratio while q stays put.
        v.OP(1, lo * 1.09, q, hi * 0.9174312);
        v.TM(1, 200000, 2.2e-7, 100000);
        v.gain(MorphEngine::kGmid, stageGain_);
    }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double t = v.control(MorphEngine::kHighControl) * 245000 + 2500;
        const double mid = v.control(MorphEngine::kMidControl);
        v.stack(3, 10, 1000, 250000 - t, 4.7e-10, 33000, t, 2.2e-8,
                (std::pow(70.0, v.control(MorphEngine::kBassControl)) - 1.0) * 14202.898 + 10000 + (1 - mid) * 22000,
                2.2e-8, mid * 21780 + 220, 800000);
    }
    void applyDrive(int32_t slot) override
    {
        Slot v{*engine, slot};
        // b and d are the two sides of a 1 M track. The DC gain of the biquad is b / (d + 509000 +
        // b) = b / 1509000, from about 0.0066 to 0.66.
        const double b = (std::pow(70.0, v.control(MorphEngine::kDriveControl)) - 1.0) * 14202.898 + 10000;
        const double c = 2.209e-4 * b;
        const double d = 1e6 - b;
        const double e = d * b * 1e-9;
        v.BA(1, c * d * 1e-9, c + e, b, (2.209e-13 * b + 8.6151e-9) * d, 0.0007299 * d + e + 8.6151 + c,
             d + 509000 + b);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        // Linear in decibels: −70 dB at zero and −42 dB at full volume.
        v.gainDb(MorphEngine::kGpa, (v.control(MorphEngine::kVolumeControl) - 1.0) * 28 - 42);
    }
    void applyPresence(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.HS(11, 2000, std::pow(10.0, 0.225 * v.control(MorphEngine::kPresenceControl)));
    }
};

// configure leaves stageGain_ at its initial 1, and applyDrive sets kGin from the knob alone.
class Model5 final : public AmpMorphVoicing
{
public:
    Model5() : AmpMorphVoicing(5) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 1.0);
        v.FM(0, 0.0002209, 0, 0.0002209, 1);  // high-pass at 720.5 Hz
        v.FM(4, 0, 1, 4.7e-5, 1);             // low-pass at 3386 Hz
        // A tone network with fixed values, designed once. It uses biquad 0 and first-order
        // section 3, apart from the knob-driven network in applyToneStack, which uses 3 and 10.
        v.stack(0, 3, 4700, 10000, 4.7e-9, 4700, 10000, 2.2e-7, 100000, 2.2e-7, 4700, 100000);
        v.OP(1, -1.8, 0, 1.7);
        v.DM(1, 47000, 2.2e-7, 2.2e-7, 100000);
    }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double t = v.control(MorphEngine::kHighControl) * 220000;
        const double mid = v.control(MorphEngine::kMidControl);
        v.stack(3, 10, 1000, 220000 - t, 4.7e-10, 33000, t, 2.2e-8,
                (std::pow(70.0, v.control(MorphEngine::kBassControl)) - 1.0) * 14202.898 + 10000 + (1 - mid) * 22000,
                2.2e-8, mid * 22000, 940000);
    }
    void applyDrive(int32_t slot) override
    {
        Slot v{*engine, slot};
        // x runs from 1 to 100, so the gain goes from 45 to 4500.
        const double x = std::pow(100.0, v.control(MorphEngine::kDriveControl));
        v.gain(MorphEngine::kGin, 45 * x);
        const double y = 2.2e-6 * x;
        // The denominator factors into (1 + 0.0022·s)(1 + y·s), a band-pass. The lower corner
        // stays at about 72 Hz, while the upper one falls as the gain rises: about 72 kHz at x = 1
        // and 723 Hz at x = 100.
        v.BA(1, 0, 0.0022, 0, 0.0022 * y, y + 0.0022, 1);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gainDb(MorphEngine::kGpa, (v.control(MorphEngine::kVolumeControl) - 1.0) * 28 - 8.7);
    }
    void applyPresence(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double x = 10000 * (1.0 - std::sqrt(v.control(MorphEngine::kPresenceControl)));
        v.FA(11, (x + 2670) * 0.07656, 348000, 0.042592 * x + 20.01824 + 0.0297 * (x + 2670), 328600);
    }
};

// Five triodes feed this voicing. The first three go into stageGain_, which applyDrive scales into
// kGin; the fourth and fifth go straight into kGmid and must stay out of stageGain_, or they would
// count twice.
class Model12 final : public AmpMorphVoicing
{
public:
    Model12() : AmpMorphVoicing(12) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 1.0);
        const TriodeCircuit first = triodeCircuit(1800, 220000, 1e-6, 450);
        stageGain_ = first.gain;
        first.designCathodeFilter(v.F(1));
        const TriodeCircuit second = triodeCircuit(1800, 100000, 1e-6, 450);
        stageGain_ *= second.gain;
        second.designCathodeFilter(v.F(2));
        second.designMillerFilter(v.F(5), 470000);
        v.HP(0, 20);
        const TriodeCircuit third = triodeCircuit(39000, 100000, -1, 450);
        stageGain_ *= third.gain;
        v.OP(0, third);
        v.TM(0, 0, 2.2e-8, 330000);
        v.HP(6, 23);
        v.FA(8, 0, 330000, 17.16, 382000);
        const TriodeCircuit fourth = triodeCircuit(1800, 220000, 1e-6, 450);
        fourth.designCathodeFilter(v.F(7));
        fourth.designMillerFilter(v.F(9), 220000);
        const TriodeCircuit fifth = triodeCircuit(2200, 220000, -1, 450);
        v.OP(1, fifth);
        v.TM(1, 0, 2.2e-7, 100000);
        v.gain(MorphEngine::kGmid, double(fifth.gain) * fourth.gain * 0.08680555);
        // Two first-order responses folded into a single biquad, four coefficients each.
        v.BP(4, 232.65, 495000, 391.51, 503000, 1.8612, 120000, 1.8612, 410400);
    }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double t = v.control(MorphEngine::kHighControl) * 245000 + 2500;
        const double mid = v.control(MorphEngine::kMidControl);
        v.stack(3, 10, 522000, 250000 - t, 5.7e-10, 47000, t, 2.2e-8,
                (std::pow(15.0, v.control(MorphEngine::kBassControl)) - 1.0) * 70000 + 10000 + (1 - mid) * 50000,
                2.2e-8, mid * 49500 + 500, 500000);
    }
    void applyDrive(int32_t slot) override
    {
        Slot v{*engine, slot};
        const double a = std::pow(15.0, v.control(MorphEngine::kDriveControl)) - 1.0;
        // The parallel value of 990000 − 70000·a and 1e6, multiplied out. With a from 0 to 14 it
        // falls from about 497500 to 9901, and the divisor stays at 1010000 or above.
        const double b = (9.9e11 - 7e10 * a) / (1990000 - 70000 * a);
        const double d2 = (0.07614376 * a + 0.06464568) * b;
        const double d1 = (470000 + 1e6 + 52000) * b * (7e-5 * a + 1e-5) + 76143760 * a + 64645680
                          + 1609.768 * b;
        const double d0 = 1.0654e11 * a + 5.3722e11 + (470000 + 52000 + 1e6) * b;
        v.BA(1, 1.034 * b, 1000 * b + 1.034e9, 1e12, d2, d1, d0);
        // The knob's level is applied here, outside the biquad: the factor goes from about 0.0033
        // to 0.325.
        v.gain(MorphEngine::kGin, (0.022996059 * a + 0.003285151) * stageGain_);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gainDb(MorphEngine::kGpa, (v.control(MorphEngine::kVolumeControl) - 1.0) * 30 - 17);
    }
    void applyPresence(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.HS(11, 1000, std::pow(10.0, 0.225 * v.control(MorphEngine::kPresenceControl)));
    }
};

// Presence is part of the tone network in this model, so bass, mid, high, presence and mode all
// lead to the same redesign of biquads 3 and 4.
class Model13 final : public AmpMorphVoicing
{
public:
    Model13() : AmpMorphVoicing(13) {}
    void configure(int32_t slot) override
    {
        Slot v{*engine, slot};
        v.gain(MorphEngine::kGdrive, 1.0);
        const TriodeCircuit first = triodeCircuit(1800, 220000, 1e-6, 413);
        stageGain_ = first.gain;
        first.designCathodeFilter(v.F(1));
        const TriodeCircuit second = triodeCircuit(1800, 100000, 1e-6, 394);
        stageGain_ *= second.gain;
        second.designCathodeFilter(v.F(2));
        second.designMillerFilter(v.F(5), 475000);
        v.HP(0, 5.2);
        const TriodeCircuit third = triodeCircuit(39000, 100000, -1, 394);
        stageGain_ *= third.gain;
        v.OP(0, third);
        v.TM(0, 0, 2e-8, 330000);
        engine->lowPass().setCorner(slot, 2500.0f);
        const TriodeCircuit fourth = triodeCircuit(1800, 220000, 1e-6, 435);
        // The fourth triode's gain goes here and not into stageGain_, which applyDrive multiplies
        // into kGin.
        v.gain(MorphEngine::kGmid, 0.85 * fourth.gain);
        fourth.designCathodeFilter(v.F(7));
        fourth.designMillerFilter(v.F(9), 255000);
        float lo, q, hi;
        fourth.getOperatingPoint(lo, q, hi);
        v.OP(1, lo * 1.09, q, hi * 0.9174312);
        v.TM(1, 220000, 2.2e-7, 100000);
    }
    void applyMode(int32_t slot) override
    {
        // Both the drive network and the tone network read the mode, so both are redesigned before
        // the mode's own shelf is chosen.
        applyDrive(slot);
        // Mode 1 also changes the tone network's input capacitor.
        applyToneStack(slot);
        Slot v{*engine, slot};
        // Biquad 2 is written in either branch. Without the pass-through, a slot leaving mode 2
        // would keep its shelf.
        if (v.mode() == 2)
            v.BD(2, 115, 2, 2400, 3);
        else
            v.B(2).setPassThrough();
    }
    void applyToneStack(int32_t slot) override
    {
        Slot v{*engine, slot};
        const FourKnobNetwork n = model13Network(float(v.control(MorphEngine::kBassControl)),
                                                 float(v.control(MorphEngine::kMidControl)),
                                                 float(v.control(MorphEngine::kHighControl)),
                                                 float(v.control(MorphEngine::kPresenceControl)), v.mode());
        // The numerator stays as two quadratics, so only the quartic denominator has to be split
        // over the two biquads. The network is evaluated in double and narrowed to float only
        // here.
        dsp::AnalogPolynomial n1, n2, d, one;
        n1.count = n2.count = 3;
        d.count = 5;
        for (int i = 0; i < 3; ++i) {
            n1.coefficients[i] = float(n.n1[i]);
            n2.coefficients[i] = float(n.n2[i]);
        }
        for (int i = 0; i < 5; ++i)
            d.coefficients[i] = float(n.d[i]);
        one.coefficients[0] = 1.0f;
        dsp::designBiquadPairFromOrderedFactors(v.B(3), v.B(4), n1, n2, d, one);
    }
    void applyDrive(int32_t slot) override
    {
        Slot v{*engine, slot};
        // Modes 1 and 2 share the same drive network; they differ in the tone network's capacitor
        // and in the shelf.
        const bool bright = v.mode() != 0;
        const double b = (std::pow(15.0, v.control(MorphEngine::kDriveControl)) - 1.0) * 17500 + 2500;
        const double c = 250000 - b;
        // b is at least 2500, so the division is defined. d is 250000 / b, from 100 at zero drive
        // to about 1.01 at full, and dividing by it below turns it into the knob's level.
        const double d = (c + b) / b;
        // d · b is 250000 at any setting, so e is a constant 5.5e11 that scales the whole
        // numerator.
        const double e = d * b * 2200000;
        const double f = bright ? 2.082e-9 : 8.2e-11;
        const double g = bright ? 519444.44 : 2.2e6;
        v.BA(1, e * f * g * 1e-9 * c, (c * 1e-9 + g * f) * e, e,
             (50000 * b + 1.1e11 + 2200000 * b) * (g * f * 1e-9 * c),
             (2250000 * c * f + 1.1e11 * f + 2200000 * b * f + 50000 * (c * 1e-9 + b * f) + 0.0022 * c) * g
                 + 0.0022 * c * 50000 + 0.00225 * b * c,
             2250000 * g + 1.1e11 + 50000 * (c + b) + 2200000 * b + 2200000 * c);
        v.gain(MorphEngine::kGin, 0.65 * stageGain_ / d);
    }
    void applyVolume(int32_t slot) override
    {
        Slot v{*engine, slot};
        // From 7e-5 to 0.00693, a range of 99 to 1.
        v.gain(MorphEngine::kGpa, (std::pow(15.0, v.control(MorphEngine::kVolumeControl)) - 1.0) * 4.9e-4 + 7e-5);
    }
    void applyPresence(int32_t slot) override { applyToneStack(slot); }
};

}  // namespace

// Solves the network symbolically, with the component values multiplied out by power of s. f and g
// are the two sides of the treble track, o the bass leg plus the unused part of mid, t the mid leg
// and m the presence resistance. For controls within 0..1 every term of D is positive; outside
// that range g or another leg can go negative.
FourKnobNetwork model13Network(float bass, float mid, float high, float presence, int32_t mode)
{
    const double f = 245000.0 * high + 2500;
    const double g = 250000 - f;
    const double o = (std::pow(15.0, double(bass)) - 1.0) * 70000 + 10250 + (1.0 - mid) * 24500;
    const double t = 24500.0 * mid + 250;
    const double m = 100000.0 * presence + 22000;
    const double C = mode == 1 ? 6.5e-10 : 4.7e-10;
    const double fC = f * C, tC = t * C, oC = o * C, u = 2.2e-8 * t;
    FourKnobNetwork n{};
    n.n1[0] = 0.0;
    // With n1[0] at zero, N1 has a root at s = 0 and the network passes no DC.
    n.n1[1] = 1e6;
    n.n1[2] = 0.0033 * m;
    n.n2[0] = 2.2e-8 * o + fC + 2 * u + oC + tC;
    n.n2[1] = ((u + 2.2e-8 * o) * C + 2.2e-8 * tC) * g + 4.4e-8 * fC * t + 2.2e-8 * fC * o + 0.002068 * fC
              + 2.2e-8 * tC * (o + 47000) + (2.2e-8 * u + 0.001034 * C) * o + 0.001034 * (tC + oC);
    n.n2[2] = 4.84e-16 * C * o * ((g + 47000) * t + (t + 47000) * f);
    n.d[0] = o + f + t + 1e6;
    n.d[1] = (g + 1e6) * tC + 1e6 * fC + 0.0033 * o + 0.002068 * f + 3.3e-9 * m * (o + f + t) + 0.002068 * t
             + 4.4e-8 * t * f + 2068 + g * C * (o + 1e6 + f) + 0.0033 * m + (1e6 * C + u + 0.024068) * o
             + 2.2e-8 * o * f + 0.0033 * (t + f) + 0.044 * t;
    // p2 and p3 gather terms that share the factor g, for d[2] and d[3]. They are not coefficients
    // in their own right.
    const double p2 = 2.2e-8 * ((f + 1e6) * oC + 4.7e10 * C + 1e6 * tC + 2 * fC * t) + 0.0033 * C * (t + f + o)
                      + 0.002068 * oC + 0.022 * tC + 1034 * C + 0.002068 * (tC + fC)
                      + (3.3e-9 * (tC + oC + fC) + 0.0033 * C) * m + 2.2e-8 * tC * o;
    n.d[2] = g * p2 + (7.26e-17 * t * m + 0.0253 * u + 0.022 * tC) * o + (0.0033 * tC + 0.0033 * oC) * m
             + 7.26e-11 * o * m + 2068 * C * (f + t + o) + 0.044 * fC * t + 0.022 * fC * o
             + 1.452e-16 * f * m * t + (3.4122e-12 * f + 0.0033 * fC) * m + 1.452e-10 * f * t
             + 6.8244004e-6 * (o + f + m) + (1.452e-10 * t + 6.8244e-12 * o + 6.8244e-12 * t + 3.4122e-12 * f) * m
             + (2.2748e-11 * t + 9.5348e-11 * f + 7.26e-17 * f * m + 2.2748e-5 + 4.84e-16 * t * f) * o
             + 6.8244004e-6 * t;
    const double p3 = ((tC + fC) * 7.26e-11 + 2.2748e-11 * fC + 7.26e-17 * tC * m) * o
                      + 3.4122002e-6 * ((o + f) * C + 2 * tC + fC + oC) + 1.452e-16 * fC * m * t
                      + 1.452e-10 * fC * t + 6.8244e-12 * (oC + fC + tC) * m
                      + (2.2748e-11 * tC + 2.2748e-5 * C + 4.84e-16 * fC * t + 4.84e-10 * tC + 7.26e-11 * C * m
                         + 7.26e-17 * fC * m) * o
                      + 1.452e-10 * C * m * t + 6.8244003e-6 * C * m;
    n.d[3] = g * p3
             + ((1.5972e-18 * f + 7.50684e-14) * t + 7.50684e-20 * t * m + 7.26e-11 * fC * m
                + 1.5972001e-24 * f * m * t + 1.5972e-18 * t * m + 7.50684e-14 * f + 2.2748e-5 * tC) * o
             + 3.4122002e-6 * C * (t + 2 * (f + o)) * m + 1.452e-10 * fC * m * t
             + ((4.84e-10 * fC + 7.26e-11 * C * m) * t + 7.50684e-20 * f * m + 7.50684e-14 * m + 2.2748e-5 * fC) * o
             + 3.4122002e-6 * C * m * t;
    n.d[4] = 1.5972001e-24 * C * o * g * ((f + 1e6) * m * (t + 47000) + 1e6 * f * t + 4.7e10 * (t + f) + 47000 * m * t)
             + 1.5972e-18 * C * o * f * m * (t + 47000) + 7.50684e-14 * C * o * t * m;
    return n;
}

// The returned voicing has a null engine pointer, and its methods dereference it, so the caller
// must set it before configure.
std::unique_ptr<AmpMorphVoicing> makeAmpMorphVoicing(int32_t model)
{
    switch (model) {
    case 0: return std::make_unique<Model0>();
    case 1: return std::make_unique<Model1>();
    case 2: return std::make_unique<Model2>();
    case 3: return std::make_unique<Model3>();
    case 5: return std::make_unique<Model5>();
    case 12: return std::make_unique<Model12>();
    case 13: return std::make_unique<Model13>();
    default: return nullptr;
    }
}

}  // namespace amp
