/*
 * Carries closures from posting threads to the draining one through a mutex-guarded deque. Posting
 * appends, draining swaps the deque out and runs it in order, and closing is final because nothing
 * resets the flag.
 */
#include "platform/vstgui/view/PostQueue.h"

#include "foundation/Log.h"

namespace VSTGUI {

bool PostQueue::post(std::function<void()> work)
{
    if (!work)
        return false;
    std::lock_guard<std::mutex> hold(lock);
    if (closed) {
        logDebug("Work posted to a closed frame was dropped\n");
        return false;
    }
    pending.push_back(std::move(work));
    return true;
}

size_t PostQueue::drain()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> hold(lock);
        batch.swap(pending);
    }
    // Runs with the lock released, so work may call post without deadlocking on the non-recursive
    // mutex.
    for (auto& work : batch)
        work();
    return batch.size();
}

void PostQueue::close()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> hold(lock);
        closed = true;
        dropped.swap(pending);
    }
    // Destroyed outside the lock: the work's captures may post again.
}

bool PostQueue::isClosed() const
{
    std::lock_guard<std::mutex> hold(lock);
    return closed;
}

}  // namespace VSTGUI
