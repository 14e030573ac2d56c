// The lock counter sees every pthread_mutex_lock on the armed thread and
// nothing on other threads or while disarmed.
#include "tools/testhost/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using testhost::LockScope;

TEST(LockCounter, CountsTheArmedThreadsLocksOnly)
{
    std::mutex plain;
    std::recursive_mutex recursive;
    std::atomic<bool> go{false};
    std::thread other([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < 10; ++i)
            std::lock_guard<std::mutex> d(plain);
    });
    LockScope scope;
    go.store(true);
    for (int i = 0; i < 10; ++i)
        std::lock_guard<std::mutex> a(plain);
    {
        std::lock_guard<std::recursive_mutex> b(recursive);
        std::lock_guard<std::recursive_mutex> c(recursive);
    }
    // A try-lock never blocks: it is not counted.
    if (plain.try_lock())
        plain.unlock();
    const int64_t counted = scope.stop();
    other.join();
    EXPECT_EQ(counted, 12);
}

TEST(LockCounter, CountsNothingWhileDisarmed)
{
    std::mutex plain;
    {
        std::lock_guard<std::mutex> before(plain);
    }
    LockScope scope;
    EXPECT_EQ(scope.stop(), 0);
    std::lock_guard<std::mutex> after(plain);
    LockScope again;
    EXPECT_EQ(again.stop(), 0);
}

}  // namespace
