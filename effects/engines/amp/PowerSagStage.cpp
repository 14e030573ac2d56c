#include "effects/engines/amp/PowerSagStage.h"

#include <cmath>

#include "effects/dsp/FiniteState.h"

namespace amp {

PowerSagStage::PowerSagStage()
{
    setSampleRate(44100.0f);
}

void PowerSagStage::setSampleRate(float fs)
{
    sampleRate_ = fs;
    rise_ = float(1.0 - std::pow(10.0, -2.0 / (double(kRiseSeconds) * fs)));
    fall_ = float(std::pow(10.0, -double(kFallPerSecond) / fs));
    // Linear to ±0.7, quadratic knee up to ±2.1, ±1.4 beyond.
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.4f, -1.4f, 0.7f, -0.7f);
}

void PowerSagStage::process(float* block, float g)
{
    const float in = g * inputGain;
    float e = envelope_;
    for (int i = 0; i < 16; ++i) {
        // The gain of a sample follows the envelope the samples before it left.
        const float s = block[i] * in * std::exp(-12.0f * e * e * e);
        block[i] = s;
        const float d = std::fabs(s) - e;
        e = d >= 0.0f ? e + d * rise_ : e * fall_;
    }
    if (e < 1e-5f || !dsp::allFinite(e))
        e = 0.0f;
    envelope_ = e;
    for (int i = 0; i < 16; ++i)
        block[i] *= outputGain;
    clipper_.process(block, 16);
}

}  // namespace amp
