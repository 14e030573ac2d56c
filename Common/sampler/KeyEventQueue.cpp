#include "sampler/KeyEventQueue.h"

#include <algorithm>

KeyEventQueue::KeyEventQueue() : entries_(new Entry[kCapacity]), scratch_(new Entry[kCapacity])
{
    entries_[0] = {0, 0};   // what front() shows of an empty queue
}

bool KeyEventQueue::push(uint32_t time, uint32_t event)
{
    const int capacity = kCapacity;
    if (count_ == capacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (count_ > 0 && int32_t(entries_[(head_ + count_ - 1) % capacity].time - time) > 0)
        unordered_ = true;
    entries_[(head_ + count_) % capacity] = {time, event};
    ++count_;
    return true;
}

void KeyEventQueue::sortPending()
{
    if (!unordered_)
        return;
    unordered_ = false;
    const int capacity = kCapacity;
    // The live entries, from the oldest on, into the scratch buffer.
    for (int i = 0; i < count_; ++i)
        scratch_[size_t(i)] = entries_[size_t((head_ + i) % capacity)];
    // Bottom-up merge sort between the two buffers; times compare as signed
    // differences (they wrap). Taking from the left run on equal times keeps
    // the order in which entries came.
    auto later = [](const Entry& a, const Entry& b) { return int32_t(a.time - b.time) > 0; };
    Entry* from = scratch_.get();
    Entry* to = entries_.get();
    for (int width = 1; width < count_; width *= 2) {
        for (int lo = 0; lo < count_; lo += 2 * width) {
            const int mid = std::min(lo + width, count_), hi = std::min(lo + 2 * width, count_);
            int a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                to[out++] = later(from[a], from[b]) ? from[b++] : from[a++];
            while (a < mid)
                to[out++] = from[a++];
            while (b < hi)
                to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != entries_.get())
        std::copy(from, from + count_, entries_.get());
    head_ = 0;
}

void KeyEventQueue::pop()
{
    if (count_ == 0)
        return;
    head_ = (head_ + 1) % kCapacity;
    --count_;
}

void KeyEventQueue::clear()
{
    head_ = 0;
    count_ = 0;
    unordered_ = false;
}
