/*
 * Turns ten resistor and capacitor values into a biquad and a one-pole section. The transfer
 * function is s·N1(s)/D1(s), with N1 quadratic and D1 cubic, computed in double and then rounded
 * to float polynomials. From there designToneStack leaves the factoring to the shared cascade
 * designer, while designToneStackBisect finds one real pole itself, gives it to the one-pole
 * section with the zero at s = 0, and divides it out of D1 for the biquad.
 */
#include "effects/engines/amp/ToneStack.h"

#include <cmath>

#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/OnePoleFilter.h"
#include "foundation/Log.h"

namespace amp {

void toneStackCoefficients(double rs, double rt1, double c1, double r1, double rt2, double c2, double rb,
                           double c3, double rm, double rl, double n1[3], double d1[4])
{
    // The network's node equations solved symbolically; one letter per element.
    const double a = rs, b = rt1, c = c1, d = r1, e = rt2, f = c2, g = rb, h = c3, l = rm, m = rl;
    // The common factor s is left out, so num0 belongs to s¹ of the full numerator. Units give a
    // check when editing: each product in num_k has k + 1 capacitors and k + 2 resistors, each one
    // in den_k has k capacitors and k + 1 resistors.
    const double num0 = m * (c * e + c * g + c * l + f * g + f * l + h * l);
    const double num1 = m * (b * c * f * g + b * c * f * l + b * c * h * l + c * d * e * f + c * d * e * h
                             + c * d * f * g + c * d * f * l + c * d * g * h + c * d * h * l + c * e * f * g
                             + c * e * f * l + c * e * h * l + c * g * h * l + f * g * h * l);
    const double num2 = c * f * g * h * m * (b * l + d * e + d * l + e * l);
    const double den0 = e + g + l + m;
    const double den1 = a * c * e + a * c * g + a * c * l + a * c * m + a * e * f + a * e * h + a * f * g
                        + a * f * l + a * f * m + a * g * h + a * h * l + a * h * m + b * c * e + b * c * g
                        + b * c * l + b * c * m + c * e * m + c * g * m + c * l * m + d * e * f + d * e * h
                        + d * f * g + d * f * l + d * f * m + d * g * h + d * h * l + d * h * m + e * f * g
                        + e * f * l + e * h * l + f * g * m + f * l * m + g * h * l + h * l * m;
    const double den2 =
        a * b * c * e * f + a * b * c * e * h + a * b * c * f * g + a * b * c * f * l + a * b * c * f * m
        + a * b * c * g * h + a * b * c * h * l + a * b * c * h * m + a * c * d * e * f + a * c * d * e * h
        + a * c * d * f * g + a * c * d * f * l + a * c * d * f * m + a * c * d * g * h + a * c * d * h * l
        + a * c * d * h * m + a * c * e * f * g + a * c * e * f * l + a * c * e * f * m + a * c * e * h * l
        + a * c * e * h * m + a * c * g * h * l + a * c * g * h * m + a * e * f * g * h + a * f * g * h * l
        + a * f * g * h * m + b * c * d * e * f + b * c * d * e * h + b * c * d * f * g + b * c * d * f * l
        + b * c * d * f * m + b * c * d * g * h + b * c * d * h * l + b * c * d * h * m + b * c * e * f * g
        + b * c * e * f * l + b * c * e * h * l + b * c * f * g * m + b * c * f * l * m + b * c * g * h * l
        + b * c * h * l * m + c * d * e * f * m + c * d * e * h * m + c * d * f * g * m + c * d * f * l * m
        + c * d * g * h * m + c * d * h * l * m + c * e * f * g * m + c * e * f * l * m + c * e * h * l * m
        + c * g * h * l * m + d * e * f * g * h + d * f * g * h * l + d * f * g * h * m + e * f * g * h * l
        + f * g * h * l * m;
    // c, f, g and h stand outside the bracket, so a zero capacitor or a zero rb removes the cubic
    // term, and designToneStackBisect then refuses the values. With positive elements all
    // coefficients are positive, so a real root of D1 is negative.
    const double den3 =
        c * f * g * h
        * (a * b * e + a * b * l + a * b * m + a * d * e + a * d * l + a * d * m + a * e * l + a * e * m
           + b * d * e + b * d * l + b * d * m + b * e * l + b * l * m + d * e * m + d * l * m + e * l * m);
    n1[0] = num0;
    n1[1] = num1;
    n1[2] = num2;
    d1[0] = den0;
    d1[1] = den1;
    d1[2] = den2;
    d1[3] = den3;
}

void toneStackPolynomials(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb,
                          float c3, float rm, float rl, dsp::AnalogPolynomial& n1,
                          dsp::AnalogPolynomial& d1)
{
    double num[3], den[4];
    // Products of three capacitances are tiny, about 1e-24 for 10 nF each, so rounding waits until
    // the sums are complete.
    toneStackCoefficients(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl, num, den);
    n1 = {};
    n1.count = 3;
    for (int k = 0; k < 3; ++k)
        n1.coefficients[k] = float(num[k]);
    d1 = {};
    d1.count = 4;
    for (int k = 0; k < 4; ++k)
        d1.coefficients[k] = float(den[k]);
}

bool designToneStack(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb,
                     float c3, float rm, float rl, dsp::Biquad& bq, dsp::OnePoleFilter& op)
{
    dsp::AnalogPolynomial n1, d1;
    toneStackPolynomials(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl, n1, d1);
    dsp::AnalogPolynomial n2;  // s: the stack passes no DC
    n2.count = 2;
    n2.coefficients[1] = 1.0f;
    dsp::AnalogPolynomial d2;  // 1
    d2.coefficients[0] = 1.0f;
    n1.trimOrder();
    d1.trimOrder();
    return dsp::designCascadeFromFactors(bq, op, n1, n2, d1, d2, false);
}

bool designToneStackBisect(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb,
                           float c3, float rm, float rl, dsp::Biquad& bq, dsp::OnePoleFilter& op,
                           float limit)
{
    dsp::AnalogPolynomial n1, d1;
    toneStackPolynomials(rs, rt1, c1, r1, rt2, c2, rb, c3, rm, rl, n1, d1);
    dsp::CubicPolynomial cubic;
    cubic.c0 = d1.coefficients[0];
    cubic.c1 = d1.coefficients[1];
    cubic.c2 = d1.coefficients[2];
    cubic.c3 = d1.coefficients[3];
    // Without c3 there is no cubic to divide, and without c0 a pole lies at s = 0. This return and
    // the next come before either section is written.
    if (cubic.c3 == 0.0f || cubic.c0 == 0.0f || !std::isfinite(cubic.c0 * cubic.c3)) {
        logError("designToneStackBisect: the values give no third-order stack (D1 %g … %g)\n",
                 double(cubic.c0), double(cubic.c3));
        return false;
    }
    // A limit of 0 or less would put the pole at s = 0, where the quotient
    // divides by it: start from 1 rad/s instead.
    float l = limit > 0.0f && std::isfinite(limit) ? limit : 1.0f;
    // c0 is the value at s = 0, so an equal sign at −l means no bracketed crossing yet. With poles
    // at −10, −200 and −3000 and a start of 1, l doubles to 16, where the sign has changed and −10
    // is enclosed.
    while (cubic.valueAt(-l) * cubic.c0 > 0.0f && l < kBisectMaxLimit)
        l *= 2.0f;
    const float p = cubic.bisectRoot(-l, 0.0f);
    // Written as a negation so that NaN is refused along with zero.
    if (!(p < 0.0f)) {
        logError("designToneStackBisect: no real pole of the stack within %g rad/s\n", double(kBisectMaxLimit));
        return false;
    }
    const float a = cubic.c3;
    const float g = cubic.c2;
    const float v = cubic.c0;
    // s/(s − p): the zero at DC and the pole just found.
    op.setFromAnalog(1.0f, 0.0f, 1.0f, -p);
    // The denominator is the quotient D1/(s − p), its constant term taken from c0 = −p·q0. For s³
    // + 6s² + 11s + 6 and p = −1 it is s² + 5s + 6.
    bq.setFromAnalog(n1.coefficients[2], n1.coefficients[1], n1.coefficients[0], a, a * p + g, -v / p);
    return true;
}

}  // namespace amp
