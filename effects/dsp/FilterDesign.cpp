/*
 * Turns analog prototypes into digital coefficients by the bilinear transform, and evaluates the
 * gain of the results. Feedback coefficients carry the sign with which they are added, which the
 * product and both magnitude functions rely on. The functions keep no state.
 */
#include "effects/dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/DspConstants.h"

namespace dsp {

DigitalFirstOrder bilinearFirstOrder(const AnalogFirstOrder& h, double sampleRate)
{
    if (h.c == 0.0)
        return kFirstOrderPassThrough;
    // The bilinear transform puts s = k·(1 − z⁻¹)/(1 + z⁻¹), so DC stays in place and infinite
    // frequency lands on Nyquist.
    const double k = 2.0 * sampleRate;
    const double g = 1.0 / (h.d + h.c * k);
    return {(h.b + h.a * k) * g, (h.b - h.a * k) * g, (h.c * k - h.d) * g};
}

DigitalSecondOrder bilinearSecondOrder(double a, double b, double c, double d, double e, double f,
                                       double sampleRate)
{
    const double k = 2.0 * sampleRate;
    const double k2 = k * k;
    // The z⁰ term of the denominator; dividing by it makes that term 1, so it must not be zero.
    const double dn = f + d * k2 + e * k;
    return {(c + a * k2 + b * k) / dn, 2.0 * (c - a * k2) / dn, (c + a * k2 - b * k) / dn,
            2.0 * (d * k2 - f) / dn, (e * k - f - d * k2) / dn};
}

AnalogFirstOrder matchedPrototype(const AnalogFirstOrder& h, double sampleRate, MatchedForm form)
{
    const bool normalized = form == MatchedForm::Normalized;
    // Normalise by the larger of the gain at DC and at infinite frequency.
    const double gain = normalized ? std::max(h.b / h.d, h.a / h.c) : 1.0;
    const double a = h.a / gain;
    const double b = h.b / gain;
    const double floor = normalized ? 1e-8 : 1e-9;
    // The floor keeps the division finite when a is 0, as in a pure low-pass.
    const double zero = b / std::max(std::fabs(a), floor);  // rad/s
    const double pole = h.d / h.c;                          // rad/s
    const double pi = kPi;
    const double piFsSquared = double(kPiSquared) * sampleRate * sampleRate;
    // |H| of the normalised prototype at the Nyquist frequency.
    const double nyquistGain =
        std::sqrt((piFsSquared * a * a + b * b) / (piFsSquared * h.c * h.c + h.d * h.d));

    if (zero >= 1e-6) {
        const double dc = b / h.d;
        if (pole <= zero) {
            // Scaling b and d alike moves the pole but keeps the DC gain. A pole at π·sampleRate
            // gives k = 0.87.
            const double k = std::max(1.0 - 0.13 * pole / (pi * sampleRate), 0.35);
            return {nyquistGain * gain, dc * pole * k * gain, 1.0, k * pole};
        }
        // Keeps the zero and the DC gain; the pole moves so that the gain at infinity becomes
        // nyquistGain.
        return {nyquistGain * gain, nyquistGain * zero * gain, 1.0, nyquistGain * zero / dc};
    }
    // Zero at DC: a high-pass shape.
    const double k = std::max(1.0 - 0.075 * pole / (pi * sampleRate), 0.75);
    // n cancels at low frequencies, where the response stays gain·s/pole.
    const double n = k * nyquistGain;
    return {n * gain, 0.0, 1.0, n * pole};
}

DigitalSecondOrder multiplyFirstOrder(const DigitalFirstOrder& p, const DigitalFirstOrder& r)
{
    // Added feedback makes the denominator (1 − p.a1·z⁻¹)(1 − r.a1·z⁻¹), hence the minus: 0.5 and
    // 0.4 give 0.9 and −0.2.
    return {p.b0 * r.b0, p.b0 * r.b1 + p.b1 * r.b0, p.b1 * r.b1, p.a1 + r.a1, -p.a1 * r.a1};
}

double firstOrderMagnitude(const DigitalFirstOrder& h, double freq, double sampleRate)
{
    const double c = std::cos(double(kTwoPi) * freq / sampleRate);
    return std::sqrt((h.b0 * h.b0 + h.b1 * h.b1 + 2.0 * h.b0 * h.b1 * c)
                     / (h.a1 * h.a1 + 1.0 - 2.0 * h.a1 * c));
}

double secondOrderMagnitude(const DigitalSecondOrder& h, double freq, double sampleRate)
{
    const double w = double(kTwoPi) * freq / sampleRate;
    const double c = std::cos(w);
    const double s = std::sin(w);
    // cos 2w; numerator and denominator are both multiplied by z², which leaves the magnitude
    // unchanged.
    const double cos2 = c * c - s * s;
    const double reN = h.b0 * cos2 + h.b1 * c + h.b2;
    const double imN = (2.0 * h.b0 * c + h.b1) * s;
    const double reD = cos2 - h.a1 * c - h.a2;
    const double imD = 2.0 * c * s - h.a1 * s;
    return std::sqrt((reN * reN + imN * imN) / (reD * reD + imD * imD));
}

}  // namespace dsp
