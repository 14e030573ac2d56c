// The passive tone stack extended to fourth-order networks (a volume control
// with a bright capacitor, a shunted load, a capacitor across the middle
// control), each designed into two biquads run in series.
#pragma once

#include "effects/dsp/AnalogPolynomial.h"

namespace dsp {
struct Biquad;
}

namespace amp {

// What a designer hands to the sorted two-biquad converter
// (dsp::designBiquadPairFromFactors): N and D ascending, trimmed from count 5
// (count 4 where the extra capacitor is 0).
struct ExtendedStackPolynomials
{
    dsp::AnalogPolynomial numerator;
    dsp::AnalogPolynomial denominator;
};

// The first nine elements are the tone stack's (designToneStack's order and
// network), in ohms and farads. With a bright capacitor, shunt capacitor or
// middle capacitor of 0 the network drops to third order and is designed as
// a biquad (first) and a first-order section (held in second); false, both
// biquads unchanged, when the values give no usable design.

// Rv1 from the stack's output O to X bridged by Cb, Rv2 and RL from X to
// ground. The sections carry U = (Rv1 + Rv2)/(Rv2 ∥ RL) times the voltage at
// X; the answer is the flat gain 1/U that the owner applies (also when the
// design fails).
float designToneStackWithVolume(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3,
                                float rm, float rv1, float rv2, float cb, float rl, dsp::Biquad& first,
                                dsp::Biquad& second);
// Rser from O to X, RL from X to ground, Csh from X to Y, Rsh from Y to ground.
bool designToneStackWithShunt(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3,
                              float rm, float rser, float csh, float rsh, float rl, dsp::Biquad& first,
                              dsp::Biquad& second);
// Cm across Rm (middle node to ground), RL from O to ground.
bool designToneStackWithMidCap(float rs, float rt1, float c1, float r1, float rt2, float c2, float rb, float c3,
                               float rm, float cm, float rl, dsp::Biquad& first, dsp::Biquad& second);

// The polynomials the three designers build, for checks.
ExtendedStackPolynomials toneStackWithVolumePolynomials(float rs, float rt1, float c1, float r1, float rt2,
                                                        float c2, float rb, float c3, float rm, float rv1,
                                                        float rv2, float cb, float rl);
ExtendedStackPolynomials toneStackWithShuntPolynomials(float rs, float rt1, float c1, float r1, float rt2, float c2,
                                                       float rb, float c3, float rm, float rser, float csh,
                                                       float rsh, float rl);
ExtendedStackPolynomials toneStackWithMidCapPolynomials(float rs, float rt1, float c1, float r1, float rt2,
                                                        float c2, float rb, float c3, float rm, float cm, float rl);

}  // namespace amp
