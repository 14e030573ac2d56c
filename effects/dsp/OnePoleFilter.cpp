/*
 * Designs a first-order section and runs it over blocks. The design methods end in
 * setCoefficients, which narrows the double results to float, and process carries x1 and y1 from
 * one block to the next. Designs read sampleRate when they are called, so the rate has to be set
 * before them and a new rate needs a new design. Changing coefficients leaves the state alone, so
 * a running filter can be redesigned between blocks.
 */
#include "effects/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/DspConstants.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

void OnePoleFilter::setPassThrough()
{
    setCoefficients(kFirstOrderPassThrough);
}

void OnePoleFilter::setCoefficients(const DigitalFirstOrder& h)
{
    b0 = static_cast<float>(h.b0);
    b1 = static_cast<float>(h.b1);
    a1 = static_cast<float>(h.a1);
}

void OnePoleFilter::setFromAnalog(float a, float b, float c, float d)
{
    setCoefficients(bilinearFirstOrder({a, b, c, d}, sampleRate));
}

void OnePoleFilter::setLowPass(float freq)
{
    const double w = double(kTwoPi) * freq;
    const double k = 2.0 * double(sampleRate);
    const double g = 1.0 / (w + k);
    // Equal b0 and b1 put a zero at Nyquist, and the gain at DC is 1. For 1000 Hz at 44100 Hz, b0
    // = b1 ≈ 0.0665 and a1 ≈ 0.867.
    setCoefficients({w * g, w * g, (k - w) * g});
}

void OnePoleFilter::setHighPass(float freq)
{
    const double w = double(kTwoPi) * freq;
    const double k = 2.0 * double(sampleRate);
    const double g = 1.0 / (w + k);
    // b1 = −b0 cancels DC exactly; the pole is the low-pass's.
    setCoefficients({k * g, -k * g, (k - w) * g});
}

void OnePoleFilter::setFromAnalogMatched(float a, float b, float c, float d)
{
    setCoefficients(bilinearFirstOrder(matchedPrototype({a, b, c, d}, sampleRate), sampleRate));
}

void OnePoleFilter::setLowPassMatched(float freq)
{
    const double w = double(kTwoPiShort) * freq;
    setCoefficients(bilinearFirstOrder(matchedPrototype({0.0, w, 1.0, w}, sampleRate), sampleRate));
}

void OnePoleFilter::setHighShelf(float freq, float gain)
{
    if (std::fabs(gain - 1.0f) < kUnityTolerance) {
        setPassThrough();
        return;
    }
    double w = double(kTwoPi) * freq;
    // A boost has its pole at freq, a cut its zero. That makes gains 2 and 0.5 exact inverses in
    // the analog prototype: (2s + w)/(s + w) against (s + w)/(2s + w).
    if (gain <= 1.0f)
        w *= gain;
    setCoefficients(bilinearFirstOrder(matchedPrototype({gain, w, 1.0, w}, sampleRate), sampleRate));
}

void OnePoleFilter::setLowShelf(float freq, float gain)
{
    if (std::fabs(gain - 1.0f) < kUnityTolerance) {
        setPassThrough();
        return;
    }
    // Scaling s by the gain for cuts only gives the same symmetry: gain 2 is (s + 2w)/(s + w),
    // gain 0.5 is (s + w)/(s + 2w).
    const double e = std::min(gain, 1.0f);
    const double w = double(kTwoPi) * freq;
    setCoefficients(
        bilinearFirstOrder(matchedPrototype({e, gain * w, e, w}, sampleRate), sampleRate));
}

void OnePoleFilter::setTilt(float freq, float gain)
{
    if (std::fabs(gain - 1.0f) < kUnityTolerance) {
        setPassThrough();
        return;
    }
    // Splitting the gain as a root centres the tilt on freq: gain 4 gives 0.5 at DC and 2 at high
    // frequencies.
    const double r = std::sqrt(double(gain));
    const double w = double(kTwoPi) * freq;
    setCoefficients(bilinearFirstOrder(matchedPrototype({r, w, 1.0, r * w}, sampleRate), sampleRate));
}

// Works on the stored coefficients, so it must follow the design, and repeated calls add up.
void OnePoleFilter::applyGainDb(float dB)
{
    const double g = std::pow(10.0, double(dB) / 20.0);
    b0 = static_cast<float>(b0 * g);
    b1 = static_cast<float>(b1 * g);
}

float OnePoleFilter::magnitudeAt(float freq) const
{
    return static_cast<float>(firstOrderMagnitude({b0, b1, a1}, freq, sampleRate));
}

void OnePoleFilter::processInPlace(float* block)
{
    process(block, block);
}

void OnePoleFilter::process(float* out, const float* in)
{
    // The feedback product is added last so that the recursion's critical
    // path is one multiply and one add.
    float xPrev = x1;
    float yPrev = y1;
    for (int i = 0; i < kBlockSize; ++i) {
        // Read before out[i] is written, which lets processInPlace pass one block as both.
        const float x = in[i];
        const float y = a1 * yPrev + (b0 * x + b1 * xPrev);
        out[i] = y;
        xPrev = x;
        yPrev = y;
    }
    x1 = xPrev;
    y1 = yPrev;
    // A NaN or infinity in y1 would feed back into later blocks. The test runs once, after the
    // block is written, so bad samples already in `out` stay there.
    if (!allFinite(xPrev, yPrev))
        reset();
}

}  // namespace dsp
