#include "effects/engines/amp/AmpGateEngine.h"

#include <cmath>
#include <new>

AmpGateEngine::AmpGateEngine()
{
    gate_.setSampleRate(44100.0f);
    gate_.setAttack(0.001f);
    gate_.setHold(0.05f);  // 2205 samples at 44100 Hz
    gate_.setRelease(releaseSeconds_);
    gate_.reset();
}

int32_t AmpGateEngine::reset()
{
    gate_.reset();
    return 0;
}

void AmpGateEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    (void)outputChannels;
    // The count is stored as given (a caller's 1 stays 1), clamped only
    // where process reads it.
    channels_ = inputChannels;
    if (sampleRate > 0.0f)
        gate_.setSampleRate(sampleRate);
}

const EngineParamSpec* AmpGateEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kAmpGateParams, kAmpGateParamCount);
}

void AmpGateEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kGateThresh:
        gate_.floorThreshold = std::pow(10.0f, value / 20.0f);
        break;
    case kExpThresh:
        gate_.openThreshold = std::pow(10.0f, value / 20.0f);
        break;
    case kRatio:
        gate_.exponent = value;
        break;
    case kRelease:
        releaseSeconds_ = value;
        gate_.setRelease(value);
        break;
    default:
        break;
    }
}

const float* AmpGateEngine::gainCurve(const dsp::SignalBuffer* in)
{
    if (engineChannels(channels_) == 2) {
        for (int i = 0; i < dsp::kBlockSize; ++i)
            detector_[i] = (in[0][i] + in[1][i]) * 0.5f;
        gate_.process(curve_.samples(), detector_.samples());
    } else {
        gate_.process(curve_.samples(), in[0].samples());
    }
    return curve_.samples();
}

void AmpGateEngine::detect(const dsp::SignalBuffer* in)
{
    gainCurve(in);
}

void AmpGateEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    const float* curve = gainCurve(in);
    const int32_t channels = engineChannels(channels_);
    // A block that starts closed stays silent as a whole: no partial attack
    // from below the floor.
    const bool closed = curve[0] < kClosedGain;
    for (int32_t c = 0; c < channels; ++c) {
        float* o = out[c].samples();
        const float* x = in[c].samples();
        for (int i = 0; i < dsp::kBlockSize; ++i)
            o[i] = closed ? 0.0f : curve[i] * x[i];
    }
}

float AmpGateEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    (void)data;
    (void)count;
    if (kind != 0)
        return 0.0f;
    const float g = gate_.gain();
    return g >= kClosedGain ? 20.0f * std::log10(g) : kClosedDb;
}

EffectEngine* createAmpGateEngine()
{
    return new (std::nothrow) AmpGateEngine();
}
