// Static waveshaping curves: hard clip, quadratic and sine soft knees, the
// excess above a threshold, and the gain of the quadratic knee.
#pragma once

#include <cstdint>

#include "effects/dsp/DspComponent.h"

namespace dsp {

// Upper and lower halves are set separately, so curves can be asymmetric.
// Engines set the shape in their constructors or on a parameter change (audio
// thread); there is no other state.
class SoftClipper : public DspComponent
{
public:
    enum Shape : int32_t {
        kHardClip = 0,
        kQuadraticKnee = 1,
        kSineKnee = 2,
        kExcess = 3,         // the part above a, with a soft knee from c
        kQuadraticGain = 4,  // the factor by which the quadratic knee scales a sample
    };

    // a = upper limit, b = lower limit, c = upper knee start, d = lower knee
    // start (c < a and d > b for the knee shapes). For example (1, 6, −6, 0.2,
    // −0.2) or (1, 1, −1, 0.75, −0.75).
    void setShape(int32_t shape, float a, float b, float c, float d);

    // Shapes count samples in place; a NaN comes out as 0 (silence, never a
    // rail), an infinity at its rail.
    void process(float* samples, int32_t count) const;
    // As process, and answers the sum of |input − written value| (for shape 4,
    // |input − gain|): how much the curve removed.
    float processMeasure(float* samples, int32_t count) const;
    // Shapes 0–3: x becomes shape(x·gain) + x. Shape 4 leaves the samples.
    void processDriveAdd(float* samples, float gain, int32_t count) const;
    // Shape 1 only (others leave the samples): x becomes shape(x) − x, the
    // negative of what the curve removes.
    void processResidual(float* samples, int32_t count) const;

    // The quadratic-knee curve (shape 1) of one value.
    float shapeSample(float x) const;
    // The excess curve (shape 3) of one value.
    float excessSample(float x) const;

    int32_t shape() const { return shape_; }

private:
    float curve(float x) const;
    float hardClipSample(float x) const;
    float sineSample(float x) const;
    float quadraticGainSample(float x) const;

    int32_t shape_ = kHardClip;
    float upperStart_ = 1.0f;  // shape 0: upper limit; else c
    float lowerStart_ = -1.0f; // shape 0: lower limit; else d
    float upperEnd_ = 1.0f;    // where the upper knee reaches the limit
    float lowerEnd_ = -1.0f;   // where the lower knee reaches the limit
    float upperLimit_ = 1.0f;  // a
    float lowerLimit_ = -1.0f; // b
    float lower_[3] = {};      // L0, L1, L2 (shape 3 keeps its parabola here)
    float upper_[3] = {};      // U0, U1, U2
};

}  // namespace dsp
