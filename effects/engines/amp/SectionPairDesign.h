// Two more converters from analog functions to pairs of sections: a
// fourth-order function as two biquads with its roots taken in the order
// found, and a second-order function as two first-order sections.
#pragma once

#include "effects/dsp/AnalogPolynomial.h"

namespace dsp {
struct Biquad;
struct OnePoleFilter;
}

namespace amp {

// numerator/denominator through dsp::designBiquadPairFromOrderedFactors with
// the constant 1 as the other factors: the same limits on the degrees, and
// false with both biquads unchanged where it refuses.
bool designBiquadPair(dsp::Biquad& first, dsp::Biquad& second, const dsp::AnalogPolynomial& numerator,
                      const dsp::AnalogPolynomial& denominator);

// (a·s² + b·s + c)/(d·s² + e·s + f) as first·second by the quadratic formula,
// each section at its own rate. A complex pair (negative discriminant) is
// designed as the double real root at its real part, so the product then
// differs from the function: the answer is true only when the split is
// exact. d = 0 (no quadratic to split) is refused with a log line, the
// sections unchanged, and answers false.
bool designFirstOrderPairFromQuadratics(dsp::OnePoleFilter& first, dsp::OnePoleFilter& second, float a, float b,
                                        float c, float d, float e, float f);

}  // namespace amp
