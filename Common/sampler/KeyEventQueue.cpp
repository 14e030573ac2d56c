#include "KeyEventQueue.h"

KeyEventQueue::KeyEventQueue() : entries_(size_t(kChunkEntries) * kChunks)
{
}

bool KeyEventQueue::push(uint32_t time, uint32_t event)
{
    const int capacity = int(entries_.size());
    if (count_ == capacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Events mostly come in time order: walk back from the end only past
    // entries that are later than this one.
    int at = count_;
    while (at > 0) {
        const Entry& before = entries_[(head_ + at - 1) % capacity];
        if (int32_t(before.time - time) <= 0)
            break;
        entries_[(head_ + at) % capacity] = before;
        --at;
    }
    entries_[(head_ + at) % capacity] = {time, event};
    ++count_;
    return true;
}

void KeyEventQueue::pop()
{
    if (count_ == 0)
        return;
    head_ = (head_ + 1) % int(entries_.size());
    --count_;
}

void KeyEventQueue::clear()
{
    head_ = 0;
    count_ = 0;
}
