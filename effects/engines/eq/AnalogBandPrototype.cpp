/*
 * Turns an analog prototype into digital coefficients, choosing the design by the prototype's
 * kind. The biquad overload hands first-order kinds to the one-pole overload and copies the
 * result, so both section types get the same filter.
 */
#include "effects/engines/eq/AnalogBandPrototype.h"

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace eq {

void designSection(dsp::Biquad& section, const AnalogBandPrototype& p, float rate)
{
    section.sampleRate = rate;
    switch (p.kind) {
    case AnalogBandPrototype::kSecondOrder:
        section.designFromAnalog(rate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
        break;
    case AnalogBandPrototype::kFirstOrder:
    case AnalogBandPrototype::kHighPassCorner: {
        dsp::OnePoleFilter firstOrder;
        designSection(firstOrder, p, rate);
        section.setCoefficients({firstOrder.b0, firstOrder.b1, 0.0, firstOrder.a1, 0.0});
        break;
    }
    default:
        section.setPassThrough();
        break;
    }
}

void designSection(dsp::OnePoleFilter& section, const AnalogBandPrototype& p, float rate)
{
    // Stored before the switch because the designs below take no rate argument and need the
    // section's own.
    section.sampleRate = rate;
    switch (p.kind) {
    case AnalogBandPrototype::kFirstOrder:
        section.setFromAnalogMatched(p.n1, p.n0, p.d1, p.d0);
        break;
    case AnalogBandPrototype::kHighPassCorner:
        section.setHighPass(p.cornerHz);
        break;
    default:
        section.setPassThrough();
        break;
    }
}

}  // namespace eq
