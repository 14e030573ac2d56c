// The guitar amplifier of effect 280: one Model selector of nine amplifiers
// over two inner engines that are always configured and kept current, the
// two-slot morphing amplifier (Models 0–5 and 8) and the multi-model
// amplifier (Models 6 and 7); only the playing one processes a block.
#pragma once

#include <cstdint>

#include "effects/engines/amp/AmpModelEngine.h"
#include "effects/engines/amp/AmpMorphEngine.h"
#include "effects/core/params/AmpModelParams.h"
#include "effects/engines/TableEngine.h"

class GuitarAmpEngine : public TableEngine<kGuitarAmpParams, kGuitarAmpParamCount>
{
public:
    static constexpr int32_t kEffectId = 280;
    static constexpr int32_t kModelCount = 9;

    // Composite rows that also reach the multi-model amplifier, and the
    // multi-model row each reaches.
    struct SharedRow
    {
        int32_t composite;
        int32_t multiModel;
    };
    static constexpr SharedRow kSharedRows[7] = {
        {3, AmpModelEngine::kDrive},   {4, AmpModelEngine::kBass},     {5, AmpModelEngine::kMid},
        {6, AmpModelEngine::kTreble},  {7, AmpModelEngine::kPresence}, {8, AmpModelEngine::kVolume},
        {11, AmpModelEngine::kLevel},
    };

    GuitarAmpEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // Its own rows (row 0 "Model", 0..8) and the playing engine's latency.
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void idle() override;
    // The inner engine never sees a side chain.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    int32_t model() const { return model_; }
    bool multiModelPlays() const { return model_ == 6 || model_ == 7; }
    const AmpMorphEngine& morphEngine() const { return morph_; }
    const AmpModelEngine& multiModelEngine() const { return multi_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void applyModel(int32_t model);
    int32_t multiModelIndex(int32_t index) const;

    AmpMorphEngine morph_;
    AmpModelEngine multi_;
    int32_t model_ = 0;
};
