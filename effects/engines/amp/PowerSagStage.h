// The power stage of the guitar amplifiers: a gain that sinks while the
// signal stays loud (the supply sagging under load), then a soft clipper.
#pragma once

#include "effects/dsp/SoftClipper.h"

namespace amp {

// One 16-sample block of one channel at a time, in place; an engine holds one
// per channel and writes the two gains itself.
class PowerSagStage
{
public:
    static constexpr float kRiseSeconds = 0.3f;          // to 99 % of a steady level
    static constexpr float kFallPerSecond = 28.571428f;  // 20·log10 units: to 1 % in 0.07 s

    PowerSagStage();

    // Recomputes both envelope coefficients; the envelope stays.
    void setSampleRate(float fs);
    void reset() { envelope_ = 0.0f; }
    // Scales by g·inputGain, sags, scales by outputGain and clips.
    void process(float* block, float g);

    float inputGain = 1.0f;
    float outputGain = 1.0f;

    float envelope() const { return envelope_; }
    float riseCoefficient() const { return rise_; }
    float fallFactor() const { return fall_; }
    float sampleRate() const { return sampleRate_; }

private:
    float sampleRate_ = 44100.0f;
    float envelope_ = 0.0f;
    float rise_ = 3.480248e-4f;
    float fall_ = 0.9985093f;
    dsp::SoftClipper clipper_;
};

}  // namespace amp
