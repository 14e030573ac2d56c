/*
 * Copies audio unchanged while keeping decibel settings converted to linear gains for a host to
 * read. Settings enter through setParameter and come back through getMeterValue; process never
 * uses them. setSampleRate has to run before process whenever the input count is not the default
 * of two.
 */
#include "effects/core/LevelEngines.h"

#include <cmath>

#include "effects/core/params/MixingParams.h"

namespace {

void copyThrough(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t channels)
{
    // Channels of out past this count are left unwritten.
    for (int32_t c = 0; c < channels; ++c)
        out[c].copyFrom(in[c]);
}

}  // namespace

int32_t OutputLevelEngine::reset()
{
    // Leaves level as it was, so a setting outlives a reset.
    return 0;
}

void OutputLevelEngine::setSampleRate(float, int32_t inputs, int32_t)
{
    inputChannels = inputs;
}

const EngineParamSpec* OutputLevelEngine::getParamInfo(EngineInfo& info)
{
    info.params = kOutputLevelParams;
    info.paramCount = kOutputLevelParamCount;
    info.group = 6;
    info.latency = 0;
    return kOutputLevelParams;
}

float OutputLevelEngine::setParameterNormalized(int32_t, float, int32_t)
{
    return 0.0f;
}

float OutputLevelEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float position = clampToRow(kOutputLevelParams, kOutputLevelParamCount, index, value);
    // A negative position is passed on as a refusal, and a convert-only call wants just the
    // position; both leave level unchanged.
    if (position < 0.0f || convertOnly != 0)
        return position;
    // Amplitude decibels: 6 dB gives 10 to the power 0.3, about 1.995, and 0 dB gives 1.
    level = std::pow(10.0f, value / 20.0f);
    return position;
}

void OutputLevelEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    copyThrough(out, in, inputChannels);
}

float OutputLevelEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    return kind == 0 ? level : 0.0f;
}

int32_t SendReturnEngine::reset()
{
    return 0;
}

void SendReturnEngine::setSampleRate(float, int32_t inputs, int32_t)
{
    inputChannels = inputs;
}

const EngineParamSpec* SendReturnEngine::getParamInfo(EngineInfo& info)
{
    info.params = kSendReturnParams;
    info.paramCount = kSendReturnParamCount;
    info.group = 6;
    info.latency = 0;
    return kSendReturnParams;
}

float SendReturnEngine::setParameterNormalized(int32_t, float, int32_t)
{
    return 0.0f;
}

float SendReturnEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float position = clampToRow(kSendReturnParams, kSendReturnParamCount, index, value);
    if (position < 0.0f || convertOnly != 0)
        return position;
    switch (index) {
    case 0:
        sendLevel = std::pow(10.0f, value / 20.0f);
        break;
    case 1:
        returnLevel = std::pow(10.0f, value / 20.0f);
        break;
    default:
        // Stores the position, not the 0 to 100 value, so getMeterValue kind 2 needs no
        // conversion. Any index but 0 and 1 that clampToRow accepts lands here.
        mix = position;
        break;
    }
    return position;
}

void SendReturnEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    copyThrough(out, in, inputChannels);
}

float SendReturnEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    switch (kind) {
    case 0:
        return sendLevel;
    case 1:
        return returnLevel;
    case 2:
        return mix;
    default:
        return 0.0f;
    }
}
