/*
 * Turns analog prototypes and named equaliser shapes into float coefficients, then runs them over
 * blocks of samples. A shape works out its six s-domain coefficients in double and hands them to
 * design(), which transforms them at the current sampleRate and rounds through setCoefficients().
 * The first-order routes multiply two digital sections into one before the same rounding step.
 * Designing leaves the history x1, x2, y1, y2 alone, so a section can be redesigned between
 * blocks. The block loops carry that history from call to call and clear it once it stops being
 * finite.
 */
#include "effects/dsp/Biquad.h"

#include <cmath>
#include <numbers>

#include "effects/dsp/DspConstants.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

double omega(float freq)
{
    return double(kTwoPi) * freq;
}

double omegaSquared(float freq)
{
    // Evaluated left to right, so both products are double and freq * freq is not formed in float
    // first.
    return double(kFourPiSquared) * freq * freq;
}

// A matched first-order design as a temporary OnePoleFilter holds it: the
// coefficients rounded to float.
DigitalFirstOrder matchedSection(const AnalogFirstOrder& h, double sampleRate)
{
    OnePoleFilter section;
    section.sampleRate = static_cast<float>(sampleRate);
    section.setCoefficients(bilinearFirstOrder(matchedPrototype(h, sampleRate), sampleRate));
    return {section.b0, section.b1, section.a1};
}

// Works with out == in: each input is copied before its slot is overwritten, and the past inputs
// come from locals, not from the buffer.
void runSecondOrder(Biquad& f, float* out, const float* in)
{
    // Locals: `out` may alias nothing here, but the compiler cannot know.
    const float b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
    float xPrev1 = f.x1, xPrev2 = f.x2;
    float yPrev1 = f.y1, yPrev2 = f.y2;
    for (int i = 0; i < kBlockSize; ++i) {
        const float x = in[i];
        // The feedback of the previous output is added last, so that the
        // recursion's critical path is one multiply and one add.
        const float y = a1 * yPrev1 + ((b0 * x + b1 * xPrev1) + (b2 * xPrev2 + a2 * yPrev2));
        out[i] = y;
        // The older value moves first; the other order would lose x[n-1].
        xPrev2 = xPrev1;
        xPrev1 = x;
        yPrev2 = yPrev1;
        yPrev1 = y;
    }
    f.x1 = xPrev1;
    f.x2 = xPrev2;
    f.y1 = yPrev1;
    f.y2 = yPrev2;
    // A NaN or infinity in y would feed back into every later output. Clearing the history lets
    // the next block start afresh; the coefficients and the samples already written to this block
    // stay.
    if (!allFinite(xPrev1, xPrev2, yPrev1, yPrev2))
        f.reset();
}

}  // namespace

void Biquad::setPassThrough()
{
    setCoefficients(kSecondOrderPassThrough);
}

// The history is kept, so the next block continues from the old outputs with the new response.
void Biquad::setCoefficients(const DigitalSecondOrder& h)
{
    b0 = static_cast<float>(h.b0);
    b1 = static_cast<float>(h.b1);
    b2 = static_cast<float>(h.b2);
    a1 = static_cast<float>(h.a1);
    a2 = static_cast<float>(h.a2);
}

// Numerator then denominator, each in falling powers of s. sampleRate is read here, so changing it
// later has no effect until the next design.
void Biquad::design(double a, double b, double c, double d, double e, double f)
{
    setCoefficients(bilinearSecondOrder(a, b, c, d, e, f, sampleRate));
}

void Biquad::setFromAnalog(float a, float b, float c, float d, float e, float f)
{
    design(a, b, c, d, e, f);
}

void Biquad::setFirstOrderFromAnalog(float a, float b, float c, float d)
{
    const DigitalFirstOrder h = bilinearFirstOrder({a, b, c, d}, sampleRate);
    setCoefficients({h.b0, h.b1, 0.0, h.a1, 0.0});
}

