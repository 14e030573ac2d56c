/*
 * Designs digital filters for a tone stack extended by a volume network, a shunt branch or a
 * capacitor across rm. toneStackCoefficients is evaluated at two values of one element, and
 * because the polynomials are linear in that element, the two results are enough to put a
 * frequency-dependent impedance in its place. The combined polynomials stay in double until
 * rounded() makes them single precision, and designPair turns them into two biquads. Each design
 * function takes its polynomials from the function of the matching name.
 */
#include "effects/engines/amp/ExtendedToneStacks.h"

#include "effects/dsp/FactoredAnalogDesign.h"
#include "foundation/Log.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/amp/ToneStack.h"
#include "effects/dsp/Biquad.h"

namespace amp {

namespace {

// Ascending coefficients of up to fourth order, in double precision until
// the result is rounded.
struct Poly
{
    double c[5] = {};
};

Poly operator+(const Poly& x, const Poly& y)
{
    Poly r;
    for (int k = 0; k < 5; ++k)
        r.c[k] = x.c[k] + y.c[k];
    return r;
}

// Products above s⁴ are dropped without notice, so the orders of the factors must not add up to
// more than four; the callers below reach exactly four.
Poly operator*(const Poly& x, const Poly& y)
{
    Poly r;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; i + j < 5; ++j)
            r.c[i + j] += x.c[i] * y.c[j];
    return r;
}

Poly linear(double c0, double c1)
{
    Poly r;
    r.c[0] = c0;
    r.c[1] = c1;
    return r;
}

// The stack's polynomials split by the load: N1 = RL·Xt, D1 = Da + RL·Db.
struct LoadSplit
{
    Poly xt, da, db;
};

// Da is read at a load of 0, and Db is the difference between loads 1 and 0: a coefficient 5 +
// 3·RL comes back as 5 and 8 and splits into 5 and 3. The second call overwrites n, so Xt is taken
// at RL = 1, where RL·Xt equals Xt.
LoadSplit splitByLoad(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3, float rm)
{
    double n[3], d0[4], d1[4];
    toneStackCoefficients(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, 0.0, n, d0);
    toneStackCoefficients(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, 1.0, n, d1);
    LoadSplit s;
    for (int k = 0; k < 3; ++k)
        s.xt.c[k] = n[k];
    for (int k = 0; k < 4; ++k) {
        s.da.c[k] = d0[k];
        s.db.c[k] = d1[k] - d0[k];
    }
    return s;
}

ExtendedStackPolynomials rounded(const Poly& n, const Poly& d)
{
    ExtendedStackPolynomials p;
    p.numerator.count = 5;
    p.denominator.count = 5;
    for (int k = 0; k < 5; ++k) {
        p.numerator.coefficients[k] = float(n.c[k]);
        p.denominator.coefficients[k] = float(d.c[k]);
    }
    // The trimmed count tells designPair the order: with the added capacitor at 0 the s⁴ terms
    // vanish and 4 coefficients remain instead of 5.
    p.numerator.trimOrder();
    p.denominator.trimOrder();
    return p;
}

const Poly kS = linear(0.0, 1.0);

// The caller sets the sample rates of both biquads beforehand. A denominator of any order but four
// or three is refused with a log line.
bool designPair(const ExtendedStackPolynomials& p, dsp::Biquad& first, dsp::Biquad& second, const char* who)
{
    dsp::AnalogPolynomial one;
    one.coefficients[0] = 1.0f;
    one.count = 1;
    // N carries the factor s: it goes in as its own factor, so that the
    // root at s = 0 is exact rather than found in single precision.
    dsp::AnalogPolynomial s;
    s.coefficients[1] = 1.0f;
    s.count = 2;
    dsp::AnalogPolynomial rest;
    // Dividing by s shifts each coefficient down one place; the constant term, zero in these
    // numerators, is left out.
    rest.count = p.numerator.count - 1;
    for (int k = 1; k < p.numerator.count; ++k)
        rest.coefficients[k - 1] = p.numerator.coefficients[k];
    if (p.denominator.count == 5)
        return dsp::designBiquadPairFromFactors(first, second, rest, s, p.denominator, one);
    if (p.denominator.count == 4) {
        // Without its extra capacitor the network is third order: a biquad
        // and a first-order section, the latter held in the second biquad.
        dsp::Biquad section = first;
        dsp::OnePoleFilter firstOrder;
        firstOrder.sampleRate = second.sampleRate;
        if (dsp::splitAnalogDesign(section, firstOrder, p.numerator, p.denominator, 1)) {
            first = section;
            second.b0 = firstOrder.b0;
            second.b1 = firstOrder.b1;
            second.b2 = 0.0f;
            second.a1 = firstOrder.a1;
            second.a2 = 0.0f;
            return true;
        }
    }
    logError("%s: the element values give no usable design (denominator order %d)\n", who,
             p.denominator.count - 1);
    return false;
}

}  // namespace

