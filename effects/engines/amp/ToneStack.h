// The classic passive three-knob tone stack (treble, bass and middle
// controls with source resistance and load) as a biquad and a first-order
// section.
#pragma once

#include "AnalogPolynomial.h"
#include "Biquad.h"
#include "OnePoleFilter.h"

namespace amp {

// The stack's transfer function N1(s)·s/D1(s) (ascending coefficients):
// numerator second order, denominator third. Component values in ohms and
// farads; the network is listed in designToneStack.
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

}  // namespace amp
