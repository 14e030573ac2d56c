// The rack's block adapter: host blocks of any length onto 16-sample blocks,
// and the capture of the sample picker's signal.
#include <algorithm>
#include <cstring>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/BlockMath.h"
#include "effects/core/EffectEngine.h"
#include "effects/core/EffectRack.h"
#include "effects/dsp/ScopedFlushToZero.h"

void EffectRack::processHost(float* const* outs, const float* const* ins, int32_t count,
                             bool inputChainOnly, const float* const* sidechain,
                             int32_t sidechainChannels)
{
    if (count <= 0)
        return;
    dsp::ScopedFlushToZero flushToZero;
    applyDrained();
    if (sidechain == nullptr)
        sidechainChannels = 0;
    sidechainChannels = std::clamp(sidechainChannels, 0, 2);

    int32_t pickerChannelCount = -1;
    if (EffectEngine* picker = live_->picker)
        pickerChannelCount = static_cast<int32_t>(picker->getMeterValue(0, ins, count));
    pickerChannelCount_.store(pickerChannelCount, std::memory_order_relaxed);

    // The path is chosen for the whole host block: the first block that is
    // not a multiple of 16 samples long, or that finds samples pending,
    // moves every later block onto the FIFO path.
    if (pending != 0 || count % dsp::kBlockSize != 0)
        directMode.store(false, std::memory_order_relaxed);
    // The FIFO holds at most kFifoLength samples: longer host blocks run in
    // pieces (multiples of 16 samples), which gives the same output as one
    // piece.
    for (int32_t offset = 0; offset < count; offset += kMaxHostChunk) {
        const int32_t chunk = std::min(kMaxHostChunk, count - offset);
        processHostChunk(outs, ins, chunk, offset, inputChainOnly, sidechain, sidechainChannels,
                         pickerChannelCount);
    }
    // Only the audio thread counts: no locked add.
    blocksProcessed_.store(blocksProcessed_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void EffectRack::stageInputs(const float* const* sources, int32_t sourceCount, int32_t from,
                             int32_t inputCount)
{
    int32_t replaced = 0;
    for (int32_t c = 0; c < sourceCount; ++c) {
        dsp::SignalBuffer& block = staging[8 + c];
        block.setFromBlock(sources[c] + from);
        // Samples that are not numbers enter as silence.
        replaced += dsp::blockReplaceNonFinite(block.samples());
        // The rack's own inputs carry the noise floor, the side-chain does not.
        if (c < inputCount)
            dsp::blockAdd(block.samples(), dsp::antiDenormalNoiseBlock.samples());
    }
    if (replaced != 0)
        nonFiniteInputs_.fetch_add(uint64_t(replaced), std::memory_order_relaxed);
}

void EffectRack::runStaged(bool inputChainOnly, int32_t sidechainChannels)
{
    const dsp::SignalBuffer* in = staging + 8;
    if (!inputChainOnly) {
        runBlock(staging, in, sidechainChannels);
        return;
    }
    noteAudioChange();
    EffectChain& chain = live_->chains[kInputRow];
    // The chain runs at the output count: a mono input feeds both sides.
    spareBus[0].copyFrom(in[0]);
    spareBus[1].copyFrom(in[inputs > 1 ? 1 : 0]);
    chain.process(staging, spareBus, sidechainChannels, in + inputs);
    if (chain.outChannels < outputs)
        staging[1].copyFrom(staging[0]);
}

void EffectRack::capture(int32_t pickerChannelCount, int32_t offset, int32_t from, int32_t count)
{
    // Samples past the capture's length are not kept; readPickerCapture
    // answers zeros for them.
    const int32_t n = std::min(count, kCaptureLength - offset);
    if (pickerChannelCount < 1 || n <= 0)
        return;
    std::memcpy(captureL.get() + offset, pickerOut[0].samples() + from, sizeof(float) * n);
    if (pickerChannelCount > 1)
        std::memcpy(captureR.get() + offset, pickerOut[1].samples() + from, sizeof(float) * n);
}

void EffectRack::processHostChunk(float* const* outs, const float* const* ins, int32_t count,
                                  int32_t offset, bool inputChainOnly,
                                  const float* const* sidechain, int32_t sidechainChannels,
                                  int32_t pickerChannelCount)
{
    EffectEngine* picker = live_->picker;
    // The rack's inputs as the input mode picks them, then the side-chain.
    const float* sources[4];
    for (int32_t i = 0; i < inputs; ++i) {
        const int32_t channel = inputMode == 1 ? 0 : inputMode == 2 ? inputs - 1 : i;
        sources[i] = ins[channel] + offset;
    }
    for (int32_t j = 0; j < sidechainChannels; ++j)
        sources[inputs + j] = sidechain[j] + offset;
    const int32_t sourceCount = inputs + sidechainChannels;

    auto fetchPicker = [&]() {
        if (picker == nullptr)
            return;
        picker->getDisplayData(0, 0, pickerOut[0].samples());
        if (pickerChannelCount > 1)
            picker->getDisplayData(0, 1, pickerOut[1].samples());
    };

    if (directMode.load(std::memory_order_relaxed)) {
        int32_t at = 0;
        if (passesThrough(inputChainOnly, sidechainChannels))
            at = runPassThrough(outs, sources, count, offset);
        // What was not passed through plays block by block.
        for (; at < count; at += dsp::kBlockSize) {
            stageInputs(sources, sourceCount, at, inputs);
            runStaged(inputChainOnly, sidechainChannels);
            for (int32_t c = 0; c < outputs; ++c)
                std::memcpy(outs[c] + offset + at, staging[c].samples(), sizeof(float) * dsp::kBlockSize);
            fetchPicker();
            capture(pickerChannelCount, offset + at, 0, dsp::kBlockSize);
        }
        return;
    }

    // From the first block whose length is not a multiple of 16 on, every
    // block goes through the FIFO, 16 samples behind.
    for (int32_t c = 0; c < sourceCount; ++c)
        std::memcpy(fifo[c] + fifoFill, sources[c], sizeof(float) * count);
    fifoFill += count;

    // First what is left of the last processed block.
    const int32_t n = std::min(pending, count);
    const int32_t start = dsp::kBlockSize - pending;
    for (int32_t c = 0; c < outputs; ++c)
        std::memcpy(outs[c] + offset, staging[c].samples() + start, sizeof(float) * n);
    capture(pickerChannelCount, offset, start, n);
    const int32_t produced = n;

    int32_t consumed = 0;
    if (produced < count) {
        const int32_t blocks = (count - produced + dsp::kBlockSize - 1) / dsp::kBlockSize;
        const float* fifoSources[4] = {fifo[0], fifo[1], fifo[2], fifo[3]};
        for (int32_t j = 0; j < blocks; ++j) {
            const int32_t at = dsp::kBlockSize * j;
            stageInputs(fifoSources, sourceCount, at, inputs);
            runStaged(inputChainOnly, sidechainChannels);
            const int32_t m = std::min(dsp::kBlockSize, count - produced - at);
            for (int32_t c = 0; c < outputs; ++c)
                std::memcpy(outs[c] + offset + produced + at, staging[c].samples(), sizeof(float) * m);
            fetchPicker();
            capture(pickerChannelCount, offset + produced + at, 0, m);
        }
        consumed = dsp::kBlockSize * blocks;
        pending = produced + consumed - count;
    } else {
        pending -= n;
    }

    fifoFill -= consumed;
    if (consumed > 0) {
        for (int32_t c = 0; c < sourceCount; ++c)
            std::memmove(fifo[c], fifo[c] + consumed, sizeof(float) * fifoFill);
    }
}

int32_t EffectRack::pickerChannels()
{
    if (attached_)
        return pickerChannelCount_.load(std::memory_order_relaxed);
    EffectEngine* picker = live_->picker;
    if (picker == nullptr)
        return -1;
    return static_cast<int32_t>(picker->getMeterValue(0, nullptr, 0));
}

int32_t EffectRack::readPickerCapture(float* const* dst, int32_t count)
{
    const int32_t channels = pickerChannels();
    if (channels < 0 || dst == nullptr || count <= 0)
        return channels;
    const int32_t kept = std::min(count, kCaptureLength);
    std::memcpy(dst[0], captureL.get(), sizeof(float) * kept);
    std::fill(dst[0] + kept, dst[0] + count, 0.0f);
    if (channels > 1 && dst[1] != nullptr) {
        std::memcpy(dst[1], captureR.get(), sizeof(float) * kept);
        std::fill(dst[1] + kept, dst[1] + count, 0.0f);
    }
    return channels;
}
