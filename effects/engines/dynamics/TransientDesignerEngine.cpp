/*
 * Forwards each call to two transient shaper designs and lets the Mode row choose which one is
 * heard. Rate, resets and the other rows go to both, so the idle design is already set up when the
 * mode changes. Processing and metering go to the selected design alone.
 */
#include "effects/engines/dynamics/TransientDesignerEngine.h"

#include "effects/core/params/DynamicsParams.h"

namespace {

constexpr int32_t kModeRow = 2;

}  // namespace

EffectEngine& TransientDesignerEngine::selected()
{
    if (mode_ == 1)
        return log_;
    return ratio_;
}

int32_t TransientDesignerEngine::reset()
{
    ratio_.reset();
    log_.reset();
    return 0;
}

void TransientDesignerEngine::setSampleRate(float sampleRate, int32_t inputChannels,
                                            int32_t outputChannels)
{
    ratio_.setSampleRate(sampleRate, inputChannels, outputChannels);
    log_.setSampleRate(sampleRate, inputChannels, outputChannels);
}

const EngineParamSpec* TransientDesignerEngine::getParamInfo(EngineInfo& info)
{
    return describeEngine(info, kTransientDesignerParams, kTransientDesignerParamCount);
}

float TransientDesignerEngine::setParameterNormalized(int32_t index, float normalized,
                                                      int32_t convertOnly)
{
    // The Mode row is handled by this engine and is not passed on to the designs.
    if (index == kModeRow)
        return applyNormalized(kTransientDesignerParams, kTransientDesignerParamCount, index,
                               normalized, convertOnly);
    // Both designs get the same call, but the caller sees only the ratio design's answer.
    const float value = ratio_.setParameterNormalized(index, normalized, convertOnly);
    log_.setParameterNormalized(index, normalized, convertOnly);
    return value;
}

float TransientDesignerEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    if (index != kModeRow) {
        const float position = ratio_.setParameter(index, value, convertOnly);
        log_.setParameter(index, value, convertOnly);
        return position;
    }
    const float position =
        clampToRow(kTransientDesignerParams, kTransientDesignerParamCount, index, value);
    // A convert-only call gets the position and leaves the mode alone.
    if (convertOnly != 0)
        return position;
    // Exactly 0.5 still selects mode 0. The answer is the mode now in force, not the position: 0.7
    // returns 1.0.
    mode_ = value > 0.5f ? 1 : 0;
    return mode_ == 1 ? 1.0f : 0.0f;
}

void TransientDesignerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                      int32_t sidechainChannels)
{
    selected().process(out, in, sidechainChannels);
}

float TransientDesignerEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    // The meter follows the mode, so a switch also changes which design's reading appears.
    return selected().getMeterValue(kind, data, count);
}
