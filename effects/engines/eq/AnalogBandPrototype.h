// The analog description of one equaliser band or filter part, as the
// component-value models produce it, and how a section is designed from it.
#pragma once

namespace dsp {
struct Biquad;
struct OnePoleFilter;
}

namespace eq {

// (n2·s² + n1·s + n0)/(d2·s² + d1·s + d0), s in rad/s.
struct AnalogBandPrototype
{
    enum Kind {
        kWire,            // pass-through
        kSecondOrder,     // Biquad::designFromAnalog
        kFirstOrder,      // matched first-order design of (n1·s + n0)/(d1·s + d0)
        kHighPassCorner,  // plain first-order high-pass at `cornerHz`
    };

    Kind kind = kWire;
    float n2 = 0.0f, n1 = 0.0f, n0 = 1.0f;
    float d2 = 0.0f, d1 = 0.0f, d0 = 1.0f;
    float cornerHz = 0.0f;

    static AnalogBandPrototype wire() { return {}; }
    static AnalogBandPrototype secondOrder(float n2, float n1, float n0, float d2, float d1, float d0)
    {
        return {kSecondOrder, n2, n1, n0, d2, d1, d0, 0.0f};
    }
    static AnalogBandPrototype firstOrder(float n1, float n0, float d1, float d0)
    {
        return {kFirstOrder, 0.0f, n1, n0, 0.0f, d1, d0, 0.0f};
    }
    static AnalogBandPrototype highPassCorner(float hz)
    {
        return {kHighPassCorner, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, hz};
    }
};

// Designs a biquad at `rate` Hz; a first-order prototype lands in it with
// b2 = a2 = 0.
void designSection(dsp::Biquad& section, const AnalogBandPrototype& p, float rate);
// Designs a first-order section at `rate` Hz (a second-order prototype is
// not one it can hold: it becomes a wire).
void designSection(dsp::OnePoleFilter& section, const AnalogBandPrototype& p, float rate);

}  // namespace eq
