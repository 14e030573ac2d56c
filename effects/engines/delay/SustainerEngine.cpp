/*
 * Configures a compressor core that does all the signal work: parameter rows become its gains,
 * slope and release, and process passes straight through to it. The release time is also kept
 * here, since its coefficient depends on the rate and has to be worked out again when that
 * changes.
 */
#include "effects/engines/delay/SustainerEngine.h"

#include <cmath>
#include <new>

namespace {

// The linear and the dB threshold describe the same level and must change together.
constexpr float kSustainerThreshold = 0.3548134f;  // −9 dB
constexpr float kSustainerThresholdDb = -9.0f;
constexpr float kSustainerE = 2.718f;              // the release law's base

// After seconds × rate steps the repeated factor has fallen to 1 / 2.718, about 0.37.
float sustainReleaseCoefficient(float seconds, float rate)
{
    return std::pow(kSustainerE, -1.0f / (seconds * rate));
}

}  // namespace

SustainerEngine::SustainerEngine() = default;

int32_t SustainerEngine::reset()
{
    core_.reset();
    return 0;
}

void SustainerEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    core_.setSampleRate(sampleRate, engineChannels(inputChannels));
    core_.threshold = kSustainerThreshold;
    core_.thresholdDb = kSustainerThresholdDb;
    // At 44.1 kHz, 441 multiplications by this factor, 10 ms of samples, make 0.1.
    core_.attackFactor = std::pow(10.0f, -100.0f / sampleRate);
    core_.gainSmoother.setLowPass(157.00002f);
    core_.setSidechainFrequency(200.0f);
    core_.setLinearMode(0);
    for (dsp::Biquad& f : core_.outputFilter) {
        f.sampleRate = sampleRate;
        f.setDualShelf(100.0f, 0.85f, 18000.0f, 0.85f);
    }
    if (releaseSeconds_ > 0.0f)
        core_.releaseCoefficient = sustainReleaseCoefficient(releaseSeconds_, sampleRate);
}

void SustainerEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kSustain:
        core_.inputGain.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kRelease:
        releaseSeconds_ = value;
        core_.releaseCoefficient = sustainReleaseCoefficient(value, core_.sampleRate);
        break;
    case kRatio:
        // Position 0 gives −1, the middle −3 and position 1 gives −5.
        core_.slope = -1.0f - 4.0f * position;
        break;
    case kLevel:
        core_.outputGain.setValue(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

void SustainerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                              int32_t sidechainChannels)
{
    core_.process(out, in, sidechainChannels);
}

// Returns null when the allocation fails; the caller owns the engine.
EffectEngine* createSustainerEngine()
{
    return new (std::nothrow) SustainerEngine();
}
