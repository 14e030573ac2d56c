// Host buffers of any length onto 16-sample blocks for a caller that runs
// its engine itself between steps: the bookkeeping under every block
// adapter of the effects (BlockAdapter and EngineBlockAdapter run an engine
// through it).
#pragma once

#include <cstdint>

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

// Use:
//
//   if (adapter.begin(inputs, outputs, count))
//       do {
//           engine.process(adapter.outputBlocks(), adapter.inputBlocks(), ...);
//       } while (adapter.step());
//
// While every host buffer is a multiple of 16 samples long the blocks are
// the host's own samples, with no delay. The first buffer of any other length
// switches to a queue that lags the input by 16 samples, and the adapter stays
// on it (until reset): leaving it would drop the 16 queued samples. Surplus
// output of the last block is kept and delivered first in the next call.
// Buffers longer than the queue are taken in pieces, with the same result.
// Nothing allocates after construction; one thread uses an adapter at a time.
class SteppedBlockAdapter
{
public:
    static constexpr int32_t kQueueLength = 24576;  // samples per input queue
    // The longest piece of a host buffer queued at once: the queue holds up
    // to 16 samples between calls.
    static constexpr int32_t kMaxPiece = kQueueLength - kBlockSize;
    static constexpr int32_t kMaxInputs = 4;   // queued input channels (main, then side-chain)
    static constexpr int32_t kMaxOutputs = 8;

    // Queues for `maxInputs` channels (1..kMaxInputs); one input and one
    // output channel until setChannels. ok() is false when the memory for the
    // queues was refused (logged); begin() then writes silence.
    explicit SteppedBlockAdapter(int32_t maxInputs = 2);
    ~SteppedBlockAdapter();
    SteppedBlockAdapter(const SteppedBlockAdapter&) = delete;
    SteppedBlockAdapter& operator=(const SteppedBlockAdapter&) = delete;

    bool ok() const { return queueMemory_ != nullptr; }
    // Channels read from the host (at most the queues made) and written to it.
    void setChannels(int32_t inputs, int32_t outputs);
    int32_t inputChannels() const { return inputs_; }
    int32_t outputChannels() const { return outputs_; }

    // The queue holds 16 zero samples again, nothing is pending, the
    // unqueued path is allowed again.
    void reset();
    // Allows the unqueued path again without touching the queue (it is taken
    // when nothing is pending and the length is a multiple of 16).
    void allowDirect() { directAllowed_ = true; }

    // Prepares one host buffer of count samples per channel. True when the
    // caller has to run its engine on inputBlocks() → outputBlocks(), then
    // call step(); false when the output is complete already.
    bool begin(const float* const* inputs, float* const* outputs, int32_t count);
    // Takes the engine's 16 output samples; true while another block follows.
    bool step();

    SignalBuffer* inputBlocks() { return inputBlocks_; }
    SignalBuffer* outputBlocks() { return outputBlocks_; }

    // Observers: samples waiting in the queues, output samples kept for the
    // next call, and whether the next aligned call can skip the queue.
    int32_t queued() const { return queued_; }
    int32_t pending() const { return pending_; }
    bool directAllowed() const { return directAllowed_; }

private:
    enum class Mode { Idle, Direct, Queued };

    // Queues the next piece of the host buffer and delivers the pending
    // output; true when a block has to run.
    bool startPiece();
    void stageFromHost(int32_t at);
    void stageFromQueue(int32_t block);
    // Copies n samples of the output blocks from `from` to the host at `to`.
    void deliver(int32_t from, int32_t to, int32_t n);

    SignalBuffer inputBlocks_[kMaxInputs];
    SignalBuffer outputBlocks_[kMaxOutputs];
    float* queueMemory_ = nullptr;
    float* queues_[kMaxInputs] = {};
    int32_t maxInputs_ = 1;
    int32_t inputs_ = 1;
    int32_t outputs_ = 1;
    int32_t queued_ = kBlockSize;
    int32_t pending_ = 0;
    bool directAllowed_ = true;

    // The call under way.
    Mode mode_ = Mode::Idle;
    const float* const* hostIn_ = nullptr;
    float* const* hostOut_ = nullptr;
    int32_t count_ = 0;
    int32_t at_ = 0;           // direct: host position of the staged block
    int32_t pieceStart_ = 0;   // queued: host position of the piece
    int32_t pieceLength_ = 0;
    int32_t pieceDone_ = 0;    // output samples of the piece delivered
    int32_t blockIndex_ = 0;   // queued block being run, from the queue's front
};

}  // namespace dsp
