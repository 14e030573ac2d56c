/*
 * Runs the effect's processReplacing on buffers owned here. attach() must succeed before process()
 * produces anything, because it builds the pointer lists that each block hands to the effect.
 * outputs_ and inputs_ hold bare pointers into buffers_ and silence_, so the lists are valid only
 * as long as those owners.
 */
#include "host/PlugSlot.h"

#include "foundation/Log.h"
#include "platform/vst2/AEffect.h"

#include <algorithm>
#include <new>

PlugSlot::~PlugSlot()
{
    LockGuard guard(slotLock_);
    outputs_.clear();
    inputs_.clear();
    buffers_.clear();
    silence_.reset();
    outputBufferCount_ = 0;
    effect_ = nullptr;
}

bool PlugSlot::attach(AEffect* effect)
{
    if (effect == nullptr)
        return false;
    effect_ = effect;
    channelMask_.store(0xFFFF, std::memory_order_relaxed);
    if (effect->numInputs > 0) {
        // processReplacing is handed input pointers: a plug-in with inputs
        // reads silence rather than a null list.
        silence_.reset(new (std::nothrow) float[kMaxFrames]());
        if (!silence_)
            return false;
        // Every input shares the one silent buffer: four inputs give four equal pointers and 2048
        // floats in all.
        inputs_.assign(size_t(effect->numInputs), silence_.get());
    }
    if (effect->numOutputs <= 0)
        return true;
    outputBufferCount_ = std::max<int32_t>(2, effect->numOutputs);
    for (int32_t i = 0; i < effect->numOutputs; ++i) {
        std::unique_ptr<float[]> buffer(new (std::nothrow) float[kMaxFrames]());
        if (!buffer) {
            logError("PlugSlot: no memory for output buffer %d\n", int(i));
            outputBufferCount_ = 0;
            outputs_.clear();
            buffers_.clear();
            return false;
        }
        outputs_.push_back(buffer.get());
        buffers_.push_back(std::move(buffer));
    }
    // With one output, outputs_ holds one pointer and the count is 2, so this runs once; with two
    // or more outputs it does not run.
    while (int32_t(outputs_.size()) < outputBufferCount_)
        outputs_.push_back(outputs_.front());
    return true;
}

intptr_t PlugSlot::dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    if (effect_ == nullptr || effect_->dispatcher == nullptr)
        return 0;
    return effect_->dispatcher(effect_, opcode, index, intptr_t(value), ptr, opt);
}

void PlugSlot::process(float** inputs, int32_t frames)
{
    // A zero count means there are no output buffers to fill, yet dispatch() still reaches the
    // effect in that case.
    if (effect_ == nullptr || outputBufferCount_ == 0 || frames <= 0)
        return;
    // Longer requests are cut, not split: of 3000 frames only the first 2048 are rendered.
    frames = std::min(frames, kMaxFrames);
    float** in = inputs != nullptr ? inputs : (inputs_.empty() ? nullptr : inputs_.data());
    if (effect_->processReplacing != nullptr) {
        effect_->processReplacing(effect_, in, outputs_.data(), frames);
        return;
    }
    // A record without processReplacing plays silence.
    for (auto& buffer : buffers_)
        std::fill(buffer.get(), buffer.get() + frames, 0.0f);
}
