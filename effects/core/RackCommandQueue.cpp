/*
 * Queues one command under the producers' mutex and counts it only if the ring accepts.
 */
#include "effects/core/RackCommandQueue.h"

bool RackCommandQueue::push(const RackCommand& command)
{
    std::lock_guard lock(producers_);
    if (!ring_.push(command))
        return false;
    pushed_.store(pushed_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return true;
}
