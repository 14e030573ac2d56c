/*
 * Turns analog prototypes in s into digital coefficients and runs second-order sections on them.
 * For a second-order design, matchSecondOrder classifies the numerator and lets the correction set
 * of that kind rewrite the prototype, after which bilinearTransform fills the digital arrays that
 * processSample reads. matchFirstOrder does the equivalent rewriting for first-order prototypes
 * with closed formulas. Matching must come before the transform, because it changes only the
 * analog side. The coefficient arrays and histories are shared, public state of the design object.
 */
#include "effects/dsp/AnalogFilterDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/dsp/DspConstants.h"
#include "effects/dsp/ResponseCorrection.h"

namespace dsp {

namespace {

// Arrays hold kMaxAnalogOrder + 1 entries and the loops run up to the order inclusive, so this
// clamp keeps them in bounds.
int32_t clampAnalogOrder(int32_t order)
{
    return std::clamp(order, int32_t{0}, kMaxAnalogOrder);
}

bool isZero(double c)
{
    return c == 0.0 || std::isnan(c);
}

// The divisor that normalises the numerator of each kind (1 for
// Unsupported).
double gainDivisor(AnalogSectionKind kind, const double* n, const double* d)
{
    switch (kind) {
    // Dividing by N2 leaves an s² coefficient of 1, so the high-frequency gain becomes 1 when D2
    // is 1.
    case AnalogSectionKind::HighPass:
    case AnalogSectionKind::HighPassWithZero:
        return n[2];
    case AnalogSectionKind::BandPass:
        // Leaves √D0 as the s coefficient, the natural frequency itself.
        return n[1] / std::sqrt(d[0]);
    case AnalogSectionKind::Unsupported:
        return 1.0;
    default:  // LowPass, Notch, General, LowPassWithZero
        // After this division N0 equals D0, which makes the DC gain 1.
        return n[0] / d[0];
    }
}

// The first-order matching's constants, single-precision values as tuned.
constexpr double kWarpHighPass = double(0.075f);
constexpr double kWarpCorner = double(0.13f);
constexpr double kWarpCornerFloor = double(0.35f);
constexpr double kNumeratorFloor = double(1e-8f);

}  // namespace

AnalogFilterDesign::AnalogFilterDesign(int32_t orderN, int32_t stateLengthM)
    : order(clampAnalogOrder(orderN)),
      stateLength(stateLengthM < 0 ? clampAnalogOrder(orderN) : clampAnalogOrder(stateLengthM))
{
}

void AnalogFilterDesign::allocateCoefficients()
{
    clearCoefficients();
}

void AnalogFilterDesign::allocateState()
{
    clearState();
}

// Entries above the current order keep their values.
void AnalogFilterDesign::clearCoefficients()
{
    for (int32_t i = 0; i <= order; ++i)
        analogDenominator[i] = analogNumerator[i] = digitalDenominator[i] = digitalNumerator[i] = 0.0;
}

void AnalogFilterDesign::clearState()
{
    for (int32_t i = 0; i <= stateLength; ++i)
        inputHistory[i] = outputHistory[i] = 0.0;
}

// Entry 0 is copied along with the rest, though the second-order section keeps its past samples
// from index 1.
void AnalogFilterDesign::copyState(const AnalogFilterDesign& other)
{
    if (other.stateLength != stateLength)
        return;
    for (int32_t i = 0; i <= stateLength; ++i) {
        inputHistory[i] = other.inputHistory[i];
        outputHistory[i] = other.outputHistory[i];
    }
}

// Each input is read before its output is written, so in and out may be the same array.
void AnalogFilterDesign::processArray(const double* in, double* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = processSample(in[i]);
}

AnalogSectionKind AnalogFilterDesign::classify() const
{
    const bool s2 = !isZero(analogNumerator[2]);
    const bool s1 = !isZero(analogNumerator[1]);
    const bool s0 = !isZero(analogNumerator[0]);
    // The tests go from the most coefficients to the fewest, and each relies on the earlier ones
    // having failed. A numerator of s² + 9 fails the first two and is a Notch; tested after the
    // single-term cases it would pass for a HighPass.
    if (s2 && s1 && s0)
        return AnalogSectionKind::General;
    if (s2 && s1)
        return AnalogSectionKind::HighPassWithZero;
    if (s2 && s0)
        return AnalogSectionKind::Notch;
    if (s1 && s0)
        return AnalogSectionKind::LowPassWithZero;
    if (s2)
        return AnalogSectionKind::HighPass;
    if (s1)
        return AnalogSectionKind::BandPass;
    if (s0)
        return AnalogSectionKind::LowPass;
    return AnalogSectionKind::Unsupported;
}

AnalogSectionParams AnalogFilterDesign::analyse(double rate) const
{
    const AnalogSectionKind kind = classify();
    const double* d = analogDenominator;
    AnalogSectionParams p;
    p.gain = gainDivisor(kind, analogNumerator, d);
    // The numerator divided by the gain (on a copy: the prototype stays as it
    // was, to the last bit).
    const double n0 = analogNumerator[0] / p.gain;
    const double n1 = analogNumerator[1] / p.gain;
    const double n2 = analogNumerator[2] / p.gain;

    // The Nyquist frequency in rad/s: 2π · rate/2.
    const double wn = std::numbers::pi * rate;
    const double wn2 = wn * wn;
    // With s = jω, s² is −ω², so N0 and N2 combine into the real part and N1 alone forms the
    // imaginary part. These are squared magnitudes; the root is taken once, on the ratio.
    const double num = n1 * n1 * wn2 + (n0 - n2 * wn2) * (n0 - n2 * wn2);
    const double den = d[1] * d[1] * wn2 + (d[0] - d[2] * wn2) * (d[0] - d[2] * wn2);
    p.nyquistMagnitude = std::sqrt(num / den);
    // D0 is not checked here: a negative value gives NaN for both results, and 0 gives an infinite
    // or NaN damping.
    p.naturalFrequency = std::sqrt(d[0]);
    p.damping = d[1] / p.naturalFrequency;

    switch (kind) {
    case AnalogSectionKind::HighPass:
        p.zeroParameter = 1.0;
        break;
    case AnalogSectionKind::LowPass:
    case AnalogSectionKind::BandPass:
    case AnalogSectionKind::Unsupported:
        break;
    case AnalogSectionKind::Notch:
        // The normalised numerator is n2·s² + D0, with its zero at √D0/√n2. For D2 = 1 this is the
        // ratio of the natural frequency to the zero frequency: n2 = 4 gives 2, a notch at half
        // the natural frequency.
        p.zeroParameter = std::sqrt(n2);
        break;
    case AnalogSectionKind::LowPassWithZero:
    case AnalogSectionKind::HighPassWithZero:
        p.zeroParameter = n1 / p.naturalFrequency;
        break;
    case AnalogSectionKind::General:
        p.zeroParameter = std::sqrt(n2);
        // The 1/Q of the numerator's zeros, the counterpart of the damping of the poles.
        p.numeratorDamping = n1 / (std::sqrt(n2) * p.naturalFrequency);
        break;
    }
    return p;
}

bool AnalogFilterDesign::matchSecondOrder(double rate)
{
    const AnalogSectionKind kind = classify();
    if (kind == AnalogSectionKind::Unsupported)
        return false;
    const ResponseCorrectionSet* set = responseCorrectionSet(kind);
    return set != nullptr && set->apply(*this, rate);
}

double AnalogFilterSection::processSample(double x)
{
    const double* b = digitalNumerator;
    const double* a = digitalDenominator;
    double* xh = inputHistory;
    double* yh = outputHistory;
    // a[0] is not read, so the polynomials must already be normalised. Entries 1 and 2 are used
    // whatever the order, and entry 0 of the histories is left alone.
    const double y = b[0] * x + b[1] * xh[1] + b[2] * xh[2] - a[1] * yh[1] - a[2] * yh[2];
    // The older sample moves first; the other order would put the new sample in both places.
    xh[2] = xh[1];
    xh[1] = x;
    yh[2] = yh[1];
    yh[1] = y;
    return y;
}

// Substitutes s = K(1 − z^−1)/(1 + z^−1) and multiplies through by (1 + z^−1)^order, so each power
// of s contributes one polynomial in z^−1. For order 1 the denominator becomes a0 = D0 + K·D1 and
// a1 = D0 − K·D1.
bool bilinearTransform(double rate, const double* analogDenominator, const double* analogNumerator,
                       double* digitalDenominator, double* digitalNumerator, int32_t order,
                       bool normalise)
{
    if (order < 0 || order > kMaxAnalogOrder)
        return false;
    const double k = 2.0 * rate;
    // Sums build up in local arrays and are copied out at the end, so the digital arrays may be
    // the analog ones.
    double den[kMaxAnalogOrder + 1] = {};
    double num[kMaxAnalogOrder + 1] = {};
    double kPower = 1.0;
    for (int32_t power = 0; power <= order; ++power) {
        // (1 − z^−1)^power · (1 + z^−1)^(order − power), ascending in z^−1.
        double basis[kMaxAnalogOrder + 1] = {1.0};
        for (int32_t f = 0; f < order; ++f) {
            const double sign = f < power ? -1.0 : 1.0;
            // Multiplies the basis by one factor in place. Going downwards keeps basis[i - 1] at
            // its old value until it has been used. For order 2 and power 1, {1} becomes {1, −1}
            // and then {1, 0, −1}.
            for (int32_t i = f + 1; i >= 1; --i)
                basis[i] += sign * basis[i - 1];
        }
        for (int32_t i = 0; i <= order; ++i) {
            den[i] += analogDenominator[power] * kPower * basis[i];
            num[i] += analogNumerator[power] * kPower * basis[i];
        }
        kPower *= k;
    }
    for (int32_t i = 0; i <= order; ++i) {
        digitalDenominator[i] = den[i];
        digitalNumerator[i] = num[i];
    }
    if (!normalise)
        return true;
    if (den[0] == 0.0 || !std::isfinite(den[0]))
        return false;
    normalizeDigitalPolynomials(digitalDenominator, digitalNumerator, order);
    return true;
}

void normalizeDigitalPolynomials(double* digitalDenominator, double* digitalNumerator,
                                 int32_t order)
{
    // Copied first, because the loop's first pass turns entry 0 into 1.
    const double a0 = digitalDenominator[0];
    for (int32_t i = 0; i <= order; ++i) {
        digitalDenominator[i] /= a0;
        digitalNumerator[i] /= a0;
    }
}

bool matchFirstOrder(AnalogFilterDesign& design, double rate)
{
    double* n = design.analogNumerator;
    double* d = design.analogDenominator;
    if (d[1] == 0.0 || d[0] == 0.0)
        return false;
    // The matching works on the magnitude of N0, and the sign goes back on at the end.
    const double sign = n[0] < 0.0 ? -1.0 : 1.0;
    double n0 = std::fabs(n[0]);
    double n1 = n[1];
    // The larger of the high- and low-frequency gains becomes 1.
    const double e = std::max(n1 / d[1], n0 / d[0]);
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // gains.
    if (!(e > 0.0) || !std::isfinite(e))
        return false;
    n1 /= e;
    n0 /= e;
    const double wn = double(kPi) * rate;
    const double wn2 = wn * wn;
    // The bilinear transform maps infinite analog frequency to the Nyquist frequency, so this
    // level becomes the new N1/D1 in the branches that follow, apart from the extra factor for a
    // high-pass.
    const double nyquist = std::sqrt((wn2 * n1 * n1 + n0 * n0) / (wn2 * d[1] * d[1] + d[0] * d[0]));
    const double dc = n0 / d[0];
    // Keeps the division below finite for a pure low-pass: its zero lands far above the pole and
    // takes the second branch. The Nyquist level is already computed and unaffected.
    if (std::fabs(n1) < kNumeratorFloor)
        n1 = kNumeratorFloor;
    const double zero = n0 / n1;    // rad/s
    const double pole = d[0] / d[1];  // rad/s

    double newN1, newN0, newPole;
    if (zero < 1e-6) {
        // A zero at DC: a high-pass shape.
        const double k = std::max(1.0 - kWarpHighPass * pole / wn, 0.75) * nyquist;
        newN1 = k * e;
        newN0 = 0.0;
        newPole = k * pole;
    } else if (zero >= pole) {
        // The pole is lowered more the closer it lies to Nyquist: at half of wn, k is 0.935, and
        // from five times wn the floor of 0.35 holds. k also scales N0, so the DC level is
        // unchanged.
        const double k = std::max(1.0 - kWarpCorner * pole / wn, kWarpCornerFloor);
        newN1 = nyquist * e;
        newN0 = dc * pole * k * e;
        newPole = k * pole;
    } else {
        // The zero stays where it was and the pole moves to preserve DC: newN0/newPole reduces to
        // dc · e, the original N0/D0.
        newN1 = nyquist * e;
        newN0 = nyquist * zero * e;
        newPole = nyquist * zero / dc;
    }
    // Results stay in locals until this test passes, so a refusal leaves the prototype intact.
    if (!std::isfinite(newN1) || !std::isfinite(newN0) || !std::isfinite(newPole))
        return false;
    n[1] = newN1;
    n[0] = sign * newN0;
    d[1] = 1.0;
    d[0] = newPole;
    return true;
}

}  // namespace dsp
