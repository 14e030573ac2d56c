#include "database/SQLiteLockWait.h"

#include <algorithm>
#include <thread>

#include <sqlite3.h>

#include "foundation/Thread.h"

namespace groovedb {

namespace {

using LockClock = std::chrono::steady_clock;

thread_local int threadLockWaitMs = kInteractiveLockWaitMs;
// The end of the outermost LockWaitBudget on the thread, while one lives.
thread_local bool runDeadlineSet = false;
thread_local LockClock::time_point runDeadline;
// When the lock the handler is waiting for was first refused.
thread_local LockClock::time_point lockRefusedAt;

// Sleeps between two looks at a lock, milliseconds: short at first (most
// holds are over within a few), then no longer than a give-up request may
// wait to be seen.
constexpr int kLockPollSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
constexpr int kLongestLockPoll = 50;
// Pauses before a run's next attempt, milliseconds.
constexpr int kRetryPauses[] = {2, 5, 10, 20, 40};

int lockPollMs(int attempt)
{
    constexpr int count = static_cast<int>(sizeof(kLockPollSteps) / sizeof(kLockPollSteps[0]));
    return attempt < count ? kLockPollSteps[attempt] : kLongestLockPoll;
}

bool toldToGiveUp(const std::atomic<int>* giveUp)
{
    return (giveUp != nullptr && giveUp->load(std::memory_order_acquire) > 0) || Thread::currentStopRequested();
}

// The end of the present wait: the run's, or the thread's wait after the
// lock was first refused.
LockClock::time_point lockWaitEnd()
{
    const LockClock::time_point own = lockRefusedAt + std::chrono::milliseconds(threadLockWaitMs);
    return runDeadlineSet ? std::min(own, runDeadline) : own;
}

int waitForLock(void* context, int attempt)
{
    const auto* giveUp = static_cast<const std::atomic<int>*>(context);
    if (toldToGiveUp(giveUp))
        return 0;
    const LockClock::time_point now = LockClock::now();
    if (attempt == 0)
        lockRefusedAt = now;
    const LockClock::time_point end = lockWaitEnd();
    if (now >= end)
        return 0;
    const auto pause = std::min<LockClock::duration>(std::chrono::milliseconds(lockPollMs(attempt)), end - now);
    std::this_thread::sleep_for(pause);
    return 1;
}

}  // namespace

int lockWaitMs()
{
    return threadLockWaitMs;
}

LockWaitScope::LockWaitScope(int ms) : previous_(threadLockWaitMs)
{
    threadLockWaitMs = std::max(ms, 0);
}

LockWaitScope::~LockWaitScope()
{
    threadLockWaitMs = previous_;
}

LockWaitBudget::LockWaitBudget() : outermost_(!runDeadlineSet)
{
    if (outermost_)
    {
        runDeadline = LockClock::now() + std::chrono::milliseconds(threadLockWaitMs);
        runDeadlineSet = true;
    }
}

LockWaitBudget::~LockWaitBudget()
{
    if (outermost_)
        runDeadlineSet = false;
}

bool LockWaitBudget::retryAfterRefusal()
{
    if (Thread::currentStopRequested())
        return false;
    const LockClock::time_point now = LockClock::now();
    if (now >= runDeadline)
        return false;
    constexpr int count = static_cast<int>(sizeof(kRetryPauses) / sizeof(kRetryPauses[0]));
    const int pauseMs = kRetryPauses[std::min(retries_, count - 1)];
    ++retries_;
    std::this_thread::sleep_for(std::min<LockClock::duration>(std::chrono::milliseconds(pauseMs), runDeadline - now));
    return true;
}

bool isLockRefusal(int code)
{
    return (code & 0xFF) == SQLITE_BUSY;
}

void installLockWait(sqlite3* db, const std::atomic<int>* giveUp)
{
    if (db != nullptr)
        sqlite3_busy_handler(db, &waitForLock, const_cast<std::atomic<int>*>(giveUp));
}

}  // namespace groovedb
