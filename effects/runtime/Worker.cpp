#include "effects/runtime/Worker.h"

#include "effects/runtime/ThreadWaiting.h"

namespace qz {

Worker::Worker(Job* job, WorkerRegistry& registry)
    : juce::Thread("worker-" + job->name, 0), job(job), registry(&registry)
{
    registry.add(this);
    startThread(juce::Thread::Priority::background);
}

Worker::~Worker()
{
    if (registry != nullptr)
        registry->remove(this);
    job.reset();
    // The thread has ended: completeAndDelete and waitForAll delete only
    // finished workers, and the thread base waits for the rest.
}

void Worker::run()
{
    job->run();
    job->afterRun();
    triggerAsyncUpdate();
}

void Worker::handleAsyncUpdate()
{
    completeAndDelete();
}

void Worker::completeAndDelete()
{
    cancelPendingUpdate();
    job->completed();
    // run() ends right after triggering the update, so this wait is short.
    waitForThreadToExit(registry != nullptr ? timeoutMilliseconds(registry->getExitTimeoutSeconds()) : -1);
    delete this;
}

// ---------------------------------------------------------------------------

WorkerRegistry::WorkerRegistry(int exitTimeoutSeconds) : exitTimeoutSeconds(exitTimeoutSeconds) {}

WorkerRegistry::~WorkerRegistry()
{
    waitForAll();
    const juce::ScopedLock lock(workers.getLock());
    for (auto* worker : workers)
        worker->registry = nullptr;
    workers.clear();
}

void WorkerRegistry::add(Worker* worker)
{
    workers.addIfNotAlreadyThere(worker);
}

void WorkerRegistry::remove(Worker* worker)
{
    workers.removeFirstMatchingValue(worker);
}

bool WorkerRegistry::waitForAll()
{
    const auto start = juce::Time::currentTimeMillis();
    const int64_t limit = exitTimeoutSeconds < 0 ? -1 : static_cast<int64_t>(exitTimeoutSeconds) * 1000;
    for (;;)
    {
        if (workers.isEmpty())
            break;
        if (limit >= 0 && juce::Time::currentTimeMillis() - start > limit)
            break;
        // Last to first: deleting a worker removes only entries above the
        // walk. Each entry is read under the list's lock and used outside it.
        for (int i = workers.size(); --i >= 0;)
        {
            Worker* worker = workers[i];
            if (worker != nullptr && !worker->isThreadRunning())
                worker->completeAndDelete();
        }
        runMessageLoopRound(kRoundMilliseconds);
    }
    return workers.isEmpty();
}

}  // namespace qz
