// Workers, background tasks and the function thread: jobs run on their own
// threads, complete on the message thread and are waited for by their owner.
#include "effects/runtime/BackgroundTask.h"
#include "effects/runtime/FunctionThread.h"
#include "effects/runtime/Worker.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using qz::BackgroundTask;
using qz::FunctionThread;
using qz::Worker;
using qz::WorkerRegistry;

// What the jobs of one test report, read on the message thread.
struct JobLog
{
    std::mutex mutex;
    std::vector<juce::String> threadNames;  // of run()
    std::atomic<int> afterRuns{0};
    std::atomic<int> completions{0};
    std::atomic<int> completionsOffMessageThread{0};
    std::vector<int> results;  // handed over in completed()
};

// Runs until released (or at once), computes a result on its thread and hands
// it over in completed().
class LoggedJob : public Worker::Job
{
public:
    LoggedJob(const juce::String& name, JobLog& log, int input, juce::WaitableEvent* release = nullptr)
        : Job(name), log(log), input(input), release(release)
    {
    }

    void run() override
    {
        if (release != nullptr)
            release->wait();
        {
            const std::lock_guard<std::mutex> lock(log.mutex);
            log.threadNames.push_back(juce::Thread::getCurrentThread()->getThreadName());
        }
        result = input * input;
    }
    void afterRun() override { ++log.afterRuns; }
    void completed() override
    {
        if (!juce::MessageManager::existsAndIsCurrentThread())
            ++log.completionsOffMessageThread;
        ++log.completions;
        log.results.push_back(result);
    }

private:
    JobLog& log;
    int input;
    int result = 0;
    juce::WaitableEvent* release;
};

class WorkerTest : public MessageLoopTest
{
};

TEST_F(WorkerTest, TwoWorkersWithTheSameJobNameBothRunAndComplete)
{
    JobLog log;
    WorkerRegistry registry(-1);
    new Worker(new LoggedJob("scan", log, 3), registry);
    new Worker(new LoggedJob("scan", log, 4), registry);
    ASSERT_TRUE(pumpUntil([&] { return log.completions == 2; }));
    EXPECT_TRUE(pumpUntil([&] { return registry.getNumWorkers() == 0; }));

    EXPECT_EQ(log.threadNames, (std::vector<juce::String>{"worker-scan", "worker-scan"}));
    EXPECT_EQ(log.afterRuns, 2);
    EXPECT_EQ(log.completionsOffMessageThread, 0);
    std::sort(log.results.begin(), log.results.end());
    EXPECT_EQ(log.results, (std::vector<int>{9, 16}));
}

TEST_F(WorkerTest, AddingAListedWorkerAgainLeavesTheListUnchanged)
{
    JobLog log;
    juce::WaitableEvent release{true};  // manual reset: releases every waiter
    WorkerRegistry registry(-1);
    auto* worker = new Worker(new LoggedJob("held", log, 1, &release), registry);
    EXPECT_EQ(registry.getNumWorkers(), 1);
    registry.add(worker);
    EXPECT_EQ(registry.getNumWorkers(), 1);
    release.signal();
    EXPECT_TRUE(registry.waitForAll());
    EXPECT_EQ(log.completions, 1);
}

