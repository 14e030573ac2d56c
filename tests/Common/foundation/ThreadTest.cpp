/*
 * Checks Thread, Lock and Stopwatch with real threads and real time. Test bodies run inside a
 * small Thread subclass, and atomic flags hold a body at a known point while the test looks at its
 * state. Properties of the system thread are read from inside the body, because the Linux calls
 * used there report on the calling thread.
 */
#include "foundation/Lock.h"
#include "foundation/Stopwatch.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs a function as its body.
class FunctionThread : public Thread
{
public:
    explicit FunctionThread(std::function<int(FunctionThread&)> body) : body_(std::move(body)) {}
    // The thread has to end here and not in the base destructor: by then body_ would be destroyed
    // while run() might still be using it.
    ~FunctionThread() override { stopAndJoin(); }

private:
    int run() override { return body_(*this); }
    std::function<int(FunctionThread&)> body_;
};

}  // namespace

TEST(ThreadTest, RunsOnceAndWalksThroughItsStates)
{
    std::atomic<int> runs {0};
    std::atomic<bool> release {false};
    FunctionThread thread([&](FunctionThread&) {
        ++runs;
        // Holds the body until the test lets go, so the checks for kRunning cannot race with its
        // end.
        while (!release)
            sleepMs(1);
        return 7;
    });
    EXPECT_EQ(thread.state(), Thread::kIdle);
    EXPECT_EQ(thread.result(), -1);
    thread.join();   // never started: returns at once
    EXPECT_EQ(thread.state(), Thread::kIdle);

    ASSERT_TRUE(thread.start());
    EXPECT_EQ(thread.state(), Thread::kRunning);
    EXPECT_FALSE(thread.start());   // already running
    release = true;
    // A body that returns leads to kFinished by itself; kJoined needs the join() further down.
    while (thread.state() != Thread::kFinished)
        sleepMs(1);
    EXPECT_EQ(thread.result(), 7);
    EXPECT_FALSE(thread.start());   // ran before
    thread.join();
    EXPECT_EQ(thread.state(), Thread::kJoined);
    thread.join();
    EXPECT_EQ(runs, 1);
}

TEST(ThreadTest, DestroyingARunningThreadAsksItToStopAndWaits)
{
    std::atomic<bool> sawStop {false};
    std::atomic<bool> started {false};
    {
        FunctionThread thread([&](FunctionThread& self) {
            started = true;
            while (!self.stopRequested())
                sleepMs(1);
            sawStop = true;
            return 0;
        });
        ASSERT_TRUE(thread.start());
        // Without this wait the stop request could come before the body has entered its loop.
        while (!started)
            sleepMs(1);
    }
    // The flag is set after the stop request was seen, so finding it true here shows that the
    // destructor waited for the body.
    EXPECT_TRUE(sawStop);
}

TEST(ThreadTest, IdlePriorityAndNameReachTheSystemThread)
{
    std::atomic<int> policy {-1};
    std::atomic<int> nice {-1};
    std::string name;
    FunctionThread thread([&](FunctionThread&) {
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        char buffer[17] = {};
        prctl(PR_GET_NAME, buffer);
        name = buffer;
        return 0;
    });
    // Priority and name are given before the start and must be applied once the system thread
    // exists.
    EXPECT_TRUE(thread.setPriority(Thread::Priority::Idle));
    thread.setName("MaroviaLoaderThread");
    ASSERT_TRUE(thread.start());
    // The join also makes it correct to read name, a plain string written by the other thread.
    thread.join();
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(nice, Thread::kIdleNice);
    EXPECT_EQ(name, "MaroviaLoaderTh");   // the system keeps 15 bytes
}

TEST(ThreadTest, PriorityChangesWhileRunning)
{
    std::atomic<bool> lowered {false};
    std::atomic<int> nice {-1};
    FunctionThread thread([&](FunctionThread&) {
        while (!lowered)
            sleepMs(1);
        nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        return 0;
    });
    ASSERT_TRUE(thread.start());
    sleepMs(5);
    EXPECT_TRUE(thread.setPriority(Thread::Priority::Idle));
    // Set after the priority change, so the body cannot read its nice value too early.
    lowered = true;
    thread.join();
    EXPECT_EQ(nice, Thread::kIdleNice);
}

TEST(LockTest, ReentrantOnOneThreadExclusiveBetweenThreads)
{
    Lock lock;
    lock.enter();
    lock.enter();   // re-entrant
    // A successful try by the owner counts as a third entry, so three leaves are needed below.
    EXPECT_TRUE(lock.tryEnter());
    bool otherGot = true;
    // Another thread has to try, since the owner would get the lock again. The join lets otherGot
    // be a plain bool.
    std::thread([&] { otherGot = lock.tryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    lock.leave();
    lock.leave();
    lock.leave();
    std::thread([&] {
        otherGot = lock.tryEnter();
        if (otherGot)
            lock.leave();
    }).join();
    EXPECT_TRUE(otherGot);

    // Many threads counting under the guard lose no increment.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                // The guard covers one increment at a time, so the four threads really compete; 4
                // times 20000 gives 80000.
                LockGuard guard(lock);
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(LockTest, MutexModeSwitchIsRefusedOnceLocksExist)
{
    Lock lock;   // initialised: the switch comes too late now
    EXPECT_FALSE(Lock::setProcessMutexMode(true));
    EXPECT_FALSE(Lock::processMutexMode());
}

TEST(StopwatchTest, ElapsedSplitsSecondsAndMilliseconds)
{
    Stopwatch watch;
    watch.start();
    sleepMs(1150);
    int ms = -1;
    const int seconds = watch.elapsed(&ms);
    EXPECT_EQ(seconds, 1);
    // The milliseconds are the part beyond the whole seconds: 1150 ms gives 1 and at least 150.
    // The upper limit allows about 750 ms of oversleeping.
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 900);   // generous: a loaded machine may oversleep
    EXPECT_EQ(watch.elapsed(nullptr), 1);
}
