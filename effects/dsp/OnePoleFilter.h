// First-order IIR section: side-chain high-passes, tone shelves, tilts, DC
// blocking and smoothing of control signals.
#pragma once

#include "effects/dsp/FilterCoefficients.h"
#include "effects/dsp/FilterDesign.h"

namespace dsp {

// A plain value object that its owner embeds: the owner writes `sampleRate`
// (44100 Hz until the engine's rate is set), designs it whenever a control
// changes and runs it once per 16-sample block.
//
// y[n] = b0·x[n] + b1·x[n−1] + a1·y[n−1]  (feedback added)
//
// Designs take frequencies in Hz and gains as linear factors unless the name
// says dB; they run in double precision and store floats. Nothing here
// flushes denormals (see ScopedFlushToZero).
struct OnePoleFilter
{
    float sampleRate = 44100.0f;  // Hz
    float x1 = 0.0f;              // previous input sample
    float y1 = 0.0f;              // previous output sample
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;

    void reset() { x1 = y1 = 0.0f; }
    void setPassThrough();
    FirstOrderCoefficients coefficients() const { return {b0, b1, a1}; }
    // Another section's coefficients (a second channel takes the first's
    // design); the state and the sample rate stay.
    void copyCoefficientsFrom(const OnePoleFilter& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        a1 = other.a1;
    }
    // The coefficients and the sample rate they were designed at.
    void copyDesignFrom(const OnePoleFilter& other)
    {
        copyCoefficientsFrom(other);
        sampleRate = other.sampleRate;
    }

    // Bilinear transform (K = 2·sampleRate, no prewarping) of
    // H(s) = (a·s + b)/(c·s + d); c = 0 gives pass-through.
    void setFromAnalog(float a, float b, float c, float d);
    // ω/(s + ω) and s/(s + ω), ω = 2π·freq, no prewarping.
    void setLowPass(float freq);
    void setHighPass(float freq);
    // The matched design of (a·s + b)/(c·s + d): its gain at Nyquist follows
    // the analog prototype's (see matchedPrototype).
    void setFromAnalogMatched(float a, float b, float c, float d);
    // Matched ω/(s + ω) with ω = 6.283·freq.
    void setLowPassMatched(float freq);
    // Gain 1 at DC, `gain` at high frequencies.
    void setHighShelf(float freq, float gain);
    // `gain` at DC, 1 at high frequencies.
    void setLowShelf(float freq, float gain);
    // 1/√gain at DC, √gain at high frequencies, 1 at freq.
    void setTilt(float freq, float gain);
    // Multiplies b0 and b1 by 10^(dB/20).
    void applyGainDb(float dB);
    // |H| at freq in Hz.
    float magnitudeAt(float freq) const;

    // One sample, the terms added in the order of the formula above: for
    // sections run sample by sample or once per block (control smoothing).
    float processSample(float x)
    {
        const float y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
    // 16 samples in place / from `in` to `out`; both keep x1 and y1 at the
    // block's last input and output.
    void processInPlace(float* block);
    void process(float* out, const float* in);

    // Stores a design (rounded to float).
    void setCoefficients(const DigitalFirstOrder& h);
};

}  // namespace dsp
