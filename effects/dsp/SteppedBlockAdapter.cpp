/*
 * Cuts each host call into 16-sample blocks that the caller's engine processes between begin and
 * step. An aligned call stages blocks straight from the host buffers; otherwise startPiece appends
 * the input to the queues, pays out the surplus of the last block and stages blocks from the queue
 * front. Between pieces in queued mode, queued_ + pending_ stays 16, which is what keeps the delay
 * constant.
 */
#include "effects/dsp/SteppedBlockAdapter.h"

#include <algorithm>
#include <cstring>

#include "effects/dsp/AlignedAlloc.h"
#include "foundation/Log.h"

namespace dsp {

SteppedBlockAdapter::SteppedBlockAdapter(int32_t maxInputs)
    : maxInputs_(std::clamp(maxInputs, 1, kMaxInputs))
{
    const size_t bytes = sizeof(float) * size_t(kQueueLength) * size_t(maxInputs_);
    queueMemory_ = static_cast<float*>(alignedAlloc(bytes, 16));
    if (queueMemory_ == nullptr) {
        logError("SteppedBlockAdapter: no memory for %d queues\n", maxInputs_);
        return;
    }
    std::memset(queueMemory_, 0, bytes);
    for (int32_t c = 0; c < maxInputs_; ++c)
        queues_[c] = queueMemory_ + size_t(c) * kQueueLength;
}

SteppedBlockAdapter::~SteppedBlockAdapter()
{
    alignedFree(queueMemory_);
}

void SteppedBlockAdapter::setChannels(int32_t inputs, int32_t outputs)
{
    const int32_t previous = inputs_;
    inputs_ = std::clamp(inputs, 1, maxInputs_);
    outputs_ = std::clamp(outputs, 1, kMaxOutputs);
    // A channel that joins starts from silence in the queue.
    for (int32_t c = previous; c < inputs_ && queues_[c] != nullptr; ++c)
        std::fill(queues_[c], queues_[c] + queued_, 0.0f);
}

void SteppedBlockAdapter::reset()
{
    // Clearing 16 samples is enough: startPiece overwrites whatever lies beyond queued_ before a
    // block reads it.
    for (int32_t c = 0; c < maxInputs_ && queues_[c] != nullptr; ++c)
        std::fill(queues_[c], queues_[c] + kBlockSize, 0.0f);
    queued_ = kBlockSize;
    pending_ = 0;
    directAllowed_ = true;
    mode_ = Mode::Idle;
}

void SteppedBlockAdapter::stageFromHost(int32_t at)
{
    for (int32_t c = 0; c < inputs_; ++c)
        inputBlocks_[c].setFromBlock(hostIn_[c] + at);
}

void SteppedBlockAdapter::stageFromQueue(int32_t block)
{
    for (int32_t c = 0; c < inputs_; ++c)
        inputBlocks_[c].setFromBlock(queues_[c] + block * kBlockSize);
}

void SteppedBlockAdapter::deliver(int32_t from, int32_t to, int32_t n)
{
    for (int32_t c = 0; c < outputs_; ++c)
        std::memcpy(hostOut_[c] + to, outputBlocks_[c].samples() + from, sizeof(float) * size_t(n));
}

bool SteppedBlockAdapter::begin(const float* const* inputs, float* const* outputs, int32_t count)
{
    // Idle first, so that a step() after a false return does nothing.
    mode_ = Mode::Idle;
    if (count <= 0)
        return false;
    hostIn_ = inputs;
    hostOut_ = outputs;
    count_ = count;
    if (!ok()) {
        for (int32_t c = 0; c < outputs_; ++c)
            std::fill(outputs[c], outputs[c] + count, 0.0f);
        return false;
    }
    if (directAllowed_ && pending_ == 0 && count % kBlockSize == 0) {
        mode_ = Mode::Direct;
        at_ = 0;
        stageFromHost(0);
        return true;
    }
    directAllowed_ = false;
    mode_ = Mode::Queued;
    pieceStart_ = 0;
    pieceLength_ = 0;
    return startPiece();
}

bool SteppedBlockAdapter::startPiece()
{
    while (pieceStart_ < count_) {
        pieceLength_ = std::min(kMaxPiece, count_ - pieceStart_);
        // The whole piece of input is copied before any output of that piece is written, so in
        // queued mode a host may pass the same buffer for both.
        for (int32_t c = 0; c < inputs_; ++c)
            std::memcpy(queues_[c] + queued_, hostIn_[c] + pieceStart_,
                        sizeof(float) * size_t(pieceLength_));
        queued_ += pieceLength_;

        // First what is left of the last block run.
        const int32_t n = std::min(pending_, pieceLength_);
        // The surplus sits at the end of the output blocks and is still there from the previous
        // run, so the caller must leave those blocks alone between calls. With 6 pending, delivery
        // starts at sample 10.
        deliver(kBlockSize - pending_, pieceStart_, n);
        pending_ -= n;
        pieceDone_ = n;
        if (pieceDone_ < pieceLength_) {
            blockIndex_ = 0;
            stageFromQueue(0);
            return true;
        }
        pieceStart_ += pieceLength_;
    }
    mode_ = Mode::Idle;
    return false;
}

bool SteppedBlockAdapter::step()
{
    if (mode_ == Mode::Direct) {
        deliver(0, at_, kBlockSize);
        at_ += kBlockSize;
        if (at_ < count_) {
            stageFromHost(at_);
            return true;
        }
        mode_ = Mode::Idle;
        return false;
    }
    if (mode_ != Mode::Queued)
        return false;

    // Trace from a reset with two calls of 10: the first queues 26, runs one block, delivers 10
    // and leaves pending 6, queued 10. The second delivers those 6, runs one block for 4 more and
    // leaves pending 12, queued 4.
    const int32_t m = std::min(kBlockSize, pieceLength_ - pieceDone_);
    deliver(0, pieceStart_ + pieceDone_, m);
    pieceDone_ += m;
    ++blockIndex_;
    if (pieceDone_ < pieceLength_) {
        stageFromQueue(blockIndex_);
        return true;
    }
    // The piece is out: keep the block's surplus, drop the consumed input.
    pending_ = kBlockSize - m;
    const int32_t consumed = kBlockSize * blockIndex_;
    queued_ -= consumed;
    // The ranges can overlap, hence memmove; the unread input has to return to the front because
    // block 0 of the next piece is staged from there.
    for (int32_t c = 0; c < inputs_; ++c)
        std::memmove(queues_[c], queues_[c] + consumed, sizeof(float) * size_t(queued_));
    pieceStart_ += pieceLength_;
    return startPiece();
}

}  // namespace dsp
