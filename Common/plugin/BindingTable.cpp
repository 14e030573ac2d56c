/*
 * Swaps bindings in an array of atomic pointers and puts off deleting the ones it replaces. A
 * replaced binding goes into waiting_ stamped with the current block count, and collect deletes it
 * once that count has moved on by kBlocksToWait. Bindings displaced by the audio thread arrive
 * through fromAudio_ and get their stamp only when the editor side drains that queue.
 */
#include "plugin/BindingTable.h"

// --- BindingRetirement -------------------------------------------------------------

BindingRetirement::~BindingRetirement()
{
    // Queued bindings move into waiting_ first so the loop deletes them too. No blocks are waited
    // for here, so the audio thread must have stopped.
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
    return fromAudio_.push(binding);
}

void BindingRetirement::takeFromAudio()
{
    // The audio thread let go of these inside the block it was in: they wait
    // like the editor's own.
    ActionBinding* binding = nullptr;
    while (fromAudio_.pop(binding))
        waiting_.push_back({binding, now()});
}

void BindingRetirement::collect()
{
    takeFromAudio();
    const uint32_t current = now();
    std::erase_if(waiting_, [&](const Entry& entry) {
        // Unsigned subtraction stays right when the counter wraps: mark 4294967295 and current 1
        // differ by 2, so the entry is freed.
        if (clock_ && current - entry.mark < kBlocksToWait)
            return false;
        delete entry.binding;
        return true;
    });
}

size_t BindingRetirement::waiting() const
{
    return waiting_.size() + fromAudio_.size();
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
