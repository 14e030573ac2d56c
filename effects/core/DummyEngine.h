// The pass-through engine of TA_DUMMY: the empty slot, and the stand-in for
// effect types whose engine is not part of this build.
#pragma once

#include "effects/core/EffectEngine.h"

class DummyEngine : public EffectEngine
{
public:
    int32_t reset() override;
    // Keeps only the input channel count.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // One row, "Dummy" (0 to 1, linear, empty unit); group 6, latency 0.
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Both setters change nothing and answer 0.
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    // Copies every input channel's block to the output unchanged.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    int32_t inputChannels = 1;
};
