/*
 * Feeds both encoders the same controls but runs only the selected one, then applies its own
 * output level to the result. Because dry and wet reach both members at every change, switching
 * the model needs no parameters sent again. The wet and compression positions are kept here, since
 * the band-split wet share depends on both and is worked out anew when either moves.
 */
#include "effects/engines/noise/NoiseReductionModelEngine.h"

#include <cmath>
#include <new>

#include "effects/engines/BlockFollow.h"

namespace {

// The members' rows.
constexpr int32_t kBandDry = 0, kBandVocalMod = 1, kBandCompression = 2, kBandWet = 3;
constexpr int32_t kCompanderDry = 0, kCompanderWet = 1;


// The band-split wet share: the square law, scaled up with compression from
// 0.3 to 0.9 so that its louder side chain keeps its balance with the dry.
float bandSplitWet(float wet, float compression)
{
    // With wet and compression both at 0.5 this gives 0.25 · 0.6 = 0.15; full compression raises
    // it to 0.25 · 0.9 = 0.225.
    return wet * wet * (0.6f * compression + 0.3f);
}

}  // namespace

NoiseReductionModelEngine::NoiseReductionModelEngine()
{
    bandSplit_.setSampleRate(44100.0f, 1, 1);
    bandSplit_.reset();
    compander_.setSampleRate(44100.0f, 1, 1);
    compander_.reset();
}

int32_t NoiseReductionModelEngine::reset()
{
    bandSplit_.reset();
    compander_.reset();
    return 0;
}

void NoiseReductionModelEngine::setSampleRate(float sampleRate, int32_t inputChannels,
                                              int32_t outputChannels)
{
    bandSplit_.setSampleRate(sampleRate, inputChannels, outputChannels);
    compander_.setSampleRate(sampleRate, inputChannels, outputChannels);
    channels_ = engineChannels(inputChannels);
}

void NoiseReductionModelEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kModel: {
        const int32_t model = int32_t(value);
        // The member switched to has stood still, so its filters and envelopes still hold old
        // sound and are cleared. Setting the same model again must not reset it in the middle of a
        // signal. Any value other than 1 selects the band-split encoder.
        if (model != model_) {
            model_ = model;
            if (model_ == 1)
                compander_.reset();
            else
                bandSplit_.reset();
        }
        break;
    }
    case kDry:
        // Square law: the middle of the control, 0.5, sends 0.25 to both members.
        bandSplit_.setParameterNormalized(kBandDry, n * n, 0);
        compander_.setParameterNormalized(kCompanderDry, n * n, 0);
        break;
    case kWet:
        wet_ = n;
        bandSplit_.setParameterNormalized(kBandWet, bandSplitWet(n, compression_), 0);
        compander_.setParameterNormalized(kCompanderWet, n * n, 0);
        break;
    case kVocalMod:
        bandSplit_.setParameter(kBandVocalMod, value, 0);
        break;
    case kCompression:
        compression_ = n;
        bandSplit_.setParameterNormalized(kBandCompression, n, 0);
        // The stored wet position is needed here, as the wet share scales with the new
        // compression.
        bandSplit_.setParameterNormalized(kBandWet, bandSplitWet(wet_, n), 0);
        break;
    case kLevel:
        levelTarget_ = std::pow(10.0f, value / 20.0f);
        break;
    default:
        break;
    }
}

void NoiseReductionModelEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                        int32_t sidechainChannels)
{
    if (activeState == 0) {
        // This call only lets the meter fall, because setActiveState() has made the compander
        // inactive too; the copy below then supplies the output.
        compander_.process(out, in, sidechainChannels);
        for (int32_t c = 0; c < channels_; ++c)
            out[c] = in[c];
        return;
    }
    // One step per block: the level is constant within a block and stands still while inactive.
    followTarget(level_, levelTarget_, kFollowShare);
    if (model_ == 1)
        compander_.process(out, in, sidechainChannels);
    else
        bandSplit_.process(out, in, sidechainChannels);
    for (int32_t c = 0; c < channels_; ++c)
        for (int i = 0; i < dsp::kBlockSize; ++i)
            out[c][i] *= level_;
}

float NoiseReductionModelEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    return compander_.getMeterValue(kind, data, count);
}

void NoiseReductionModelEngine::setActiveState(int32_t state)
{
    activeState = state;
    // process() calls the compander even when inactive and relies on it knowing the state; the
    // band-split encoder is not called then.
    compander_.setActiveState(state);
}

EffectEngine* createNoiseReductionModelEngine()
{
    return new (std::nothrow) NoiseReductionModelEngine();
}
