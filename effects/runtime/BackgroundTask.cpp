#include "effects/runtime/BackgroundTask.h"

#include "effects/runtime/ThreadWaiting.h"

namespace qz {

BackgroundTask::BackgroundTask(const juce::String& threadName) : juce::Thread(threadName, 0) {}

BackgroundTask::~BackgroundTask()
{
    waitForTaskToEnd();
    // A task still running after the time-out is waited for here, without
    // pumping, as JUCE's thread base would (which would also assert that the
    // thread still runs); run() makes no further call once asked to exit.
    if (isThreadRunning())
        waitForThreadToExit(-1);
}

void BackgroundTask::waitForTaskToEnd()
{
    if (waited)
        return;
    waited = true;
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
    // A task asked to exit (its destructor does) calls nothing more: its
    // subclass part, even this class's, may be gone by the time performTask
    // returns. The question goes through the thread base, which outlives the
    // wait.
    juce::Thread* const thread = this;
    if (thread->threadShouldExit())
        return;
    performTask();
    if (thread->threadShouldExit())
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