// The stack sees rv1 parallel to cb, in series with r2 (rv2 parallel to rl). That load is (rv1 +
// r2 + s·k·r2) / (1 + s·k), and multiplying through by the bright factor 1 + s·k clears the
// fraction.
ExtendedStackPolynomials toneStackWithVolumePolynomials(float rs, float rt1, float c1, float r1, float rt2,
                                                        float c2, float rb, float c3, float rm, float rv1,
                                                        float rv2, float cb, float rl)
{
    const LoadSplit s = splitByLoad(rs, rt1, c1, r1, rt2, c2, rb, c3, rm);
    const double r2 = double(rv2) * rl / (double(rv2) + rl);
    const double k = double(rv1) * cb;
    const Poly bright = linear(1.0, k);
    // The divider's true numerator factor is r2. Using rv1 + rv2 instead keeps the numerator from
    // vanishing at rv2 = 0; designToneStackWithVolume returns the ratio of the two as a separate
    // gain.
    const Poly n = linear(0.0, double(rv1) + rv2) * bright * s.xt;
    const Poly d = bright * s.da + linear(double(rv1) + r2, k * r2) * s.db;
    return rounded(n, d);
}

ExtendedStackPolynomials toneStackWithShuntPolynomials(float rs, float rt1, float c1, float r1, float rt2, float c2,
                                                       float rb, float c3, float rm, float rser, float csh,
                                                       float rsh, float rl)
{
    // The load is rser in series with rl, the latter bridged by csh and rsh in series: rser +
    // rl·branch / q. Multiplying through by q gives the sums below, and the output is taken across
    // rl, so rser is missing from the numerator.
    const LoadSplit s = splitByLoad(rs, rt1, c1, r1, rt2, c2, rb, c3, rm);
    const Poly q = linear(1.0, double(csh) * (double(rsh) + rl));
    const Poly branch = linear(1.0, double(csh) * rsh);
    const Poly n = linear(0.0, rl) * branch * s.xt;
    Poly load = q;
    for (double& c : load.c)
        c *= rser;
    Poly loaded = branch;
    for (double& c : loaded.c)
        c *= rl;
    const Poly d = q * s.da + (load + loaded) * s.db;
    return rounded(n, d);
}

ExtendedStackPolynomials toneStackWithMidCapPolynomials(float rs, float rt1, float c1, float r1, float rt2,
                                                        float c2, float rb, float c3, float rm, float cm, float rl)
{
    double n1[3], d1[4], n10[3], d10[4];
    toneStackCoefficients(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl, n1, d1);
    toneStackCoefficients(rs, rt1, c1, r1, rt2, c2, rb, c3, 0.0, rl, n10, d10);
    Poly pn1, pd1, pn10, pd10;
    for (int k = 0; k < 3; ++k) {
        pn1.c[k] = n1[k];
        pn10.c[k] = n10[k];
    }
    for (int k = 0; k < 4; ++k) {
        pd1.c[k] = d1[k];
        pd10.c[k] = d10[k];
    }
    // rm with cm across it is rm / (1 + s·rm·cm). Putting that into polynomials linear in rm and
    // clearing the fraction leaves P(rm) + s·rm·cm·P(0): the plain stack at low frequencies, the
    // stack with rm shorted at high ones.
    const Poly ks = linear(0.0, double(rm) * cm);
    const Poly n = kS * (pn1 + ks * pn10);
    const Poly d = pd1 + ks * pd10;
    return rounded(n, d);
}

// The biquads lack the volume network's resistive loss, so the caller has to multiply by the
// returned gain: rv1 = 900k, rv2 = 100k and rl = 100k make r2 = 50k and a gain of 0.05. Neither
// rv2 + rl nor rv1 + rv2 may be zero.
float designToneStackWithVolume(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3,
                                float rm, float rv1, float rv2, float cb, float rl, dsp::Biquad& first,
                                dsp::Biquad& second)
{
    designPair(toneStackWithVolumePolynomials(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rv1, rv2, cb, rl), first,
               second, "designToneStackWithVolume");
    const float r2 = rv2 * rl / (rv2 + rl);
    return r2 / (rv1 + rv2);
}

// Unlike the volume design, the biquads carry the whole gain here, and the result tells whether a
// design was found.
bool designToneStackWithShunt(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3,
                              float rm, float rser, float csh, float rsh, float rl, dsp::Biquad& first,
                              dsp::Biquad& second)
{
    return designPair(toneStackWithShuntPolynomials(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rser, csh, rsh, rl),
                      first, second, "designToneStackWithShunt");
}

// With cm or rm at 0 the added term vanishes and the third-order path of designPair is taken.
bool designToneStackWithMidCap(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3,
                               float rm, float cm, float rl, dsp::Biquad& first, dsp::Biquad& second)
{
    return designPair(toneStackWithMidCapPolynomials(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, cm, rl), first, second,
                      "designToneStackWithMidCap");
}

}  // namespace amp
