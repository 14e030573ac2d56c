/*
 * Copies audio from input to output unchanged and holds the newest block of each active channel
 * for getDisplayData. The channel count set by setSampleRate bounds the loop in process, and the
 * parameter calls ignore their arguments and return 0.
 */
#include "effects/core/SamplePickerEngine.h"

#include <algorithm>
#include <cstring>

#include "effects/core/params/DummyParams.h"

int32_t SamplePickerEngine::reset()
{
    return 0;
}

void SamplePickerEngine::setSampleRate(float, int32_t inputs, int32_t)
{
    // The clamp keeps process within the two kept buffers, and a count of 0 or less still passes
    // one channel.
    channels = std::clamp(inputs, 1, kMaxChannels);
}

const EngineParamSpec* SamplePickerEngine::getParamInfo(EngineInfo& info)
{
    info.params = kDummyParams;
    info.paramCount = kDummyParamCount;
    info.group = 6;
    info.latency = 0;
    return kDummyParams;
}

float SamplePickerEngine::setParameterNormalized(int32_t, float, int32_t)
{
    return 0.0f;
}

float SamplePickerEngine::setParameter(int32_t, float, int32_t)
{
    return 0.0f;
}

void SamplePickerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    for (int32_t c = 0; c < channels; ++c) {
        kept[c].copyFrom(in[c]);
        out[c].copyFrom(in[c]);
    }
}

void SamplePickerEngine::getDisplayData(int32_t, int32_t kind, void* out)
{
    // Here kind is a channel index into kept, so it is checked against the array size and not
    // against the active channel count.
    if (out == nullptr || kind < 0 || kind >= kMaxChannels)
        return;
    std::memcpy(out, kept[kind].samples(), sizeof(float) * dsp::kBlockSize);
}

float SamplePickerEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    return kind == 0 ? static_cast<float>(channels) : 0.0f;
}
