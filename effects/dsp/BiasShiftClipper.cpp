/*
 * Runs samples through a piecewise clipping curve while a capacitor voltage, carried from sample
 * to sample, shifts the input. setCircuit derives the coefficients that process uses, and it needs
 * the sample rate set beforehand.
 */
#include "effects/dsp/BiasShiftClipper.h"

#include "foundation/Log.h"

namespace dsp {

void BiasShiftClipper::reset()
{
    bias = 0.0f;
    previousCurrent = 0.0f;
}

void BiasShiftClipper::setCircuit(float r, float c, float r2)
{
    // The negated comparisons also refuse NaN.
    if (!(r > 0.0f) || !(c > 0.0f) || !(r2 >= 0.0f) || !(sampleRate > 0.0f)) {
        logError("BiasShiftClipper: circuit R %g, C %g, R2 %g refused\n", double(r), double(c),
                 double(r2));
        return;
    }
    resistor = r;
    integration = 0.5f / (c * sampleRate);
    divider = r2 / (r + r2);
}

float BiasShiftClipper::shape(float v) const
{
    if (v > kneeHigh)
        return v >= limitHigh ? clipHigh : (highA * v + highB) * v + highC;
    if (v < kneeLow)
        return v <= limitLow ? clipLow : (lowA * v + lowB) * v + lowC;
    return v;
}

void BiasShiftClipper::process(float* samples, int32_t count)
{
    for (int32_t n = 0; n < count; ++n) {
        const float x = samples[n] - bias;
        const float y = shape(x * divider);
        // Below the knees' reach y is x times the divider, so this equals x/(R + R2): 24.2 V with
        // the default values gives 22 V out and 0.1 mA.
        const float current = (x - y) / resistor;
        // The new bias first acts on the next sample, which avoids solving for output and bias
        // together.
        bias += (current + previousCurrent) * integration;
        previousCurrent = current;
        samples[n] = y;
    }
}

}  // namespace dsp