// Both factors stay in double until the product is stored, unlike setFromFirstOrderPair, whose
// factors are rounded to float before they are multiplied.
void Biquad::setFromFirstOrderAnalogPair(float a, float b, float c, float d, float e, float f,
                                         float g, float h)
{
    setCoefficients(multiplyFirstOrder(bilinearFirstOrder({a, b, c, d}, sampleRate),
                                       bilinearFirstOrder({e, f, g, h}, sampleRate)));
}

void Biquad::setFromFirstOrderPair(float a, float b, float c, float d, float e, float f, float g,
                                   float h)
{
    setCoefficients(multiplyFirstOrder(matchedSection({a, b, c, d}, sampleRate),
                                       matchedSection({e, f, g, h}, sampleRate)));
}

void Biquad::setFromAnalogFactored(float a, float b, float c, float d, float e, float f)
{
    // Widened before multiplying, because the two terms can nearly cancel and float rounding could
    // then flip the sign that selects the branch.
    const double g = double(b) * b - 4.0 * double(a) * c;  // numerator discriminant
    const double h = double(e) * e - 4.0 * double(d) * f;  // denominator discriminant
    // Complex roots cannot be split into real first-order sections. A
    // denominator without s² (d = 0) has one root only; the factoring below
    // would divide by zero and fill the section with NaN, so it takes the
    // plain transform as well.
    if (g < 0.0 || h < 0.0 || d == 0.0f) {
        design(a, b, c, d, e, f);
        return;
    }
    const double sg = std::sqrt(g);
    const double sh = std::sqrt(h);
    // These are the roots with their sign turned, as they appear in (s + p). For d = 1, e = 5, f =
    // 6: h = 1, poleHigh = 3, poleLow = 2, and (s + 3)(s + 2) = s² + 5s + 6.
    const double poleHigh = (e + sh) / (2.0 * d);
    const double poleLow = (e - sh) / (2.0 * d);
    AnalogFirstOrder first;
    AnalogFirstOrder second;
    if (a != 0.0f) {
        // The first section carries the leading factors a and d, so the second has 1 in front of s
        // on both sides and the product keeps the overall gain.
        first = {a, a * ((b + sg) / (2.0 * a)), d, d * poleHigh};
        second = {1.0, (b - sg) / (2.0 * a), 1.0, poleLow};
    } else {
        // Without s² the numerator is already first order: it goes whole into the first section,
        // and the second is 1/(s + poleLow).
        first = {b, c, d, d * poleHigh};
        second = {0.0, 1.0, 1.0, poleLow};
    }
    setCoefficients(multiplyFirstOrder(matchedSection(first, sampleRate), matchedSection(second, sampleRate)));
}

// Gain 1 at DC and 1/damping at the corner, so a damping of 1.414 gives about 0.707 there. Without
// prewarping high corners land lower: 10 kHz at 44.1 kHz ends up near 8.7 kHz.
void Biquad::setLowPass(float freq, float damping)
{
    const double w2 = omegaSquared(freq);
    design(0.0, 0.0, w2, 1.0, damping * omega(freq), w2);
}

void Biquad::setHighPass(float freq, float damping)
{
    design(1.0, 0.0, 0.0, 1.0, damping * omega(freq), omegaSquared(freq));
}

// A numerator with s alone transforms to b1 = 0 and b2 = −b0, the form processBandPassInPlace
// relies on.
void Biquad::setBandPass(float freq, float damping)
{
    const double dw = damping * omega(freq);
    design(0.0, dw, 0.0, 1.0, dw, omegaSquared(freq));
}

// The numerator s² + ω² is zero at s = jω, while DC and high frequencies keep gain 1.
void Biquad::setNotch(float freq, float damping)
{
    const double w2 = omegaSquared(freq);
    design(1.0, 0.0, w2, 1.0, damping * omega(freq), w2);
}

void Biquad::setBandPassFromCorners(float lowFreq, float highFreq)
{
    const double wl = double(kTwoPiShort) * lowFreq;
    const double rate = sampleRate;
    // The tangent undoes the frequency compression of the bilinear transform. It grows without
    // bound towards half the sample rate, hence the clamp on highFreq.
    const double wh = std::tan(std::numbers::pi * clampToPrewarpRange(highFreq, sampleRate) / rate) * rate * 1.999941;
    design(0.0, wh, 0.0, 1.0, wl + wh, wl * wh);
}

