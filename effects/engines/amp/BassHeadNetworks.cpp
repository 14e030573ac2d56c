/*
 * Evaluates fitted circuit polynomials at a knob position and hands them to the analog section
 * designers; the caller sets the sections' sample rate beforehand.
 */
#include "effects/engines/amp/BassHeadNetworks.h"

#include <cmath>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/FactoredAnalogDesign.h"

namespace amp {

void designBassColor(dsp::Biquad& section, float c)
{
    const double x = std::pow(30.0, double(c)) - 1.0;  // 0 .. 29
    // d2 equals d1²/2 at every x, which holds Q at 0.707 while the corner falls; a change to one
    // formula has to be matched in the other.
    const double d2 = (1689.6552 * x + 720) * x * 3.3793104e-13 + 2.4331034e-10 * x + 1.0368e-10;
    const double d1 = 3.3793105e-5 * x + 1.44e-5;
    section.setFromAnalog(0.0f, 0.0f, 1.0f, float(d2), float(d1), 1.0f);
}

void designBassShape(dsp::Biquad& section, dsp::OnePoleFilter& firstOrder, float p)
{
    // Each coefficient is k0 + k1·a + k2·a², a = 1 − p.
    static constexpr double kNumerator[4][3] = {
        {-1.0266147e19, -1.6250164e19, 2.2367717e19},
        {-4.1162738e14, -1.9585706e16, 8.285688e15},
        {-1.7300504e12, -5.4675643e12, 6.0079425e12},
        {-9.781716e7, -2.3767304e8, 3.0456573e8},
    };
    static constexpr double kDenominator[4][3] = {
        {3.9946783e18, 1.1303383e19, -1.1298386e19},
        {1.2084001e16, 2.8881283e16, -2.8842584e16},
        {1.1838572e12, 5.0433126e12, -5.0448716e12},
        {2.9371754e7, 1.8376007e8, -1.8393715e8},
    };
    // At p = 1, a is 0 and only the first column counts. The ratio of the second rows goes from
    // about −0.97 at p = 0 to −0.034 at p = 1, which deepens the scoop.
    const double a = 1.0 - double(p);
    dsp::AnalogPolynomial n, d, one;
    for (int k = 0; k < 4; ++k) {
        n.coefficients[k] = float(kNumerator[k][0] + kNumerator[k][1] * a + kNumerator[k][2] * a * a);
        d.coefficients[k] = float(kDenominator[k][0] + kDenominator[k][1] * a + kDenominator[k][2] * a * a);
    }
    n.count = d.count = 4;
    n.trimOrder();
    d.trimOrder();
    one.coefficients[0] = 1.0f;
    dsp::designCascadeFromFactors(section, firstOrder, n, one, d, one, false);
}

}  // namespace amp
