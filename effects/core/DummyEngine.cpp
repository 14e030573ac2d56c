/*
 * Passes audio through unchanged and ignores parameter changes; setSampleRate stores the input
 * channel count, which tells process how many blocks to copy.
 */
#include "effects/core/DummyEngine.h"

#include "effects/core/params/DummyParams.h"

int32_t DummyEngine::reset()
{
    return 0;
}

void DummyEngine::setSampleRate(float, int32_t inputs, int32_t)
{
    inputChannels = inputs;
}

const EngineParamSpec* DummyEngine::getParamInfo(EngineInfo& info)
{
    info.params = kDummyParams;
    info.paramCount = kDummyParamCount;
    info.group = 6;
    info.latency = 0;
    return kDummyParams;
}

float DummyEngine::setParameterNormalized(int32_t, float, int32_t)
{
    return 0.0f;
}

float DummyEngine::setParameter(int32_t, float, int32_t)
{
    return 0.0f;
}

void DummyEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // Output channels beyond the input count are left as they were.
    for (int32_t c = 0; c < inputChannels; ++c)
        out[c].copyFrom(in[c]);
}
