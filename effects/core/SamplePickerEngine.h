// TA_SAMPLE_PICKER: passes audio through and keeps each channel's last block
// for the rack to capture.
#pragma once

#include "effects/core/EffectEngine.h"

class SamplePickerEngine : public EffectEngine
{
public:
    static constexpr int32_t kMaxChannels = 2;

    int32_t reset() override;
    // Keeps the input channel count (1 or 2).
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // The one "Dummy" row; group 6, latency 0.
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    // Copies each input block to the output and keeps it.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Copies the 16 samples last kept for channel `kind` (0 or 1) to `out`
    // (16 floats); other channels write nothing.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // Kind 0: the channel count; other kinds 0.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    int32_t channels = 1;
    dsp::SignalBuffer kept[kMaxChannels];
};
