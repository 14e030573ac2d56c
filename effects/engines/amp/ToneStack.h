// The classic passive three-knob tone stack (treble, bass and middle
// controls with source resistance and load) as a biquad and a first-order
// section.
#pragma once

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/Biquad.h"

namespace dsp {
struct OnePoleFilter;
}

namespace amp {

// The stack's transfer function N1(s)·s/D1(s) (ascending coefficients):
// numerator second order, denominator third. Component values in ohms and
// farads; the network is listed in designToneStack.
// The same coefficients in double precision (numerator n1[0..2], denominator
// d1[0..3]), for designers that build larger networks around the stack.
void toneStackCoefficients(double rs, double rt1, double c1, double r1, double rt2, double c2, double rb,
                           double c3, double rm, double rl, double n1[3], double d1[4]);

void toneStackPolynomials(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb,
                          float c3, float rm, float rl, dsp::AnalogPolynomial& n1,
                          dsp::AnalogPolynomial& d1);

// Designs the stack driven through rs into bq followed by op
// (dsp::designCascadeFromFactors, no prewarping). The network: rs from the
// source to A; c1 A–T; rt1 T–O and rt2 O–B (the treble pot, wiper O); r1
// A–S; c2 S–B; rb B–M; c3 S–M; rm M–ground; rl O–ground; the output is O.
// False, with both sections unchanged, when the values give no usable
// design.
bool designToneStack(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb,
                     float c3, float rm, float rl, dsp::Biquad& bq, dsp::OnePoleFilter& op);

// The same stack as a first-order high-pass s/(s − p) at one real pole p of
// D1, found by bisection in [−limit, 0] (rad/s), followed by a biquad of N1
// over D1/(s − p); both by the plain bilinear transform. Without a sign
// change in the interval the limit is doubled until one appears (up to
// kBisectMaxLimit); false, with a log line and both sections unchanged, when
// none does or the values give no cubic.
inline constexpr float kBisectMaxLimit = 1.0e8f;  // rad/s, far above any audio corner
bool designToneStackBisect(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb,
                           float c3, float rm, float rl, dsp::Biquad& bq, dsp::OnePoleFilter& op,
                           float limit);

}  // namespace amp