// At s = jω the s² and ω² terms cancel, leaving the ratio of the middle terms as the gain. Both
// branches use a ≥ 1: for 6 dB a is about 1.995, placed in the numerator for a boost and in the
// denominator for a cut.
void Biquad::setPeak(float gainDb, float freq, float q)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    const double wq = omega(freq) / q;
    const double w2 = omegaSquared(freq);
    if (gainDb > 0.0f) {
        const double a = std::pow(10.0, gainDb / 20.0);
        design(1.0, a * wq, w2, 1.0, wq, w2);
    } else {
        const double a = std::pow(10.0, -gainDb / 20.0);
        design(1.0, wq, w2, 1.0, a * wq, w2);
    }
}

// A cut keeps its poles at Q = q, so it is narrower than setPeak's: at −6 dB this matches setPeak
// only when q is divided by 1.995 here.
void Biquad::setPeakSimple(float gainDb, float freq, float q)
{
    const double wq = omega(freq) / q;
    const double w2 = omegaSquared(freq);
    const double a = std::pow(10.0, gainDb / 20.0);
    design(1.0, a * wq, w2, 1.0, wq, w2);
}

void Biquad::setLowShelf(float gainDb, float freq, float q1, float q2)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    // Half the gain in dB: a is the square root of the shelf gain and aa the gain itself, so the
    // middle term scales by a and the end term by aa.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double aa = a * a;
    const double w = omega(freq);
    const double w2 = omegaSquared(freq);
    // The cut is the boost for the opposite gain turned upside down, with both sides multiplied by
    // aa to avoid divisions. At DC it gives aa·ω²/ω² = aa, at high frequencies aa/aa = 1.
    if (a > 1.0)
        design(1.0, a * w / q1, aa * w2, 1.0, w / q2, w2);
    else
        design(aa, aa * w / q2, aa * w2, aa, a * w / q1, w2);
}

void Biquad::setHighShelf(float gainDb, float freq, float q1, float q2)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    const double a = std::pow(10.0, gainDb / 40.0);
    const double aa = a * a;
    const double w = omega(freq);
    const double w2 = omegaSquared(freq);
    // Both branches give aa at high frequencies and 1 at DC, and a cut is the exact inverse of the
    // boost with the same q1 and q2.
    if (a > 1.0)
        design(aa, a * w / q1, w2, 1.0, w / q2, w2);
    else
        design(aa, aa * w / q2, aa * w2, 1.0, a * w / q1, aa * w2);
}

void Biquad::setTilt(float gainDb, float freq, float q1, float q2)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    const double a = std::pow(10.0, gainDb / 40.0);
    const double sw = std::sqrt(a) * omega(freq);
    const double w2 = omegaSquared(freq);
    const bool boost = gainDb > 0.0f;
    // Exchanging q1 and q2 with the sign makes a cut the inverse of the boost of equal size.
    const double r = boost ? sw / q1 : sw / q2;
    const double h = boost ? sw / q2 : sw / q1;
    design(a, r, w2, 1.0, h, a * w2);
}

void Biquad::setDualShelf(float freq1, float gain1, float freq2, float gain2)
{
    if (std::fabs(gain1 - 1.0f) < kUnityTolerance && std::fabs(gain2 - 1.0f) < kUnityTolerance) {
        setPassThrough();
        return;
    }
    const double w1 = omega(freq1);
    const double w2 = omega(freq2);
    double pole2, zero2;  // high shelf
    // The corner stays on the higher of pole and zero, and pole2/zero2 equals gain2 either way;
    // below, zero1/pole1 equals gain1. For gain1 = 2 and gain2 = 0.5, pole1 = w1, zero1 = 2·w1,
    // pole2 = 0.5·w2 and zero2 = w2, so k = 0.5.
    if (gain2 >= 1.0f) {
        pole2 = w2;
        zero2 = w2 / gain2;
    } else {
        pole2 = w2 * gain2;
        zero2 = w2;
    }
    double pole1, zero1;  // low shelf
    if (gain1 >= 1.0f) {
        pole1 = w1;
        zero1 = w1 * gain1;
    } else {
        pole1 = w1 / gain1;
        zero1 = w1;
    }
    // k sets the DC gain to gain1; the gain at high frequencies is then k,
    // which equals gain2.
    const double k = pole1 * pole2 * gain1 / (zero1 * zero2);
    design(k, k * (zero1 + zero2), k * zero1 * zero2, 1.0, pole1 + pole2, pole1 * pole2);
}

