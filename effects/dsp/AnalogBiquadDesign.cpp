// The response-matched analog designs of Biquad (declared in Biquad.h).
#include <cmath>

#include "effects/dsp/AnalogFilterDesign.h"
#include "effects/dsp/Biquad.h"
#include "effects/dsp/DspConstants.h"

namespace dsp {

namespace {

// The analog terms both matched shelves are built from: amplitude a (the
// square root of the linear gain), its square, and the corner in rad/s and squared.
struct ShelfTerms
{
    double a, aa, w, w2;
};

ShelfTerms shelfTerms(float gainDb, float freq)
{
    // Dividing by 40 rather than 20 yields the square root of the linear gain, so aa is the whole
    // shelf gain. A gain of 12 dB gives a of about 2 and aa of about 4, and a cut gives a below 1.
    const double a = std::pow(10.0, gainDb / 40.0);
    return {a, a * a, double(kTwoPi) * freq, double(freq) * freq * double(kFourPiSquared)};
}

}  // namespace

// The arguments run from the highest power of s down, while the section's arrays ascend, hence the
// crossed assignments. The section lives on the stack and is only a workspace; its histories are
// never used.
void Biquad::designFromAnalog(float rate, float n2, float n1, float n0, float d2, float d1,
                              float d0)
{
    AnalogFilterSection section(2);
    section.analogNumerator[0] = n0;
    section.analogNumerator[1] = n1;
    section.analogNumerator[2] = n2;
    section.analogDenominator[0] = d0;
    section.analogDenominator[1] = d1;
    section.analogDenominator[2] = d2;
    // Always second order here; a prototype the matching cannot describe is
    // transformed as given.
    section.matchSecondOrder(rate);
    // When a0 cannot be divided by, the biquad keeps the coefficients it had before the call.
    if (!bilinearTransform(rate, section.analogDenominator, section.analogNumerator,
                           section.digitalDenominator, section.digitalNumerator, 2, true))
        return;
    const double* b = section.digitalNumerator;
    const double* a = section.digitalDenominator;
    // The feedback terms change sign here: the section's difference equation subtracts a[1] and
    // a[2], and this record takes them negated.
    const DigitalSecondOrder h{b[0], b[1], b[2], -a[1], -a[2]};
    // The transform checks a0 alone, so the other terms are tested here before any of them can
    // replace the running coefficients.
    if (!std::isfinite(h.b0) || !std::isfinite(h.b1) || !std::isfinite(h.b2)
        || !std::isfinite(h.a1) || !std::isfinite(h.a2))
        return;
    setCoefficients(h);
}

void Biquad::designMatchedPeak(float rate, float gainDb, float freq, float q)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    // The magnitude of the gain keeps a above 1 for cuts too; the branch below decides which
    // polynomial gets the wider s term. At the corner frequency the s² and constant terms cancel,
    // leaving the ratio of the s terms: a for a boost, 1/a for a cut. An equal boost and cut are
    // therefore exact inverses as analog prototypes.
    const double a = std::pow(10.0, std::fabs(gainDb) / 20.0);
    const double w = double(kTwoPi) * freq;
    const double w2 = double(freq) * freq * double(kFourPiSquared);
    const double wq = w / q;
    if (gainDb > 0.0f)
        designFromAnalog(rate, 1.0f, float(a * wq), float(w2), 1.0f, float(wq), float(w2));
    else
        designFromAnalog(rate, 1.0f, float(wq), float(w2), 1.0f, float(a * wq), float(w2));
}

void Biquad::designMatchedLowShelf(float rate, float gainDb, float freq, float q1, float q2)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    const auto [a, aa, w, w2] = shelfTerms(gainDb, freq);
    // The prototype's gain is aa at DC and 1 at high frequencies in both branches. The cut form is
    // the reciprocal of the boost with the opposite gain, scaled through by aa, which is why q1
    // moves to the denominator.
    if (a > 1.0)
        designFromAnalog(rate, 1.0f, float(a * w / q1), float(aa * w2), 1.0f, float(w / q2),
                         float(w2));
    else
        designFromAnalog(rate, float(aa), float(aa * w / q2), float(aa * w2), float(aa),
                         float(a * w / q1), float(w2));
}

void Biquad::designMatchedHighShelf(float rate, float gainDb, float freq, float q1, float q2)
{
    if (std::fabs(gainDb) < kFlatDb) {
        setPassThrough();
        return;
    }
    const auto [a, aa, w, w2] = shelfTerms(gainDb, freq);
    // Mirrors the low shelf: the gain is 1 at DC and aa at high frequencies. In the cut branch aa
    // * w2 stands in both polynomials, which keeps DC at 1.
    if (a > 1.0)
        designFromAnalog(rate, float(aa), float(a * w / q1), float(w2), 1.0f, float(w / q2),
                         float(w2));
    else
        designFromAnalog(rate, float(aa), float(aa * w / q2), float(aa * w2), 1.0f,
                         float(a * w / q1), float(aa * w2));
}

}  // namespace dsp
