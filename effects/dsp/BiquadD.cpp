/*
 * Runs the second-order recursion with coefficients and history in double, for double or float
 * buffers on either side. Designs are stored unrounded, either straight from the bilinear
 * transform or as the product of two matched first-order sections. The three block methods share
 * one template loop, which carries the history between calls and zeroes it when it becomes
 * non-finite.
 */
#include "effects/dsp/BiquadD.h"

#include <cmath>

#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

// In and Out affect the buffers alone; the recursion itself stays in double for each
// instantiation.
template <class Out, class In>
void runSecondOrderD(BiquadD& f, Out* out, const In* in)
{
    double xPrev1 = f.x1, xPrev2 = f.x2;
    double yPrev1 = f.y1, yPrev2 = f.y2;
    for (int i = 0; i < kBlockSize; ++i) {
        const double x = in[i];
        const double y = f.a1 * yPrev1 + ((f.b0 * x + f.b1 * xPrev1) + (f.b2 * xPrev2 + f.a2 * yPrev2));
        // The rounding to Out applies to the stored sample; the feedback below takes the unrounded
        // y, so float output adds no error to the recursion.
        out[i] = static_cast<Out>(y);
        xPrev2 = xPrev1;
        xPrev1 = x;
        yPrev2 = yPrev1;
        yPrev1 = y;
    }
    f.x1 = xPrev1;
    f.x2 = xPrev2;
    f.y1 = yPrev1;
    f.y2 = yPrev2;
    if (!allFinite(xPrev1, xPrev2, yPrev1, yPrev2))
        f.x1 = f.x2 = f.y1 = f.y2 = 0.0;
}

}  // namespace

// The history is untouched, so a running section continues from its previous outputs.
void BiquadD::setCoefficients(const DigitalSecondOrder& h)
{
    b0 = h.b0;
    b1 = h.b1;
    b2 = h.b2;
    a1 = h.a1;
    a2 = h.a2;
}

void BiquadD::setFromAnalog(double a, double b, double c, double d, double e, double f)
{
    setCoefficients(bilinearSecondOrder(a, b, c, d, e, f, sampleRate));
}

void BiquadD::setFromAnalogFactored(double a, double b, double c, double d, double e, double f)
{
    const double g = b * b - 4.0 * a * c;
    const double h = e * e - 4.0 * d * f;
    // Returns before anything is written. The test on d also protects the divisions by 2d below.
    if (g < 0.0 || h < 0.0 || d == 0.0)
        return;
    const double sg = std::sqrt(g);
    const double sh = std::sqrt(h);
    // For d = 2, e = 6, f = 4: h = 4, poleHigh = 2 and poleLow = 1, giving denominators 2s + 4 and
    // s + 1, whose product is 2s² + 6s + 4.
    const double poleHigh = (e + sh) / (2.0 * d);
    const double poleLow = (e - sh) / (2.0 * d);
    if (a != 0.0)
        setFromFirstOrderPair(a, a * ((b + sg) / (2.0 * a)), d, d * poleHigh, 1.0, (b - sg) / (2.0 * a),
                              1.0, poleLow);
    else
        setFromFirstOrderPair(b, c, d, d * poleHigh, 0.0, 1.0, 1.0, poleLow);
}

void BiquadD::setFromFirstOrderPair(double a, double b, double c, double d, double e, double f,
                                    double g, double h)
{
    OnePoleFilterD first;
    OnePoleFilterD second;
    // Set before the two designs, which would otherwise be made for the sections' own default
    // rate.
    first.sampleRate = second.sampleRate = sampleRate;
    first.setFromAnalogMatched(a, b, c, d);
    second.setFromAnalogMatched(e, f, g, h);
    setCoefficients(multiplyFirstOrder(first.coefficients(), second.coefficients()));
}

double BiquadD::magnitudeAt(double freq) const
{
    return secondOrderMagnitude(coefficients(), freq, sampleRate);
}

void BiquadD::processInPlace(double* block)
{
    runSecondOrderD(*this, block, block);
}

void BiquadD::process(double* out, const float* in)
{
    runSecondOrderD(*this, out, in);
}

void BiquadD::processToFloat(float* out, const double* in)
{
    runSecondOrderD(*this, out, in);
}

}  // namespace dsp
