/*
 * Runs a first-order section with double state and coefficients. The three block methods share
 * runFirstOrder and differ only in the sample types they read and write. As the designs use
 * sampleRate at the time of the call, it must be set before them.
 */
#include "effects/dsp/OnePoleFilterD.h"

#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

// Each input is read before its output is written, so both pointers may name the same block. A
// state that ends the block non-finite is zeroed, which keeps it out of the next one.
template <class Out, class In>
void runFirstOrder(OnePoleFilterD& f, Out* out, const In* in)
{
    double xPrev = f.x1;
    double yPrev = f.y1;
    for (int i = 0; i < kBlockSize; ++i) {
        const double x = in[i];
        const double y = f.a1 * yPrev + (f.b0 * x + f.b1 * xPrev);
        // Only the output is narrowed; yPrev keeps the full double, so float rounding never enters
        // the recursion.
        out[i] = static_cast<Out>(y);
        xPrev = x;
        yPrev = y;
    }
    f.x1 = xPrev;
    f.y1 = yPrev;
    if (!allFinite(xPrev, yPrev))
        f.x1 = f.y1 = 0.0;
}

}  // namespace

void OnePoleFilterD::setCoefficients(const DigitalFirstOrder& h)
{
    b0 = h.b0;
    b1 = h.b1;
    a1 = h.a1;
}

void OnePoleFilterD::setFromAnalog(double a, double b, double c, double d)
{
    setCoefficients(bilinearFirstOrder({a, b, c, d}, sampleRate));
}

void OnePoleFilterD::setFromAnalogMatched(double a, double b, double c, double d)
{
    setCoefficients(
        bilinearFirstOrder(matchedPrototype({a, b, c, d}, sampleRate, MatchedForm::Plain), sampleRate));
}

double OnePoleFilterD::magnitudeAt(double freq) const
{
    return firstOrderMagnitude(coefficients(), freq, sampleRate);
}

void OnePoleFilterD::processInPlace(double* block)
{
    runFirstOrder(*this, block, block);
}

void OnePoleFilterD::process(double* out, const float* in)
{
    runFirstOrder(*this, out, in);
}

void OnePoleFilterD::processToFloat(float* out, const double* in)
{
    runFirstOrder(*this, out, in);
}

}  // namespace dsp
