#include "effects/engines/adapters/EngineBlockAdapter.h"

#include <algorithm>
#include <cstring>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/BlockMath.h"

EngineBlockAdapter::EngineBlockAdapter(EffectEngine* engine) : engine_(engine)
{
    updateChannels();
}

void EngineBlockAdapter::updateChannels()
{
    blocks_.setChannels(inputChannels_ + sideChainChannels_, outputChannels_);
}

void EngineBlockAdapter::setSampleRate(float rate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = std::clamp(inputChannels, 1, 2);
    outputChannels_ = std::clamp(outputChannels, 1, 2);
    updateChannels();
    engine_->setSampleRate(rate, inputChannels, outputChannels);
}

void EngineBlockAdapter::setSideChainChannels(int32_t count)
{
    sideChainChannels_ = std::clamp(count, 0, 2);
    updateChannels();
}

void EngineBlockAdapter::process(float* const* outputs, const float* const* inputs, int32_t count)
{
    if (!blocks_.begin(inputs, outputs, count))
        return;
    do {
        dsp::SignalBuffer* in = blocks_.inputBlocks();
        for (int32_t c = 0; c < inputChannels_; ++c)
            dsp::blockAdd(in[c].samples(), dsp::antiDenormalNoiseBlock.samples());
        engine_->process(blocks_.outputBlocks(), in, sideChainChannels_);
    } while (blocks_.step());
}

void EngineBlockAdapter::processBlock(float* const* outputs, const float* const* inputs)
{
    const int32_t channels = inputChannels_ + sideChainChannels_;
    for (int32_t c = 0; c < channels; ++c)
        directIn_[c].setFromBlock(inputs[c]);
    if (inputChannels_ == 1 && outputChannels_ == 2 && sideChainChannels_ == 0)
        directIn_[1].copyFrom(directIn_[0]);
    engine_->process(directOut_, directIn_, sideChainChannels_);
    for (int32_t c = 0; c < outputChannels_; ++c)
        std::memcpy(outputs[c], directOut_[c].samples(), sizeof(float) * dsp::kBlockSize);
}

int32_t EngineBlockAdapter::latency(int32_t hostBlockSize)
{
    EngineInfo info;
    engine_->getParamInfo(info);
    const bool straight = blocks_.directAllowed() && hostBlockSize % dsp::kBlockSize == 0;
    return info.latency + (straight ? 0 : dsp::kBlockSize);
}

void EngineBlockAdapter::reset()
{
    engine_->reset();
    blocks_.allowDirect();
}

void EngineBlockAdapter::rebuild()
{
    blocks_.reset();
    for (dsp::SignalBuffer& b : directIn_)
        b.clear();
    for (dsp::SignalBuffer& b : directOut_)
        b.clear();
}
