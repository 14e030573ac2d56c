#include "effects/engines/dynamics/ChannelCompressorEngine.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/TimeConstants.h"

namespace {

// The fixed core threshold: 10^(−9/20).
constexpr float kCoreThreshold = 0.3548134f;
constexpr float kCoreThresholdDb = -9.0f;


}  // namespace

ChannelCompressorEngine::ChannelCompressorEngine(bool inner) : inner_(inner)
{
    // Quadratic knee from ±0.3 to the limits ±4.
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 4.0f, -4.0f, 0.3f, -0.3f);
    core_.setLinearMode(0);
    core_.setSidechainFrequency(sidechainHz_);
    core_.outputFilter[0].setPassThrough();
    core_.outputFilter[1].setPassThrough();
    core_.threshold = kCoreThreshold;
    core_.thresholdDb = kCoreThresholdDb;
    core_.slope = -3.0f;
    core_.setSampleRate(44100.0f, 2);
    applyTimes();
    core_.reset();
}

void ChannelCompressorEngine::applyTimes()
{
    core_.setAttack(attackSeconds_);
    core_.releaseCoefficient = dsp::fallFactor(releaseSeconds_, core_.sampleRate);
    core_.setSidechainFrequency(sidechainHz_);
}

int32_t ChannelCompressorEngine::reset()
{
    core_.reset();
    return 0;
}

void ChannelCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels,
                                            int32_t outputChannels)
{
    const bool newRate = sampleRate != core_.sampleRate;
    core_.setSampleRate(sampleRate, engineChannels(inputChannels));
    channelCount_ = engineChannels(outputChannels);
    if (newRate)
        applyTimes();
}

void ChannelCompressorEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kThreshold:
        thresholdDb_ = value;
        recomputeGains();
        break;
    case kAttack:
        attackSeconds_ = value;
        core_.setAttack(value);
        break;
    case kRelease:
        releaseSeconds_ = value;
        core_.releaseCoefficient = dsp::fallFactor(value, core_.sampleRate);
        break;
    case kRatio:
        core_.slope = -1.0f - 4.0f * position;
        break;
    case kMakeup:
        makeupDb_ = value;
        recomputeGains();
        break;
    case kSidechain:
        sidechainHz_ = value;
        core_.setSidechainFrequency(value);
        break;
    case kMix:
        mix_.setValue(position);
        break;
    case kOutputLevel:
        output_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

void ChannelCompressorEngine::recomputeGains()
{
    core_.inputGain.setValue(std::pow(10.0f, -thresholdDb_ / 20.0f));
    core_.outputGain.setValue(std::pow(10.0f, (0.7f * thresholdDb_ + makeupDb_) / 20.0f));
}

void ChannelCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                      int32_t sidechainChannels)
{
    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dry[dsp::kBlockSize];
    dsp::rampMixGains(mix_, output_, wet, dry);

    core_.process(out, in, sidechainChannels);

    for (int32_t c = 0; c < channelCount_; ++c) {
        float* o = out[c].samples();
        clipper_.process(o, dsp::kBlockSize);
        if (!inner_)
            dsp::blockBlend(o, in[c].samples(), wet, dry);
    }
}

void ChannelCompressorEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out != nullptr)
        core_.drawTransferCurve(0, static_cast<float*>(out));
}

float ChannelCompressorEngine::getMeterValue(int32_t, const void*, int32_t)
{
    return core_.gainReductionDb();
}
