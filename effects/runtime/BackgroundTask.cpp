#include "BackgroundTask.h"

#include "ThreadWaiting.h"

namespace qz {

BackgroundTask::BackgroundTask(const juce::String& threadName) : juce::Thread(threadName, 0) {}

BackgroundTask::~BackgroundTask()
{
    waitForTaskToEnd();
    // A task still running after the time-out is waited for by the thread
    // base, as JUCE does; run() makes no further virtual call once deletion
    // has begun.
}

void BackgroundTask::waitForTaskToEnd()
{
    deleting.store(true, std::memory_order_release);
    if (!isThreadRunning())
        return;
    const auto start = juce::Time::currentTimeMillis();
    const int limit = timeoutMilliseconds(exitTimeoutSeconds);
    signalThreadShouldExit();
    while (isThreadRunning())
    {
        if (limit >= 0 && juce::Time::currentTimeMillis() - start > limit)
            break;
        juce::Thread::yield();
        runMessageLoopRound(kRoundMilliseconds);
    }
}

void BackgroundTask::run()
{
    // A task deleted before or while it worked calls nothing more: its
    // subclass part may already be gone.
    if (deleting.load(std::memory_order_acquire))
        return;
    performTask();
    if (deleting.load(std::memory_order_acquire))
        return;
    afterTask();
    triggerAsyncUpdate();
}

void BackgroundTask::handleAsyncUpdate()
{
    taskCompleted();
    // run() ends right after triggering the update.
    waitForThreadToExit(-1);
    delete this;
}

}  // namespace qz
