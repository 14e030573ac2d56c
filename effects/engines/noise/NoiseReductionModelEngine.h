// Both noise-reduction encoders behind one table: a model switch (0 the
// four-band encoder, 1 the compander), their shared dry, wet and compression
// controls, and an output level.
#pragma once

#include <cstdint>

#include "effects/engines/noise/BandSplitNoiseReductionEngine.h"
#include "effects/engines/noise/CompanderNoiseReductionEngine.h"
#include "effects/core/params/NoiseReductionParams.h"
#include "effects/engines/TableEngine.h"

class NoiseReductionModelEngine : public TableEngine<kNoiseReductionModelParams, kNoiseReductionModelParamCount>
{
public:
    enum Row : int32_t {
        kModel = 0,
        kDry = 1,
        kWet = 2,
        kVocalMod = 3,
        kCompression = 4,
        kLevel = 5,
    };

    NoiseReductionModelEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // Inactive: the compander's meter falls and the input is copied out.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The compander's meter in dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Stores the state and hands it to the compander only.
    void setActiveState(int32_t state) override;

    int32_t model() const { return model_; }
    BandSplitNoiseReductionEngine& bandSplit() { return bandSplit_; }
    CompanderNoiseReductionEngine& compander() { return compander_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    BandSplitNoiseReductionEngine bandSplit_;
    CompanderNoiseReductionEngine compander_;
    int32_t model_ = 0;
    float wet_ = 0.5f;          // normalized
    float compression_ = 0.5f;  // normalized
    float levelTarget_ = 1.0f, level_ = 1.0f;
    int32_t channels_ = 1;
};

EffectEngine* createNoiseReductionModelEngine();
