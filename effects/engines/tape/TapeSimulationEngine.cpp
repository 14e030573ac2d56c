#include "effects/engines/tape/TapeSimulationEngine.h"

#include <cmath>

#include "effects/engines/BlockFollow.h"
#include "effects/dsp/SignalBuffer.h"

TapeSimulationEngine::TapeSimulationEngine()
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.0f, -1.0f, 0.3333f, -0.3333f);
    hissLfo_.configure(dsp::Lfo::kSine, 0.5f, 0.5f);
    wowLfo_.configure(dsp::Lfo::kSine, 0.5f, 0.5f);
    hissLfo_.setSampleRate(sampleRate_);
    wowLfo_.setSampleRate(sampleRate_);
    designPreEmphasis();
    designDeEmphasis(0.0f);
}

void TapeSimulationEngine::designPreEmphasis()
{
    preEmphasis_[0].setHighShelf(kEmphasisHz, bias_);
    preEmphasis_[1].copyCoefficientsFrom(preEmphasis_[0]);
}

void TapeSimulationEngine::designDeEmphasis(float wow)
{
    deEmphasisHz_ = speed_ * kEmphasisHz + wow * wowDepthHz_;
    deEmphasis_[0].setHighShelf(deEmphasisHz_, speed_ * inverseBias_);
    deEmphasis_[1].copyCoefficientsFrom(deEmphasis_[0]);
}

int32_t TapeSimulationEngine::reset()
{
    for (int c = 0; c < 2; ++c) {
        preEmphasis_[c].reset();
        deEmphasis_[c].reset();
        hissFilter_[c].reset();
    }
    wowLfo_.phase = 0;
    return 0;
}

void TapeSimulationEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    sampleRate_ = sampleRate;
    for (int c = 0; c < 2; ++c) {
        preEmphasis_[c].sampleRate = sampleRate;
        deEmphasis_[c].sampleRate = sampleRate;
        hissFilter_[c].sampleRate = sampleRate;
    }
    hissLfo_.setSampleRate(sampleRate);
    wowLfo_.setSampleRate(sampleRate);
    designPreEmphasis();
    designDeEmphasis(0.0f);
}

void TapeSimulationEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kDrive:
        driveTarget_ = std::pow(10.0f, value / 20.0f);
        break;
    case kBias:
        bias_ = std::pow(10.0f, n);
        inverseBias_ = 1.0f / bias_;
        designPreEmphasis();
        break;
    case kSpeed:
        speed_ = (n + 1.0f) * 0.5f;
        break;
    case kNoise:
        // The off value (−1000 dB) gives exactly 0 in float.
        hissTarget_ = std::pow(10.0f, value / 20.0f);
        break;
    case kWow:
        wowDepthHz_ = 1000.0f * n * n * n;
        wowLfo_.setRate(5.0f * n + 7.0f);
        break;
    case kLevel:
        levelTarget_ = std::pow(10.0f, value / 20.0f);
        break;
    default:
        break;
    }
}

void TapeSimulationEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    designDeEmphasis(wowLfo_.tick());

    // A high-pass wandering between 1500 and 4500 rad/s, a low-pass at 16000.
    const float h = hissLfo_.tick();
    hissFilter_[0].setFromFirstOrderPair(1.0f, 0.0f, 1.0f, 3000.0f + 1500.0f * h, 0.0f, 16000.0f, 1.0f,
                                         16000.0f);
    hissFilter_[1].b0 = hissFilter_[0].b0;
    hissFilter_[1].b1 = hissFilter_[0].b1;
    hissFilter_[1].b2 = hissFilter_[0].b2;
    hissFilter_[1].a1 = hissFilter_[0].a1;
    hissFilter_[1].a2 = hissFilter_[0].a2;

    // Level and drive scale the audio: they glide sample by sample, so that
    // a turned control adds no block-rate staircase.
    alignas(16) float level[dsp::kBlockSize], drive[dsp::kBlockSize];
    followTargetRamp(level_, levelTarget_, level);
    followTarget(hiss_, hissTarget_, kFollowShare);
    followTargetRamp(drive_, driveTarget_, drive);

    const float slow = 1.5f - speed_;
    hissAmount_ = slow * slow * hiss_;

    for (int32_t c = 0; c < channels_; ++c) {
        dsp::SignalBuffer noise;
        noise.fill(2);
        hissFilter_[c].processInPlace(noise.samples());
        float* y = out[c].samples();
        const float* x = in[c].samples();
        for (int i = 0; i < dsp::kBlockSize; ++i)
            y[i] = noise[i] * hissAmount_ + x[i] * drive[i];
        preEmphasis_[c].processInPlace(y);
        clipper_.process(y, dsp::kBlockSize);
        deEmphasis_[c].processInPlace(y);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            y[i] *= level[i];
    }
}
