/*
 * Turns a block of detector samples into a block of gains, in place. A hard-knee law gives each
 * sample a target, the gain state moves towards it at the attack or release rate, and the result
 * is scaled and low-passed. Gain state and filter memory carry over between blocks.
 */
#include "effects/engines/dynamics/DeEsserGainComputer.h"

#include <cmath>

#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/dsp/TransferCurve.h"

namespace {

// The gain low-pass corner, rad/s.
constexpr float kGainLowPassRadPerSecond = 200.0f;

}  // namespace

DeEsserGainComputer::DeEsserGainComputer()
{
    setSampleRate(44100.0f);
    reset();
}

void DeEsserGainComputer::setSampleRate(float rate)
{
    // Stored before the calls below, which derive both coefficients from it.
    sampleRate_ = rate;
    gainFilter_.sampleRate = rate;
    setAttack(attackTime_);
    updateRelease();
}

void DeEsserGainComputer::setAttack(float seconds)
{
    attackTime_ = seconds;
    gainFilter_.setFromAnalog(0.0f, kGainLowPassRadPerSecond, 1.0f, kGainLowPassRadPerSecond);
    attackCoef_ = dsp::followCoefficient(seconds, sampleRate_);
}

void DeEsserGainComputer::setRelease(float seconds)
{
    releaseTime_ = seconds;
    updateRelease();
}

void DeEsserGainComputer::updateRelease()
{
    releaseCoef_ = dsp::followCoefficient(releaseTime_, sampleRate_);
}

void DeEsserGainComputer::reset()
{
    gain_ = 1.0f;
    gainFilter_.reset();
}

void DeEsserGainComputer::process(float* block)
{
    alignas(16) float m[dsp::kBlockSize];
    scale.ramp(m);
    const float t = threshold;
    const float s = slope;
    float g = gain_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float c = std::fabs(block[n]);
        // A zero level takes the first branch for any threshold from 0 up, so it is not divided
        // by. With t 0.8 and s 0.2, a level of 1 gives (0.64 + 0.2)/1 = 0.84.
        const float d = c <= t ? 1.0f : ((1.0f - s) * t + s * c) / c;
        g += (d - g) * (d < g ? attackCoef_ : releaseCoef_);
        block[n] = g * m[n];
    }
    // A NaN or infinite gain would otherwise feed into the next block's recursion.
    gain_ = dsp::allFinite(g) ? g : 1.0f;
    gainFilter_.processInPlace(block);
    meter_ = block[0];
}

void DeEsserGainComputer::drawTransferCurve(float* points) const
{
    dsp::drawAveragedCurve5(points, [&](float level) {
        const float x = std::pow(10.0f, level / 20.0f);
        const float c = x <= threshold ? x : (1.0f - slope) * threshold + slope * x;
        return 20.0f * std::log10(c * scale.target);
    });
}
