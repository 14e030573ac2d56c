// Butterworth shelving filters of any order as cascades of second-order
// stages: low shelf, high shelf and band shelf, designed from the analog
// low-shelf prototype by a frequency transform and the bilinear transform.
#pragma once

#include <cstdint>

#include "effects/dsp/FilterDesign.h"

namespace dsp {

// The designs run in double precision and hand out their stages in the
// sections' sign convention (feedback added, a0 = 1):
//
// y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2
//
// The prototype of order N has its zeros on a circle of radius g and its poles
// on a circle of radius 1/g, g = A^(1/(2N)), A = 10^(gainDb/20), at the
// Butterworth angles; its magnitude is |H(jΩ)|² = (A + Ω^(2N))/(1/A + Ω^(2N)):
// the gain A at Ω = 0, 1 far from it and √A (half the dB gain) at Ω = 1.
//
// angleFactor multiplies the angle π·(1/2 − 1/(2N)) of the first conjugate
// pole/zero pair, the pair nearest the imaginary axis: above 1 it moves the
// pair toward the axis and raises a resonance at the corner, below 1 it
// flattens the knee. Radii, the other pairs and the gains at DC and Nyquist
// stay as they are; 1 gives the plain Butterworth shelf.
//
// After the transform the whole cascade is scaled on its first stage so that
// its gain is exactly 1 where the shelf is flat (Nyquist for the low shelf,
// DC for the high shelf, the farther end for the band shelf).
class ButterworthShelf
{
public:
    static constexpr int32_t kMaxOrder = 16;
    static constexpr int32_t kMaxStages = kMaxOrder;  // a band shelf has one stage per order

    // Gain A below the cutoff, 1 above it; (order + 1)/2 stages (an odd order
    // ends in a first-order stage: b2 = a2 = 0). cutoff below rate/2 (Hz).
    static int32_t designLowShelf(DigitalSecondOrder* stages, int32_t order, double sampleRate,
                                  double cutoff, double gainDb, double angleFactor = 1.0);
    // Gain 1 below the cutoff, A above it.
    static int32_t designHighShelf(DigitalSecondOrder* stages, int32_t order, double sampleRate,
                                   double cutoff, double gainDb, double angleFactor = 1.0);
    // Gain A around the centre, 1 far from it; `order` stages. The band edges
    // centre ∓ width/2 are where the gain is half the dB gain; the gain is A
    // where the low-pass prototype is at DC, the frequency w0 with
    // cos(w0) = cos((wh + wl)/2)/cos((wh − wl)/2) (w = 2π·f/rate).
    static int32_t designBandShelf(DigitalSecondOrder* stages, int32_t order, double sampleRate,
                                   double centre, double width, double gainDb);

    // |H| of a cascade at freq in Hz.
    static double magnitude(const DigitalSecondOrder* stages, int32_t count, double freq,
                            double sampleRate);
};

}  // namespace dsp