// Acts on the current coefficients, so repeated calls add up and the next design discards them.
// The poles do not move.
void Biquad::applyGainDb(float dB)
{
    const double g = std::pow(10.0, double(dB) / 20.0);
    b0 = static_cast<float>(b0 * g);
    b1 = static_cast<float>(b1 * g);
    b2 = static_cast<float>(b2 * g);
}

// Evaluates the rounded coefficients the block loops use, including any applyGainDb().
float Biquad::magnitudeAt(float freq) const
{
    return static_cast<float>(secondOrderMagnitude({b0, b1, b2, a1, a2}, freq, sampleRate));
}

void Biquad::processInPlace(float* block)
{
    runSecondOrder(*this, block, block);
}

void Biquad::process(float* out, const float* in)
{
    runSecondOrder(*this, out, in);
}

void Biquad::processToward(float* out, const float* in, const BiquadCoefficients& to)
{
    constexpr float kShare = 1.0f / float(kBlockSize);
    const float d0 = (to.b0 - b0) * kShare, d1 = (to.b1 - b1) * kShare, d2 = (to.b2 - b2) * kShare;
    const float e1 = (to.a1 - a1) * kShare, e2 = (to.a2 - a2) * kShare;
    const float c0 = b0, c1 = b1, c2 = b2, f1 = a1, f2 = a2;
    float xPrev1 = x1, xPrev2 = x2;
    float yPrev1 = y1, yPrev2 = y2;
    for (int i = 0; i < kBlockSize; ++i) {
        // The position is computed from i, not accumulated, so rounding does not build up over the
        // block. For b0 going from 1 to 2, d0 is 0.0625: the first sample uses 1.0625, the last 2.
        const float k = float(i + 1);
        const float x = in[i];
        const float y = (f1 + k * e1) * yPrev1
                        + (((c0 + k * d0) * x + (c1 + k * d1) * xPrev1) + ((c2 + k * d2) * xPrev2 + (f2 + k * e2) * yPrev2));
        out[i] = y;
        xPrev2 = xPrev1;
        xPrev1 = x;
        yPrev2 = yPrev1;
        yPrev1 = y;
    }
    x1 = xPrev1;
    x2 = xPrev2;
    y1 = yPrev1;
    y2 = yPrev2;
    // Stores the target itself, not the interpolated end value, which may differ by rounding.
    b0 = to.b0;
    b1 = to.b1;
    b2 = to.b2;
    a1 = to.a1;
    a2 = to.a2;
    if (!allFinite(xPrev1, xPrev2, yPrev1, yPrev2))
        reset();
}

// b1 and b2 are not read, which saves multiplications but gives a different filter for a section
// of any other shape.
void Biquad::processBandPassInPlace(float* block)
{
    float xPrev1 = x1, xPrev2 = x2;
    float yPrev1 = y1, yPrev2 = y2;
    for (int i = 0; i < kBlockSize; ++i) {
        const float x = block[i];
        const float y = a1 * yPrev1 + (b0 * (x - xPrev2) + a2 * yPrev2);
        block[i] = y;
        xPrev2 = xPrev1;
        xPrev1 = x;
        yPrev2 = yPrev1;
        yPrev1 = y;
    }
    x1 = xPrev1;
    x2 = xPrev2;
    y1 = yPrev1;
    y2 = yPrev2;
    if (!allFinite(xPrev1, xPrev2, yPrev1, yPrev2))
        reset();
}

}  // namespace dsp
