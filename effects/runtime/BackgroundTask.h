// A one-shot task on a thread of its own: the subclass's work runs on the task
// thread, its completion on the message thread, and the task then deletes
// itself. Tasks still alive at shutdown are deleted with the framework's
// other DeletedAtShutdown objects.
#pragma once

#include <juce_events/juce_events.h>

namespace qz {

class BackgroundTask : public juce::Thread, public juce::AsyncUpdater, public juce::DeletedAtShutdown
{
public:
    // Does not start the thread: the owner or the subclass calls startThread.
    explicit BackgroundTask(const juce::String& threadName);
    // A running task is asked to exit and waited for, the message loop
    // pumped in rounds of 100 ms, for at most `exitTimeoutSeconds`.
    ~BackgroundTask() override;

    void run() override;

    // On the task thread: the work. A long task checks threadShouldExit.
    virtual void performTask() = 0;
    // On the task thread after performTask. A task asked to exit (by its
    // destructor or its owner) skips it and its completion.
    virtual void afterTask() {}
    // On the message thread after the work; the task is deleted right after.
    virtual void taskCompleted() {}

    void handleAsyncUpdate() override;

    // How long the destructor waits for a running task; negative: no limit.
    int exitTimeoutSeconds = 10;

    static constexpr int kRoundMilliseconds = 100;

protected:
    // The destructor's bounded wait, done once. A subclass whose performTask
    // uses its own members calls it first in its destructor, before those
    // members go.
    void waitForTaskToEnd();

private:
    bool waited = false;
};

}  // namespace qz
