#include "effects/engines/amp/GuitarAmpEngine.h"

#include <cmath>

namespace {

// What each Model sends: the amp-morph engine's ModelA and Mode1, or (for
// Models 6 and 7, ModelA −1) the multi-model amplifier's Amp Channel under
// Amp Model 9.
struct ModelSetting
{
    int32_t modelA;
    int32_t mode1;
    int32_t ampChannel;
};
constexpr ModelSetting kModelSettings[GuitarAmpEngine::kModelCount] = {
    {0, 1, -1}, {5, 0, -1}, {13, 1, -1}, {1, 1, -1}, {12, 0, -1}, {3, 0, -1}, {-1, 0, 0}, {-1, 0, 1}, {2, 1, -1},
};
constexpr int32_t kMultiModelAmp = 9;

}  // namespace

GuitarAmpEngine::GuitarAmpEngine()
{
    morph_.setParameterNormalized(AmpMorphEngine::kMorph, 0.0f, 0);
    morph_.setParameterNormalized(AmpMorphEngine::kFireball, 0.0f, 0);
    morph_.setParameterNormalized(AmpMorphEngine::kFireballOn, 0.0f, 0);
    // Model 0 with its settings, as a preset's Model 0 would leave it.
    applyModel(0);
}

int32_t GuitarAmpEngine::reset()
{
    morph_.reset();
    multi_.reset();
    return 0;
}

void GuitarAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    morph_.setSampleRate(sampleRate, inputChannels, outputChannels);
    multi_.setSampleRate(sampleRate, inputChannels, outputChannels);
}

const EngineParamSpec* GuitarAmpEngine::getParamInfo(EngineInfo& info)
{
    info.latency = multiModelPlays() ? AmpModelEngine::kLatencySamples : AmpMorphEngine::kLatencySamples;
    return describeEngine(info, kGuitarAmpParams, kGuitarAmpParamCount, 0);
}

int32_t GuitarAmpEngine::multiModelIndex(int32_t index) const
{
    for (const SharedRow& r : kSharedRows)
        if (r.composite == index)
            return r.multiModel;
    return -1;
}

// Every index converts through the composite's own rows, the table it reports
// and the factory converts presets with; the plain value then reaches the
// inner engines. (Rows 2–17 are the amp-morph engine's own; row 1 offers two
// slot-B models.)
void GuitarAmpEngine::applyParameter(int32_t index, float value, float)
{
    if (index == 0) {
        applyModel(int32_t(std::lround(value)));
        return;
    }
    const int32_t shared = multiModelIndex(index);
    if (shared >= 0)
        multi_.setParameter(shared, value, 0);
    morph_.setParameter(index, value, 0);
}

void GuitarAmpEngine::applyModel(int32_t model)
{
    model_ = model < 0 ? 0 : (model >= kModelCount ? kModelCount - 1 : model);
    const ModelSetting& s = kModelSettings[model_];
    if (s.modelA < 0) {
        multi_.setParameter(AmpModelEngine::kAmpModel, float(kMultiModelAmp), 0);
        multi_.setParameter(AmpModelEngine::kAmpChannel, float(s.ampChannel), 0);
        return;
    }
    morph_.setParameter(AmpMorphEngine::kModelA, float(s.modelA), 0);
    morph_.setParameter(AmpMorphEngine::kMode1, float(s.mode1), 0);
}

void GuitarAmpEngine::idle()
{
    morph_.idle();
    multi_.idle();
}

void GuitarAmpEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    if (multiModelPlays())
        multi_.process(out, in, 0);
    else
        morph_.process(out, in, 0);
}
