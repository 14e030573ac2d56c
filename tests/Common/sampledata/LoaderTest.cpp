#include "sampledata/Loader.h"
#include "foundation/Thread.h"
#include "tests/Common/foundation/LogCapture.h"
#include "sampledata/SampleMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A pass that can be held open until the test lets it finish.
class GatedPass : public LoaderListener
{
public:
    void loaderPass(Loader*) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        ++entered;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open || entered <= released; });
        ++finished;
        changed_.notify_all();
    }
    void waitEntered(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return entered >= n; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++released;
        changed_.notify_all();
    }
    void openAll()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open = true;
        changed_.notify_all();
    }

    int policy = -1;
    int nice = -1;
    int entered = 0;
    int finished = 0;
    int released = 0;
    bool open = false;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace

TEST(Loader, PassRunsAtTheBackgroundWeight)
{
    GatedPass pass;
    pass.openAll();
    Loader loader;
    loader.setListener(&pass);
    ASSERT_TRUE(loader.start());
    EXPECT_TRUE(loader.waitUntilEnded());
    EXPECT_EQ(pass.policy, SCHED_OTHER);
    EXPECT_EQ(pass.nice, Thread::kIdleNice);
    EXPECT_EQ(loader.passCount(), 1u);
    EXPECT_FALSE(loader.running());
}

TEST(Loader, ReloadRequestsDuringAPassGiveExactlyOneMorePass)
{
    GatedPass pass;
    Loader loader;
    loader.setListener(&pass);
    ASSERT_TRUE(loader.start());
    pass.waitEntered(1);
    EXPECT_FALSE(loader.start());   // already running
    loader.requestReload();
    loader.requestReload();         // a second request in the same pass adds nothing
    pass.release();
    pass.waitEntered(2);
    pass.release();
    EXPECT_TRUE(loader.waitUntilEnded());
    EXPECT_EQ(pass.finished, 2);
    EXPECT_EQ(loader.passCount(), 2u);
    EXPECT_FALSE(loader.reloadRequested());
}

TEST(Loader, HoldAboveZeroBlocksAStartAndFurtherPasses)
{
    GatedPass pass;
    pass.openAll();
    Loader loader;
    loader.setListener(&pass);
    loader.raiseHold();
    EXPECT_FALSE(loader.start());
    loader.requestReload();
    loader.wake();
    EXPECT_FALSE(loader.running());
    EXPECT_FALSE(loader.waitUntilEnded());   // nothing ran
    loader.lowerHold();
    loader.lowerHold();                       // never below 0
    EXPECT_EQ(loader.hold(), 0);
    loader.wake();                            // the pending request starts it now
    EXPECT_TRUE(loader.waitUntilEnded());
    EXPECT_EQ(pass.finished, 1);
}

TEST(Loader, HoldRaisedDuringAPassEndsTheThreadAfterIt)
{
    GatedPass pass;
    Loader loader;
    loader.setListener(&pass);
    ASSERT_TRUE(loader.start());
    pass.waitEntered(1);
    loader.raiseHold();          // as the instrument's stopLoader does
    loader.requestReload();
    pass.release();
    EXPECT_TRUE(loader.waitUntilEnded());
    EXPECT_EQ(pass.finished, 1);
    EXPECT_TRUE(loader.reloadRequested());   // kept for later
    loader.lowerHold();
    pass.openAll();
    loader.wake();
    EXPECT_TRUE(loader.waitUntilEnded());
    EXPECT_EQ(pass.finished, 2);
}

TEST(Loader, RunAtOnceRunsThePassOnTheCallingThread)
{
    struct Here : LoaderListener
    {
        std::thread::id where;
        void loaderPass(Loader*) override { where = std::this_thread::get_id(); }
    } here;
    Loader loader;
    loader.setListener(&here);
    loader.setRunAtOnce(true);
    EXPECT_TRUE(loader.runAtOnce());
    loader.runPassNow();
    EXPECT_EQ(here.where, std::this_thread::get_id());
    EXPECT_EQ(loader.passCount(), 1u);
}

// The asking thread's own pass counts as running: no loader thread starts
// beside it (two passes would share the library's files), a reload asked for
// meanwhile starts the thread after it, and a running thread or a hold leaves
// it undone.
TEST(Loader, APassOnTheAskingThreadKeepsTheLoaderThreadOutUntilItEnds)
{
    GatedPass pass;
    Loader loader;
    loader.setListener(&pass);
    bool ran = false;
    std::thread asking([&] { ran = loader.runPassIfIdle(); });
    pass.waitEntered(1);
    EXPECT_TRUE(loader.running());
    EXPECT_FALSE(loader.start());
    EXPECT_FALSE(loader.runPassIfIdle());
    loader.requestReload();
    loader.wake();   // as the idle thread does: nothing starts during the pass
    pass.release();
    asking.join();
    EXPECT_TRUE(ran);
    pass.waitEntered(2);   // the reload, on the loader thread after the pass
    pass.release();
    EXPECT_TRUE(loader.waitUntilEnded());
    EXPECT_EQ(pass.finished, 2);

    loader.raiseHold();
    EXPECT_FALSE(loader.runPassIfIdle());
    EXPECT_EQ(loader.passCount(), 2u);
}

TEST(Loader, APassLogsItsTimeAndTheSampleMemory)
{
    class Loads : public LoaderListener
    {
    public:
        void loaderPass(Loader*) override { trackSampleMemory(3 << 20); }
    } listener;
    resetSampleMemoryForTesting();
    LogCapture log;
    Loader loader;
    loader.setListener(&listener);
    loader.runPassNow();
    EXPECT_NE(log.debug().find("Loader pass 1 took "), std::string::npos) << log.debug();
    EXPECT_NE(log.debug().find(" s; samples in memory: 3.0 MiB"), std::string::npos) << log.debug();
    trackSampleMemory(-(3 << 20));
}
