// Analog transfer functions of third and fourth order regrouped by their
// roots into the sections that run on the audio path: a biquad and a
// first-order section, or two biquads.
#pragma once

#include <cstdint>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace dsp {

// H(s) = (numeratorA·numeratorB)/(denominatorA·denominatorB), a
// denominator of exactly four roots and a numerator of at most four: the
// roots, sorted by ascending real part, are taken two at a time from the
// front (a complex pair together, a real root with the next real one) into
// the two sections; each is designed by Biquad::designFromAnalog at the
// sample rate that biquad holds. The first section has gain 1, the second
// the overall gain (ratio of the factors' leading coefficients).
//
// False, with both biquads unchanged, for any other degree, for a real root
// left without a real partner, or when a root search fails. Allocates
// nothing.
bool designBiquadPairFromFactors(Biquad& biquadA, Biquad& biquadB,
                                 const AnalogPolynomial& numeratorA,
                                 const AnalogPolynomial& numeratorB,
                                 const AnalogPolynomial& denominatorA,
                                 const AnalogPolynomial& denominatorB);

// numerator/denominator of up to third order (ascending powers of s) as a
// biquad followed by a first-order section, whose cascade is the transfer
// function. A third-order denominator is split into a quadratic (its complex
// pair, else its last two real roots) for the biquad and a real pole for the
// first-order section; the numerator's roots follow the same rule, and with
// fewer than three of them the first-order section keeps unity gain at DC.
// With flag nonzero the biquad is designed with response matching
// (Biquad::designFromAnalog), else by the plain bilinear transform; the
// first-order section always by the matched first-order design. Each section
// uses its own sampleRate. A denominator of second order (or less) goes to
// the biquad (or the first-order section) whole, the other becoming a wire.
//
// False, with both sections unchanged, when the numerator's order exceeds
// the denominator's, for a zero denominator, or when the split would divide
// by a pole at s = 0. Allocates nothing.
bool splitAnalogDesign(Biquad& section, OnePoleFilter& firstOrder,
                       const AnalogPolynomial& numerator, const AnalogPolynomial& denominator,
                       int32_t flag);

// numeratorA·numeratorB/(denominatorA·denominatorB) with a denominator of
// exactly third order and a numerator of at most third order, as a biquad
// followed by a first-order section: splitAnalogDesign's rules applied to
// the roots taken factor by factor (numeratorA's, then numeratorB's; the
// same for the denominators), which can send another real pole to the
// first-order section than the product's roots would. prewarp selects
// splitAnalogDesign's flag. A denominator below third order goes whole as
// in splitAnalogDesign. False, with both sections unchanged, for a
// numerator above third order or a denominator above it (noted for
// logAnalogDesignRefusals), or where splitAnalogDesign refuses.
bool designCascadeFromFactors(Biquad& section, OnePoleFilter& firstOrder,
                              const AnalogPolynomial& numeratorA,
                              const AnalogPolynomial& numeratorB,
                              const AnalogPolynomial& denominatorA,
                              const AnalogPolynomial& denominatorB, bool prewarp);

// The one-factor form: splitAnalogDesign itself.
inline bool designCascade(Biquad& section, OnePoleFilter& firstOrder,
                          const AnalogPolynomial& numerator, const AnalogPolynomial& denominator,
                          bool prewarp)
{
    return splitAnalogDesign(section, firstOrder, numerator, denominator, prewarp ? 1 : 0);
}

// numeratorA·numeratorB/(denominatorA·denominatorB), a denominator of exactly
// fourth order, as two biquads by the plain bilinear transform, the roots
// taken in the order found (factor by factor, unsorted): each section takes
// from the front a complex pair, or a real root with the next real one; the
// last root of a third-order real numerator goes alone to the second
// section. The first section has gain 1, the second the overall gain. All
// four factors are made monic. False, with both sections unchanged, for a
// numerator of first order, above fourth order, or of third order with a
// complex pair, and for a denominator of another order (noted for
// logAnalogDesignRefusals); also when a root search fails.
bool designBiquadPairFromOrderedFactors(Biquad& first, Biquad& second,
                                        const AnalogPolynomial& numeratorA,
                                        const AnalogPolynomial& numeratorB,
                                        const AnalogPolynomial& denominatorA,
                                        const AnalogPolynomial& denominatorB);

// What a converter refused, one bit each in analogDesignRefusals().
enum class AnalogDesignRefusal : uint32_t {
    cascadeNumerator = 0,
    cascadeDenominator = 1,
    pairNumerator = 2,
    pairDenominator = 3,
};
// Refusals are noted lock-free where they happen (often the audio thread,
// between blocks); logAnalogDesignRefusals, called from a control thread
// (an engine's idle), writes one error log line per kind, once per process.
uint32_t analogDesignRefusals();
void logAnalogDesignRefusals();

// A cubic c0 + c1·x + c2·x² + c3·x³ in single precision.
struct CubicPolynomial
{
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;

    float valueAt(float x) const { return ((c3 * x + c2) * x + c1) * x + c0; }

    // A root between low and high by halving the interval until it is no
    // wider than 0.1: the middle of that last interval (a midpoint with no
    // sign change to either end is answered at once). 1000 when the ends
    // have the same sign (no root in the interval).
    float bisectRoot(float low, float high) const;

    // Divides by (x − root) in place: c2 ← c3, c1 ← c3·root + c2, c0 ← −c0/root
    // (answered; for root 0 the quotient's constant c1). c3 stays.
    float deflate(float root);
};

}  // namespace dsp
