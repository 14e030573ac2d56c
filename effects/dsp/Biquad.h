// Second-order IIR section behind every equaliser band, crossover, side-chain
// filter and tone control.
#pragma once

#include "effects/dsp/FilterCoefficients.h"
#include "effects/dsp/FilterDesign.h"

namespace dsp {

// A plain value object embedded in its owner, designed from an analog
// prototype H(s) = (a·s² + b·s + c)/(d·s² + e·s + f) by the bilinear
// transform (K = 2·sampleRate, no prewarping) and run on 16-sample blocks in
// direct form I:
//
// y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] + a1·y[n−1] + a2·y[n−2]  (feedback added)
//
// In the shapes ω = 2π·freq (2π = 6.2831855), ω² = 39.47842·freq², damping =
// 1/Q. Designs run in double precision and store floats; shelves, peaks and
// tilts within 0.01 dB of flat become an exact wire. Nothing here flushes
// denormals (see ScopedFlushToZero).
struct Biquad
{
    float x1 = 0.0f, x2 = 0.0f;  // the two previous inputs
    float y1 = 0.0f, y2 = 0.0f;  // the two previous outputs
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f;
    float sampleRate = 44100.0f;  // Hz; written by the owner before designing

    void reset() { x1 = x2 = y1 = y2 = 0.0f; }
    void setPassThrough();
    BiquadCoefficients coefficients() const { return {b0, b1, b2, a1, a2}; }
    // Stores a design (rounded to float).
    void setCoefficients(const DigitalSecondOrder& h);
    // Another section's coefficients (a second channel takes the first's
    // design); the state and the sample rate stay.
    void copyCoefficientsFrom(const Biquad& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }
    // The coefficients and the sample rate they were designed at.
    void copyDesignFrom(const Biquad& other)
    {
        copyCoefficientsFrom(other);
        sampleRate = other.sampleRate;
    }

    // General designs.
    void setFromAnalog(float a, float b, float c, float d, float e, float f);
    // (a·s + b)/(c·s + d) as a first-order section (b2 = a2 = 0); c = 0 gives
    // a wire.
    void setFirstOrderFromAnalog(float a, float b, float c, float d);
    // (a·s + b)/(c·s + d) · (e·s + f)/(g·s + h), each by the plain bilinear
    // transform; a factor whose denominator s-coefficient is 0 counts as 1.
    void setFromFirstOrderAnalogPair(float a, float b, float c, float d, float e, float f, float g,
                                     float h);
    // The same product, each factor by the matched first-order design.
    void setFromFirstOrderPair(float a, float b, float c, float d, float e, float f, float g, float h);
    // H(s) factored into two real first-order sections, each matched; falls
    // back to setFromAnalog when either quadratic has complex roots.
    void setFromAnalogFactored(float a, float b, float c, float d, float e, float f);

    // Shapes.
    void setLowPass(float freq, float damping);
    void setHighPass(float freq, float damping);
    void setBandPass(float freq, float damping);  // gain 1 at freq
    void setNotch(float freq, float damping);
    // ωh·s/((s + ωl)(s + ωh)) with ωl = 6.283·lowFreq and the upper corner
    // prewarped.
    void setBandPassFromCorners(float lowFreq, float highFreq);
    // Boost and cut mirror each other (a +6 dB and a −6 dB section in series
    // are flat).
    void setPeak(float gainDb, float freq, float q);
    // The boost formula for either sign: a cut is not the boost's mirror, and
    // there is no flat threshold.
    void setPeakSimple(float gainDb, float freq, float q);
    // Gain 10^(gainDb/20) at DC, 1 at high frequencies; q1 shapes the
    // numerator of a boost, q2 its denominator (swapped roles for a cut).
    void setLowShelf(float gainDb, float freq, float q1, float q2);
    // Gain 1 at DC, 10^(gainDb/20) at high frequencies.
    void setHighShelf(float gainDb, float freq, float q1, float q2);
    // A = 10^(gainDb/40): gain 1/A at DC, A at high frequencies, 1 at freq
    // (for q1 = q2).
    void setTilt(float gainDb, float freq, float q1, float q2);
    // A low shelf at freq1 with DC gain gain1 times a high shelf at freq2 with
    // high-frequency gain gain2 (linear gains).
    void setDualShelf(float freq1, float gain1, float freq2, float gain2);
    // Analog designs with response matching (AnalogBiquadDesign.cpp): the
    // prototype (n2·s² + n1·s + n0)/(d2·s² + d1·s + d0), s in rad/s, is
    // rewritten so that the digital section follows the analog response up
    // to the Nyquist frequency of `rate` Hz (which the section's own
    // sampleRate does not replace), then bilinear-transformed. A prototype
    // the matching cannot describe is transformed as it is; one without a
    // usable digital form (a0 = 0, non-finite results) leaves the section
    // unchanged. Allocates nothing.
    void designFromAnalog(float rate, float n2, float n1, float n0, float d2, float d1, float d0);
    // Matched peak: the level at freq is exactly ±gainDb; boost and cut are
    // inverse prototypes. Within 0.01 dB of flat: an exact wire.
    void designMatchedPeak(float rate, float gainDb, float freq, float q);
    // Matched shelves of total gain 10^(gainDb/20); q1 is the Q of the pair
    // that carries the level, q2 that of the fixed pair. The cut is the exact
    // inverse of the boost for the opposite gain.
    void designMatchedLowShelf(float rate, float gainDb, float freq, float q1, float q2);
    void designMatchedHighShelf(float rate, float gainDb, float freq, float q1, float q2);

    // Multiplies b0, b1 and b2 by 10^(dB/20).
    void applyGainDb(float dB);
    // |H| at freq in Hz.
    float magnitudeAt(float freq) const;

    // One sample in direct form I, the terms added in the order of the
    // formula above: for sections run sample by sample or once per block.
    float processSample(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    // 16 samples; all three leave x1, x2, y1, y2 at the block's last two
    // inputs and outputs.
    void processInPlace(float* block);
    void process(float* out, const float* in);
    // For a band-pass section (b1 = 0, b2 = −b0): y = b0·(x[n] − x[n−2]) +
    // a1·y[n−1] + a2·y[n−2].
    void processBandPassInPlace(float* block);
    // 16 samples while the coefficients move to `to`: sample i takes them
    // (i + 1)/16 of the way, so that a redesign sweeps the response within
    // the block instead of stepping at its start; the section then holds
    // `to`. Every intermediate section is stable when both ends are (the
    // stable (a1, a2) form a triangle, and the path is a straight line in
    // it).
    void processToward(float* out, const float* in, const BiquadCoefficients& to);

private:
    void design(double a, double b, double c, double d, double e, double f);
};

}  // namespace dsp
