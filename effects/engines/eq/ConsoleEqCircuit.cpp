/*
 * Turns control positions into analog transfer functions for the strip's bands and filters. Each
 * function clamps its controls to 0..1, derives component values and works out the coefficients in
 * double precision, narrowing to float at the end. The frequency tables run backwards, so position
 * 1 falls in the first piece. Nothing is stored between calls.
 */
#include "effects/engines/eq/ConsoleEqCircuit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace eq::console {

namespace {

// The resistance of the band's boost/cut pot (ohms) when the strip listens
// to that band alone.
constexpr double kCueResistance = 2060.0;

// A control's position along a table of `segments` linear pieces: the piece
// and where in it (0..1).
struct Segment
{
    int32_t index;
    double t;
};

// Splits with floor: 2.25 gives piece 2 and t 0.25. The end of a three-piece table is 3.0, which
// gives index 3 and t 0, so the callers' default cases must hold the end values.
Segment segmentOf(double x)
{
    const double floor = std::floor(x);
    return {static_cast<int32_t>(floor), x - floor};
}

double position(float v)
{
    return std::clamp(double(v), 0.0, 1.0);
}

dsp::AnalogPolynomial consolePolynomial(std::initializer_list<double> ascending)
{
    dsp::AnalogPolynomial p;
    p.count = 0;
    for (double c : ascending)
        p.coefficients[p.count++] = float(c);
    p.trimOrder();
    return p;
}

}  // namespace

ThirdOrder lowBand(float gain, float freq, bool cue)
{
    // a and e share 50000 ohms. Gain 0.5 gives 24750 against 25250, hence only about flat. Cue
    // fixes a, so the cued level ignores the gain control.
    const double a = cue ? 10300.0 : 49000.0 - 48500.0 * position(gain);
    const Segment s = segmentOf(3.0 - 2.88 * position(freq));
    double d;  // farads
    switch (s.index) {
    case 0: d = 1.5e-8 + 3.2e-8 * s.t; break;
    case 1: d = 4.7e-8 + 5.3e-8 * s.t; break;
    case 2: d = 1e-7 * (s.t + 1.0); break;
    default: d = 2e-7; break;
    }
    const double e = 50000.0 - a;
    const double h = 1.3488e8 * d * a * e;
    const double f = (8.36256e11 * d + 55051.273) * d * a * e + 263546080.0 * d * (e + a);
    const double g = 263546080.0 * d * d * a * e;
    ThirdOrder band;
    // Both polynomials end in the same f and g, so the ratio tends to 1 at high frequencies. At DC
    // the constant terms decide: gain 1 gives 7.51e12 / 9.04e11, about 8.3 or +18 dB.
    band.numerator = consolePolynomial({1.3488e8 * e + 8.36256e11,
                                 8.36256e11 * d * (e + a) + h + 263546080.0
                                     + (2.0232 * a + 30368.232) * e + 24683.04 * a,
                                 f, g});
    band.denominator = consolePolynomial({1.3488e8 * a + 8.36256e11,
                                   4.18128e16 * d + h + 263546080.0
                                       + (2.0232 * a + 24683.04) * e + 30368.232 * a,
                                   f, g});
    if (cue)
        band.numerator.subtract(band.denominator);
    return band;
}