TEST_F(WorkerTest, NegativeTimeOutWaitsForEveryWorker)
{
    JobLog log;
    juce::WaitableEvent release{true};  // manual reset: releases every waiter
    WorkerRegistry registry(-1);
    for (int i = 0; i < 3; ++i)
        new Worker(new LoggedJob("slow", log, i, &release), registry);
    std::thread releaser([&] {
        juce::Thread::sleep(400);
        release.signal();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(registry.waitForAll());
    EXPECT_GE(millisecondsSince(start), 380.0);
    releaser.join();
    EXPECT_EQ(registry.getNumWorkers(), 0);
    EXPECT_EQ(log.completions, 3);
}

TEST_F(WorkerTest, ZeroTimeOutReturnsAfterOneRound)
{
    JobLog log;
    juce::WaitableEvent release{true};  // manual reset: releases every waiter
    WorkerRegistry registry(0);
    new Worker(new LoggedJob("stuck", log, 1, &release), registry);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(registry.waitForAll());
    const double elapsed = millisecondsSince(start);
    EXPECT_GE(elapsed, 95.0);
    EXPECT_LT(elapsed, 250.0);
    EXPECT_EQ(registry.getNumWorkers(), 1);

    release.signal();
    ASSERT_TRUE(pumpUntil([&] { return registry.getNumWorkers() == 0; }));
    EXPECT_EQ(log.completions, 1);
}

// A worker that finished while nobody ran the message loop: waitForAll
// deletes it, and its result still arrives through completed().
TEST_F(WorkerTest, FinishedWorkerDeletedByWaitForAllStillCompletes)
{
    JobLog log;
    WorkerRegistry registry(-1);
    auto* worker = new Worker(new LoggedJob("quick", log, 7), registry);
    const auto start = std::chrono::steady_clock::now();
    while (worker->isThreadRunning() && millisecondsSince(start) < 3000)
        juce::Thread::sleep(1);
    ASSERT_FALSE(worker->isThreadRunning());
    EXPECT_EQ(log.completions, 0);

    EXPECT_TRUE(registry.waitForAll());
    EXPECT_EQ(log.completions, 1);
    EXPECT_EQ(log.results, std::vector<int>{49});
    EXPECT_EQ(log.completionsOffMessageThread, 0);
    pump(50);  // the worker's own update was cancelled with it
    EXPECT_EQ(log.completions, 1);
}

// A registry that goes first leaves its running workers detached: they
// complete and delete themselves later without touching it.
TEST_F(WorkerTest, WorkersOutliveTheirRegistrySafely)
{
    JobLog log;
    juce::WaitableEvent release{true};  // manual reset: releases every waiter
    {
        WorkerRegistry registry(0);
        new Worker(new LoggedJob("orphan", log, 2, &release), registry);
    }
    release.signal();
    ASSERT_TRUE(pumpUntil([&] { return log.completions == 1; }));
    EXPECT_EQ(log.results, std::vector<int>{4});
    pump(20);
}

// ---------------------------------------------------------------------------

// Reports each step of its life into the test's variables.
struct TaskReport
{
    std::atomic<bool> performedOnTaskThread{false};
    std::atomic<int> afterTasks{0};
    std::atomic<int> completions{0};
    std::atomic<bool> completedOnMessageThread{false};
    std::atomic<bool> deleted{false};
};

class ReportingTask : public BackgroundTask
{
public:
    ReportingTask(TaskReport& report, int workMilliseconds, bool honoursExit)
        : BackgroundTask("reporting task"), report(report), workMilliseconds(workMilliseconds),
          honoursExit(honoursExit)
    {
    }
    // Waits while this class's members still exist.
    ~ReportingTask() override
    {
        waitForTaskToEnd();
        report.deleted = true;
    }

    void performTask() override
    {
        // A task that ignores the exit request may outlive the wait: it keeps
        // nothing of this object past this point.
        TaskReport& out = report;
        const int milliseconds = workMilliseconds;
        const bool checksExit = honoursExit;
        out.performedOnTaskThread = juce::Thread::getCurrentThread() == this;
        const auto start = std::chrono::steady_clock::now();
        while (millisecondsSince(start) < milliseconds)
        {
            if (checksExit && threadShouldExit())
                return;
            juce::Thread::sleep(5);
        }
    }
    void afterTask() override { ++report.afterTasks; }
    void taskCompleted() override
    {
        report.completedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        ++report.completions;
    }

private:
    TaskReport& report;
    int workMilliseconds;
    bool honoursExit;
};

TEST_F(WorkerTest, BackgroundTaskCompletesOnTheMessageThreadAndDeletesItself)
{
    TaskReport report;
    auto* task = new ReportingTask(report, 20, true);
    EXPECT_EQ(task->exitTimeoutSeconds, 10);
    task->startThread();
    ASSERT_TRUE(pumpUntil([&] { return report.deleted.load(); }));
    EXPECT_TRUE(report.performedOnTaskThread);
    EXPECT_EQ(report.afterTasks, 1);
    EXPECT_EQ(report.completions, 1);
    EXPECT_TRUE(report.completedOnMessageThread);
}

TEST_F(WorkerTest, DeletingAnIdleBackgroundTaskReturnsAtOnce)
{
    TaskReport report;
    const auto start = std::chrono::steady_clock::now();
    delete new ReportingTask(report, 0, true);
    EXPECT_LT(millisecondsSince(start), 50.0);
    EXPECT_TRUE(report.deleted);
}

TEST_F(WorkerTest, DeletingARunningTaskAsksItToExit)
{
    TaskReport report;
    auto* task = new ReportingTask(report, 10000, true);
    task->startThread();
    juce::Thread::sleep(30);
    const auto start = std::chrono::steady_clock::now();
    delete task;
    EXPECT_LT(millisecondsSince(start), 500.0);
    EXPECT_EQ(report.afterTasks, 0);
    EXPECT_EQ(report.completions, 0);
}

// A task that ignores threadShouldExit: the destructor keeps the message loop
// alive in 100 ms rounds until its time-out, then the thread base waits for
// the task to end without pumping.
TEST_F(WorkerTest, TaskIgnoringExitIsWaitedForInRoundsUpToItsTimeOut)
{
    TaskReport report;
    auto* task = new ReportingTask(report, 1600, false);
    task->exitTimeoutSeconds = 1;
    task->startThread();
    juce::Thread::sleep(20);

    // A timer shows when the message loop runs.
    struct Ticker : juce::Timer
    {
        void timerCallback() override { lastTick = std::chrono::steady_clock::now(); }
        std::chrono::steady_clock::time_point lastTick;
    } ticker;
    ticker.startTimer(10);
    const auto start = std::chrono::steady_clock::now();
    ticker.lastTick = start;
    delete task;
    const double total = millisecondsSince(start);
    const double pumpedFor = std::chrono::duration<double, std::milli>(ticker.lastTick - start).count();
    ticker.stopTimer();

    EXPECT_GE(pumpedFor, 850.0);   // pumped through the rounds…
    EXPECT_LT(pumpedFor, 1400.0);  // …up to the time-out of 1 s and one round
    EXPECT_GE(total, 1500.0);      // then the task's own end was awaited
    EXPECT_TRUE(report.deleted);
    EXPECT_EQ(report.afterTasks, 0);
    EXPECT_EQ(report.completions, 0);
}

TEST_F(WorkerTest, FunctionThreadRunsItsFunctionOrEndsAtOnce)
{
    {
        FunctionThread thread;
        EXPECT_EQ(thread.getThreadName(), "FunctionThread");
        thread.startThread();
        EXPECT_TRUE(thread.waitForThreadToExit(200));
    }
    std::atomic<bool> ranOnIt{false};
    FunctionThread thread;
    thread.function = [&] { ranOnIt = juce::Thread::getCurrentThread() == &thread; };
    thread.startThread();
    EXPECT_TRUE(thread.waitForThreadToExit(2000));
    EXPECT_TRUE(ranOnIt);
}

}  // namespace
