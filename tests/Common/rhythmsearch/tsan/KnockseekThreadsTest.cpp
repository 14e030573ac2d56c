// The tap recorder across threads: a real-time thread taps at 1 kHz (as the
// host's processing thread delivers notes) and an audio thread plays the
// loop while the GUI thread idles, restarts and stops the recorder. Built
// twice: under ThreadSanitizer (any report fails), and in the normal build,
// where the tapping thread's allocations and mutex locks are counted.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cmath>
#include <thread>

#include "tests/Common/rhythmsearch/KnockseekFakes.h"

#ifdef KNOCKSEEK_COUNTERS
#include "tools/testhost/AllocationCounter.h"
#include "tools/testhost/LockCounter.h"
#endif

using namespace rhythmtest;

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kWarmUpTaps = 20;

// The calling thread's own CPU time: what a call costs, without the time a
// loaded machine (or its hypervisor) lets other work run meanwhile.
long long threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

struct Switches
{
    long voluntary = 0;     // the thread waited
    long involuntary = 0;   // the scheduler took the processor away
};

Switches switchesOfThisThread()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

TEST(KnockseekThreads, ARealTimeTapperNeverWaitsWhileTheGuiRestartsAndStops)
{
    FakeTapProvider provider;
    Knockseek recorder(provider);
    recorder.startTapping();

    std::atomic<bool> done {false};
    std::atomic<long> taps {0};
    std::atomic<long> blockingCalls {0};          // a voluntary switch inside a call
    std::atomic<long long> longestCallNs {0};
    std::atomic<long long> allocations {-1};
    std::atomic<long long> locks {-1};

    std::thread tapper([&] {
#ifdef KNOCKSEEK_COUNTERS
        testhost::AllocationScope allocationScope;
        testhost::LockScope lockScope;
#endif
        auto next = Clock::now();
        long long longest = 0;
        while (!done.load(std::memory_order_acquire))
        {
            const Switches before = switchesOfThisThread();
            const long long start = threadCpuNs();
            recorder.recordTap(100, 36 + static_cast<int>(taps.load() % 3), false, 0.01);
            const long long took = threadCpuNs() - start;
            const Switches after = switchesOfThisThread();
            if (after.voluntary != before.voluntary)
                blockingCalls.fetch_add(1);
            // A call the scheduler interrupted says nothing about the code, nor
            // do the first calls, which touch the rings' pages for the first time.
            if (after.involuntary == before.involuntary && taps.load() >= kWarmUpTaps)
                longest = std::max(longest, static_cast<long long>(took));
            taps.fetch_add(1);
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
        longestCallNs.store(longest);
#ifdef KNOCKSEEK_COUNTERS
        locks.store(lockScope.stop());
        allocations.store(allocationScope.stop().allocations);
#endif
    });
    std::atomic<long> blocks {0};
    std::thread audio([&] {
        while (!done.load(std::memory_order_acquire))
        {
            provider.playBlock();
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    // The GUI thread: the clock runs through a two-bar loop at 120 beats per
    // minute; idle every 2 ms, a restart every 60 ms, a stop and a start
    // once in the middle.
    const auto begin = Clock::now();
    int restarts = 0;
    bool stoppedOnce = false;
    while (Clock::now() - begin < std::chrono::milliseconds(600))
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        provider.position.store(std::fmod(seconds * 2.0, 8.0));
        recorder.idle();
        const int due = static_cast<int>(seconds / 0.06);
        if (due > restarts)
        {
            restarts = due;
            recorder.restart();
        }
        if (!stoppedOnce && seconds > 0.3)
        {
            stoppedOnce = true;
            recorder.stopTapping();
            recorder.startTapping();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    recorder.stopTapping();
    done.store(true, std::memory_order_release);
    tapper.join();
    audio.join();

    EXPECT_GT(taps.load(), 300);
    EXPECT_GT(blocks.load(), 300);
    EXPECT_GE(provider.handOvers, 2);
    // The call's time is a figure for the log, not a bound, as sanitizers and
    // load decide it.
    std::printf("longest tap call: %lld ns of the tapping thread's CPU time\n", longestCallNs.load());
#ifdef KNOCKSEEK_COUNTERS
    // Never waiting is proven in the counting build: no voluntary switch, no
    // allocation and no lock inside a call. Under ThreadSanitizer the runtime's
    // own internal locks may put a call to sleep, so the switch count proves
    // nothing there; that build fails on any report instead.
    EXPECT_EQ(blockingCalls.load(), 0);
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(allocations.load(), 0);
    }
    EXPECT_EQ(locks.load(), 0);
#endif
    EXPECT_FALSE(recorder.isTapping());
}

}  // namespace
