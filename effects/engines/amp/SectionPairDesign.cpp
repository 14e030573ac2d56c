/*
 * Splits an analog transfer function into two sections meant to run in series. The fourth-order
 * case passes its polynomials on with ones as the second factors, while the second-order case
 * solves both quadratics here and gives the leading coefficients a and d to the first section.
 */
#include "effects/engines/amp/SectionPairDesign.h"

#include <cmath>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/OnePoleFilter.h"
#include "foundation/Log.h"

namespace amp {

bool designBiquadPair(dsp::Biquad& first, dsp::Biquad& second, const dsp::AnalogPolynomial& numerator,
                      const dsp::AnalogPolynomial& denominator)
{
    dsp::AnalogPolynomial one;
    one.coefficients[0] = 1.0f;
    one.count = 1;
    return dsp::designBiquadPairFromOrderedFactors(first, second, numerator, one, denominator, one);
}

bool designFirstOrderPairFromQuadratics(dsp::OnePoleFilter& first, dsp::OnePoleFilter& second, float a, float b,
                                        float c, float d, float e, float f)
{
    if (d == 0.0f || !std::isfinite(d)) {
        logError("designFirstOrderPairFromQuadratics: denominator s² coefficient %g, nothing to split\n", double(d));
        return false;
    }
    bool exact = true;
    // Roots as d·(s + p1)·(s + p2).
    const float discriminantD = e * e - 4.0f * d * f;
    exact = exact && discriminantD >= 0.0f;
    const double sd = std::sqrt(std::fmax(double(discriminantD), 0.0));
    // p1 and p2 are the negated roots: d = 1, e = 3, f = 2 has discriminant 1 and gives 2 and 1,
    // for (s + 2)(s + 1).
    const float p1 = float((double(e) + sd) / (2.0 * double(d)));
    const float p2 = float((double(e) - sd) / (2.0 * double(d)));
    // Without an s² term the numerator is b·s + c, and the root formula below would divide by
    // zero; the second section becomes 1/(s + p2).
    if (a == 0.0f) {
        first.setFromAnalog(b, c, d, d * p1);
        second.setFromAnalog(0.0f, 1.0f, 1.0f, p2);
        return exact;
    }
    const float discriminantN = b * b - 4.0f * a * c;
    exact = exact && discriminantN >= 0.0f;
    const float sn = std::sqrt(std::fmax(discriminantN, 0.0f));
    const float z1 = (b + sn) / (2.0f * a);
    const float z2 = (b - sn) / (2.0f * a);
    first.setFromAnalog(a, a * z1, d, d * p1);
    second.setFromAnalog(1.0f, z2, 1.0f, p2);
    return exact;
}

}  // namespace amp
