// Binding slots that the audio thread applies while the editor replaces them.
//
// A slot is an atomic pointer to a binding that never changes once published:
// the editor builds a new binding, swaps it in, and hands the old one to
// BindingRetirement, which frees it only after the audio thread has passed two
// blocks (a block that began before the swap may still be applying it; requests
// timed into the next block may too). The audio thread never allocates or
// frees: when it moves a binding itself (learning a controller) it hands the
// old one over through a fixed lock-free queue.
#pragma once

#include "plugin/ActionBinding.h"
#include "foundation/SpscRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class BindingRetirement
{
public:
    BindingRetirement() = default;
    ~BindingRetirement();
    BindingRetirement(const BindingRetirement&) = delete;
    BindingRetirement& operator=(const BindingRetirement&) = delete;

    // The audio thread's block counter. Without one no audio thread runs and
    // retired bindings are freed at once.
    void setBlockClock(const std::atomic<uint32_t>* clock);
    // Editor side: frees binding once the audio thread cannot hold it any more.
    void retire(ActionBinding* binding);
    // Audio thread: hands binding to the editor side without allocating. False
    // when the queue is full (the binding is then kept alive, never freed
    // under the audio thread).
    bool retireFromAudio(ActionBinding* binding);
    // Editor side: frees what the audio thread has moved past.
    void collect();
    // Bindings waiting to be freed (both queues).
    size_t waiting() const;

    static constexpr uint32_t kBlocksToWait = 2;
    static constexpr uint32_t kAudioQueueSize = 16;

private:
    struct Entry
    {
        ActionBinding* binding;
        uint32_t mark;
    };

    void takeFromAudio();
    uint32_t now() const { return clock_ ? clock_->load(std::memory_order_acquire) : 0; }

    const std::atomic<uint32_t>* clock_ = nullptr;
    std::vector<Entry> waiting_;
    SpscRing<ActionBinding*, kAudioQueueSize> fromAudio_;   // audio thread to the editor side
};

class BindingTable
{
public:
    explicit BindingTable(int count);
    ~BindingTable();
    BindingTable(const BindingTable&) = delete;
    BindingTable& operator=(const BindingTable&) = delete;

    int count() const { return int(slots_.size()); }
    // The binding of slot i (null when empty or out of range); any thread.
    const ActionBinding* get(int i) const
    {
        return i >= 0 && i < count() ? slots_[size_t(i)].load(std::memory_order_acquire) : nullptr;
    }
    // Editor side: publishes binding (an unbound one empties the slot) and
    // retires the old one.
    void replace(int i, ActionBinding binding, BindingRetirement& retirement);
    void clearAll(BindingRetirement& retirement);
    // Audio thread: puts a binding it owns into slot i and answers the old one.
    ActionBinding* exchangeFromAudio(int i, ActionBinding* binding)
    {
        return slots_[size_t(i)].exchange(binding, std::memory_order_acq_rel);
    }

private:
    std::vector<std::atomic<ActionBinding*>> slots_;
};
