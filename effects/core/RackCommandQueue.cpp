#include "RackCommandQueue.h"

bool RackCommandQueue::push(const RackCommand& command)
{
    std::lock_guard lock(producers_);
    const uint64_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kCapacity)
        return false;
    ring_[head % kCapacity] = command;
    head_.store(head + 1, std::memory_order_release);
    return true;
}