AnalogBandPrototype midBand(float freq, float gain, float q, bool cue)
{
    // The boost/cut pot's two sides (a, g), the bandwidth resistor b, and the
    // frequency sweep's capacitor f, resistor e and d along seven pieces.
    const double a = cue ? kCueResistance : 100.0 + 9800.0 * (1.0 - position(gain));
    const double b = 6800.0 - 3233.0 * position(q);
    // Neighbouring pieces meet at their ends, so a sweep has no jumps. The centre is sqrt(6.8e7 /
    // (e * f)) / 2π: at freq 1, e = 2000 and f = 8.16e-6 give about 10.3 kHz.
    const Segment s = segmentOf(6.0 * (1.0 - position(freq)));
    double f, e, d;
    switch (s.index) {
    case 0: f = 8.16e-6 + 8.296e-6 * s.t; e = 2000.0; d = 0.189312 + 0.1924672 * s.t; break;
    case 1: f = 1.6456e-5 + 1.5504e-5 * s.t; e = 2000.0; d = 0.3817792 + 0.35969275 * s.t; break;
    case 2: f = 3.196e-5 + 5.1e-5 * s.t; e = 2000.0; d = 0.74147195 + 1.1832 * s.t; break;
    case 3: f = 8.296e-5 + 6.664e-5 * s.t; e = 2000.0 + 2500.0 * s.t; d = 1.9246719 + 1.546048 * s.t; break;
    case 4: f = 1.496e-4 + 1.7e-4 * s.t; e = 4500.0 + 6500.0 * s.t; d = 3.4707198 + 3.944 * s.t; break;
    case 5: f = 3.196e-4 + 3.604e-4 * s.t; e = 11000.0 + 9000.0 * s.t; d = 7.4147196 + 8.3612795 * s.t; break;
    default: f = 6.8e-4; e = 20000.0; d = 15.776; break;
    }
    // At gain 0.5 both a and g are 5000, which makes the two s terms equal and the band flat.
    const double g = 10000.0 - a;
    const double h = f * a;
    const double shared = f * g * b + h * b + h * g;
    const double n2 = e * f;
    const double d1 = d * a + shared;
    // This is the full numerator minus the denominator: the outer terms and shared cancel, leaving
    // (g - a) * d.
    if (cue)
        return AnalogBandPrototype::secondOrder(0.0f, float((g - a) * d), 0.0f, float(n2), float(d1),
                                                6.8e7f);
    return AnalogBandPrototype::secondOrder(float(n2), float(d * g + shared), 6.8e7f, float(n2),
                                            float(d1), 6.8e7f);
}

AnalogBandPrototype highBand(float freq, float gain, bool cue)
{
    // Only the s² terms of the two polynomials differ, so DC gain stays 1. Gain 1 gives a = 1000
    // and d = 9000, a top-end ratio of about 8.06 (+18 dB); gain 0 swaps them for the reciprocal.
    const double a = cue ? kCueResistance : 1000.0 + 8000.0 * (1.0 - position(gain));
    const double b = 1e-8 + 2.2e-8 * (1.0 - position(freq));
    const double c = 75729.9 * b;
    const double d = 10000.0 - a;
    const double e = 1.116 * b;
    const double f = 7.44e11 * b * b;
    const double g = 1.488e8 * b + 1.116;
    const double d2 = c * b * a + e * b * a * d;
    const double d1 = e * a + f + c + e * d;
    if (cue)
        return AnalogBandPrototype::secondOrder(float(c * b * (d - a)), 0.0f, 0.0f, float(d2),
                                                float(d1), float(g));
    return AnalogBandPrototype::secondOrder(float((c * b + e * b * a) * d),
                                            float(c + f + e * a + e * d), float(g), float(d2),
                                            float(d1), float(g));
}

ThirdOrder lowPass(float freq)
{
    const Segment s = segmentOf(4.0 * (1.0 - position(freq)));
    double d, c;
    switch (s.index) {
    case 0: d = 0.05 + 0.03 * s.t; c = 3.3e-9; break;
    case 1: d = 0.08 + 0.02 * s.t; c = 3.3e-9 + 2.2e-9 * s.t; break;
    case 2: d = 0.1 + 0.06 * s.t; c = 5.5e-9 - 8e-10 * s.t; break;
    case 3: d = 0.16 + 0.04 * s.t; c = 4.7e-9 + 2.1e-9 * s.t; break;
    default: d = 0.2; c = 6.8e-9; break;
    }
    // Equal constant terms give unity gain at DC.
    return {consolePolynomial({6900.0}),
            consolePolynomial({6900.0, 1.836e7 * c + d, 6900.0 * c * d, 9.18e6 * c * c * d})};
}

ThirdOrder highPass(float freq)
{
    const Segment s = segmentOf(3.0 * (1.0 - position(freq)));
    double d, c;
    switch (s.index) {
    case 0: d = 1.3 + 1.7 * s.t; c = 1e-7 + 1.2e-7 * s.t; break;
    case 1: d = 3.0 + 4.0 * s.t; c = 2.2e-7 + 2.5e-7 * s.t; break;
    case 2: d = 7.0 + 3.0 * s.t; c = 4.7e-7 + 5.3e-7 * s.t; break;
    default: d = 10.0; c = 1e-6; break;
    }
    const double e = 6900.0 * c;
    const double f = e * c * d;
    // The lone cubic term equals the denominator's, so the gain is zero at DC and tends to 1 well
    // above the corner.
    return {consolePolynomial({0.0, 0.0, 0.0, f}),
            consolePolynomial({1.0, e, 2.0 * c * d + 9.18e6 * c * c, f})};
}

}  // namespace eq::console
