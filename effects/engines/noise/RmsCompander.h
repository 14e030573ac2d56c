// One channel of the broadband 2:1 compander encoder: high-passed,
// pre-emphasised signal under a gain that a weighted log-power detector on the
// compander's own output sets (feedback).
#pragma once

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace noise {

class RmsCompander
{
public:
    // Log-power floor (natural log of power): caps the gain at e^2.5.
    static constexpr float kEnvelopeFloor = -5.0f;
    static constexpr float kEnvelopeCeiling = 100.0f;  // e^100: far above any real power
    static constexpr float kRestGain = 12.182494f;  // e^2.5

    RmsCompander() { setSampleRate(44100.0f); }

    // Redesigns every filter and the two time constants (15 ms, 150 ms).
    void setSampleRate(float rate);
    // Filter memories cleared, envelope at its floor, gain at rest.
    void reset();

    // 16 samples: y = 0.08·p · compress(4·d · preEmphasis(highPass(x))).
    // drive d, output gain p.
    void process(float* y, const float* x, float drive, float outputGain);

    float envelope() const { return envelope_; }
    float gain() const { return gain_; }

private:
    float rate_ = 44100.0f;
    dsp::Biquad highPass2_;      // 16 Hz, damping 1.2
    dsp::OnePoleFilter highPass1_;  // 16 Hz: third order with the above
    dsp::Biquad preEmphasis_;    // +12 dB treble shelf, 20 kHz low-pass
    dsp::Biquad detectorHighPass_;  // 16 Hz, damping 1.2
    dsp::Biquad weighting_;      // +18.6 dB treble shelf, 50 Hz high-pass
    float envelope_ = kEnvelopeFloor;  // ln(power)
    float gain_ = kRestGain;
    float attack_ = 0.0f;
    float release_ = 0.0f;
};

}  // namespace noise
