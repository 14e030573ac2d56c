// Two engines that pass audio through and hold level settings for whoever
// hosts them: an output level, and a send/return pair with a mix.
#pragma once

#include "effects/core/EffectEngine.h"

// One row, "Out Level" (−48 to 6 dB, off at the bottom); getMeterValue kind 0
// answers the linear level.
class OutputLevelEngine : public EffectEngine
{
public:
    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Changes nothing and answers 0: the host sets plain values.
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    float level = 1.0f;  // linear
    int32_t inputChannels = 2;
};

// Rows "Send Level", "Return Level" (−48 to 6 dB) and "Mix" (0 to 100);
// getMeterValue kind 0 the linear send level, 1 the return level, 2 the mix
// position.
class SendReturnEngine : public EffectEngine
{
public:
    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    float sendLevel = 1.0f;
    float returnLevel = 1.0f;
    float mix = 1.0f;  // normalized 0..1
    int32_t inputChannels = 2;
};
