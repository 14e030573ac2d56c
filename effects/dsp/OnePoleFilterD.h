// Double-precision twin of OnePoleFilter, for stages where float rounding of
// the state would show (very low corners at high rates).
#pragma once

#include "effects/dsp/FilterDesign.h"

namespace dsp {

// Same fields as OnePoleFilter, in double precision. Its matched design skips
// the gain normalisation (MatchedForm::Plain).
struct OnePoleFilterD
{
    double sampleRate = 44100.0;  // Hz
    double x1 = 0.0;
    double y1 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;

    void reset() { x1 = y1 = 0.0; }
    DigitalFirstOrder coefficients() const { return {b0, b1, a1}; }

    void setFromAnalog(double a, double b, double c, double d);
    void setFromAnalogMatched(double a, double b, double c, double d);
    double magnitudeAt(double freq) const;

    // 16 doubles in place; 16 floats in, 16 doubles out; 16 doubles in, 16
    // floats out.
    void processInPlace(double* block);
    void process(double* out, const float* in);
    void processToFloat(float* out, const double* in);

    void setCoefficients(const DigitalFirstOrder& h);
};

}  // namespace dsp
