#include "BindingTable.h"

// --- BindingRetirement -------------------------------------------------------------

BindingRetirement::~BindingRetirement()
{
    takeFromAudio();
    for (const Entry& entry : waiting_)
        delete entry.binding;
}

void BindingRetirement::setBlockClock(const std::atomic<uint32_t>* clock)
{
    clock_ = clock;
    collect();
}

void BindingRetirement::retire(ActionBinding* binding)
{
    if (binding)
        waiting_.push_back({binding, now()});
    collect();
}

bool BindingRetirement::retireFromAudio(ActionBinding* binding)
{
    if (!binding)
        return true;
    const uint32_t head = audioHead_.load(std::memory_order_relaxed);
    if (head - audioTail_.load(std::memory_order_acquire) >= kAudioQueueSize)
        return false;
    fromAudio_[head % kAudioQueueSize] = binding;
    audioHead_.store(head + 1, std::memory_order_release);
    return true;
}

void BindingRetirement::takeFromAudio()
{
    const uint32_t head = audioHead_.load(std::memory_order_acquire);
    uint32_t tail = audioTail_.load(std::memory_order_relaxed);
    // The audio thread let go of these inside the block it was in: they wait
    // like the editor's own.
    while (tail != head) {
        waiting_.push_back({fromAudio_[tail % kAudioQueueSize], now()});
        ++tail;
    }
    audioTail_.store(tail, std::memory_order_release);
}

void BindingRetirement::collect()
{
    takeFromAudio();
    const uint32_t current = now();
    std::erase_if(waiting_, [&](const Entry& entry) {
        if (clock_ && current - entry.mark < kBlocksToWait)
            return false;
        delete entry.binding;
        return true;
    });
}

size_t BindingRetirement::waiting() const
{
    return waiting_.size() + (audioHead_.load(std::memory_order_acquire) - audioTail_.load(std::memory_order_acquire));
}

// --- BindingTable ---------------------------------------------------------------------

BindingTable::BindingTable(int count) : slots_(size_t(count < 0 ? 0 : count))
{
    for (auto& slot : slots_)
        slot.store(nullptr, std::memory_order_relaxed);
}

BindingTable::~BindingTable()
{
    // The owner stops the audio thread before the table goes.
    for (auto& slot : slots_)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

void BindingTable::replace(int i, ActionBinding binding, BindingRetirement& retirement)
{
    if (i < 0 || i >= count())
        return;
    ActionBinding* fresh = binding.bound() ? new ActionBinding(std::move(binding)) : nullptr;
    retirement.retire(slots_[size_t(i)].exchange(fresh, std::memory_order_acq_rel));
}

void BindingTable::clearAll(BindingRetirement& retirement)
{
    for (auto& slot : slots_)
        retirement.retire(slot.exchange(nullptr, std::memory_order_acq_rel));
}
