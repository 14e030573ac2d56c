// Double-precision twin of Biquad.
#pragma once

#include "effects/dsp/FilterDesign.h"
#include "effects/dsp/OnePoleFilterD.h"

namespace dsp {

// Same fields as Biquad, in double precision. Its factored design leaves the
// coefficients as they were when a quadratic has complex roots, where Biquad
// falls back to the plain transform.
struct BiquadD
{
    double x1 = 0.0, x2 = 0.0;
    double y1 = 0.0, y2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double sampleRate = 44100.0;  // Hz

    void reset() { x1 = x2 = y1 = y2 = 0.0; }
    DigitalSecondOrder coefficients() const { return {b0, b1, b2, a1, a2}; }
    void setCoefficients(const DigitalSecondOrder& h);

    void setFromAnalog(double a, double b, double c, double d, double e, double f);
    void setFromAnalogFactored(double a, double b, double c, double d, double e, double f);
    // The product of two sections designed by OnePoleFilterD::setFromAnalogMatched.
    void setFromFirstOrderPair(double a, double b, double c, double d, double e, double f, double g,
                               double h);
    double magnitudeAt(double freq) const;

    // 16 doubles in place; 16 floats in, 16 doubles out; 16 doubles in, 16
    // floats out.
    void processInPlace(double* block);
    void process(double* out, const float* in);
    void processToFloat(float* out, const double* in);
};

}  // namespace dsp
