// Short-lived threads that run one job each and report its end on the message
// thread, and the registry that lets their owner wait for them when it closes.
#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace qz {

class WorkerRegistry;

// Runs one job on a thread of its own named "worker-" + the job's name, calls
// the job's `completed` on the message thread, then deletes itself.
class Worker final : public juce::Thread, public juce::AsyncUpdater
{
public:
    class Job
    {
    public:
        explicit Job(const juce::String& name) : name(name) {}
        virtual ~Job() = default;

        // On the worker thread.
        virtual void run() = 0;
        // On the worker thread, right after `run`.
        virtual void afterRun() {}
        // On the message thread, once the work is done; a job hands its
        // result over here.
        virtual void completed() {}

        juce::String name;
    };

    // Takes the job, lists itself in the registry and starts at the lowest
    // priority. The worker owns itself from then on.
    Worker(Job* job, WorkerRegistry& registry);
    ~Worker() override;

    Job& getJob() const noexcept { return *job; }

    void run() override;
    void handleAsyncUpdate() override;

private:
    friend class WorkerRegistry;

    // Message thread: `completed`, then the thread's end, then deletion.
    void completeAndDelete();

    std::unique_ptr<Job> job;
    // Referenced; cleared when the registry goes first.
    WorkerRegistry* registry;
};

// The live workers of one owner.
class WorkerRegistry
{
public:
    // A negative time-out waits without limit.
    explicit WorkerRegistry(int exitTimeoutSeconds);
    // Waits for the workers (waitForAll); those still running then are
    // detached and delete themselves when they end.
    ~WorkerRegistry();

    WorkerRegistry(const WorkerRegistry&) = delete;
    WorkerRegistry& operator=(const WorkerRegistry&) = delete;

    // Any thread; a worker is listed once.
    void add(Worker* worker);
    void remove(Worker* worker);

    // Message thread. Completes and deletes the workers that have finished,
    // pumping the message loop in rounds of 100 ms, until none is left or the
    // time-out has passed; answers whether none is left.
    bool waitForAll();

    int getExitTimeoutSeconds() const noexcept { return exitTimeoutSeconds; }
    int getNumWorkers() const { return workers.size(); }
    bool contains(Worker* worker) const { return workers.contains(worker); }

    // One round of waitForAll's message loop.
    static constexpr int kRoundMilliseconds = 100;

private:
    int exitTimeoutSeconds;
    juce::Array<Worker*, juce::CriticalSection> workers;
};

}  // namespace qz
