#include "effects/dsp/SoftClipper.h"

#include <cmath>

namespace dsp {

namespace {

constexpr float kHalfPi = 1.5707964f;

}  // namespace

void SoftClipper::setShape(int32_t shape, float a, float b, float c, float d)
{
    shape_ = shape;
    switch (shape) {
    case kQuadraticKnee:
    case kQuadraticGain:
        // U0·x² + U1·x + U2 = U0·(x − (2a − c))² + a: slope 1 at c, slope 0
        // reaching a at 2a − c. The lower knee mirrors it.
        upperStart_ = c;
        upperEnd_ = 2.0f * a - c;
        upperLimit_ = a;
        upper_[0] = -0.25f / (a - c);
        upper_[1] = -2.0f * (2.0f * a - c) * upper_[0];
        upper_[2] = c * c * upper_[0];
        lowerStart_ = d;
        lowerEnd_ = 2.0f * b - d;
        lowerLimit_ = b;
        lower_[0] = -0.25f / (b - d);
        lower_[1] = -2.0f * (2.0f * b - d) * lower_[0];
        lower_[2] = d * d * lower_[0];
        break;
    case kSineKnee:
        // (a − c)·sin((x − c)/(a − c)) + c: slope 1 at c, slope 0 reaching a
        // at c + (a − c)·π/2.
        upperStart_ = c;
        upperLimit_ = a;
        upper_[0] = a - c;
        upper_[1] = c;
        upper_[2] = 1.0f / (a - c);
        upperEnd_ = (a - c) * kHalfPi + c;
        lowerStart_ = d;
        lowerLimit_ = b;
        lower_[0] = b - d;
        lower_[1] = d;
        lower_[2] = 1.0f / (b - d);
        lowerEnd_ = (b - d) * kHalfPi + d;
        break;
    case kExcess:
        // (x − c)²/(4(a − c)) from c to 2a − c, then x − a: equal value (a − c)
        // and slope 1 where they meet. The lower half is not used.
        upperStart_ = c;
        upperEnd_ = 2.0f * a - c;
        upperLimit_ = a;
        lower_[0] = 0.25f / (a - c);
        lower_[1] = -2.0f * c * lower_[0];
        lower_[2] = c * c * lower_[0];
        break;
    default:  // hard clip
        upperStart_ = a;
        lowerStart_ = b;
        break;
    }
}

float SoftClipper::hardClipSample(float x) const
{
    if (x > upperStart_)
        return upperStart_;
    if (x >= lowerStart_)
        return x;
    return std::isnan(x) ? 0.0f : lowerStart_;  // a NaN is silence, never a rail
}

float SoftClipper::shapeSample(float x) const
{
    if (x > upperStart_) {
        if (x >= upperEnd_)
            return upperLimit_;
        return (x * upper_[0] + upper_[1]) * x + upper_[2];
    }
    if (x >= lowerStart_)
        return x;
    if (x > lowerEnd_)
        return (x * lower_[0] + lower_[1]) * x + lower_[2];
    return std::isnan(x) ? 0.0f : lowerLimit_;
}

float SoftClipper::sineSample(float x) const
{
    if (x > upperStart_) {
        if (x >= upperEnd_)
            return upperLimit_;
        return upper_[0] * std::sin((x - upper_[1]) * upper_[2]) + upper_[1];
    }
    if (x >= lowerStart_)
        return x;
    if (x > lowerEnd_)
        return lower_[0] * std::sin((x - lower_[1]) * lower_[2]) + lower_[1];
    return std::isnan(x) ? 0.0f : lowerLimit_;
}

float SoftClipper::excessSample(float x) const
{
    if (x > upperEnd_)
        return x - upperLimit_;
    if (x > upperStart_)
        return (x * lower_[0] + lower_[1]) * x + lower_[2];
    return 0.0f;
}

float SoftClipper::quadraticGainSample(float x) const
{
    if (x > upperStart_ || x < lowerStart_)
        return shapeSample(x) / x;
    return 1.0f;
}

float SoftClipper::curve(float x) const
{
    switch (shape_) {
    case kQuadraticKnee:
        return shapeSample(x);
    case kSineKnee:
        return sineSample(x);
    case kExcess:
        return excessSample(x);
    case kQuadraticGain:
        return quadraticGainSample(x);
    default:
        return hardClipSample(x);
    }
}

void SoftClipper::process(float* samples, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        samples[i] = curve(samples[i]);
}

float SoftClipper::processMeasure(float* samples, int32_t count) const
{
    float removed = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float x = samples[i];
        const float y = curve(x);
        removed += std::fabs(x - y);
        samples[i] = y;
    }
    return removed;
}

void SoftClipper::processDriveAdd(float* samples, float gain, int32_t count) const
{
    if (shape_ == kQuadraticGain)
        return;
    for (int32_t i = 0; i < count; ++i)
        samples[i] = curve(samples[i] * gain) + samples[i];
}

void SoftClipper::processResidual(float* samples, int32_t count) const
{
    if (shape_ != kQuadraticKnee)
        return;
    for (int32_t i = 0; i < count; ++i)
        samples[i] = shapeSample(samples[i]) - samples[i];
}

}  // namespace dsp
