// The framework's thread classes under ThreadSanitizer: any data race fails
// the program. The test's own thread is the message thread throughout.
#include "effects/runtime/RealtimeSafeNotifier.h"
#include "effects/runtime/StringBroadcaster.h"
#include "effects/runtime/Worker.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using qz::DispatcherThread;
using qz::RealtimeSafeNotifier;

// Drives notifiers, broadcasts and workers from several threads at once while the test's thread
// pumps messages, so that a race detector sees real overlap. The fixture supplies the message
// loop, and nothing queued for the message thread runs until a test pumps it. Plain counters and
// vectors are touched on that thread alone, while atomics or joins cover what crosses threads.
// Tests therefore join their helper threads first and then pump until the expected deliveries have
// arrived.
class MessageThreadTest : public testing::Test
{
protected:
    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    // The condition is tested before the clock, so one that already holds succeeds without
    // pumping. The time-out is looked at between slices of 5 ms and can be overrun by one slice.
    template <typename Done>
    static bool pumpUntil(Done done, int timeoutMilliseconds = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pump(5);
        }
        return true;
    }

private:
    // Lives as long as the fixture, so the message manager exists before a test body starts and
    // until its locals are gone.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

// Counts its calls on the message thread; the audio side only notifies.
struct CountingNotifier : RealtimeSafeNotifier
{
    void handleNotification() override { ++calls; }
    int calls = 0;  // message thread only
};

class RuntimeThreadsConcurrency : public MessageThreadTest
{
};

TEST_F(RuntimeThreadsConcurrency, AudioThreadNotifiesWhileTheMessageThreadCreatesAndDestroysNotifiers)
{
    constexpr int kSteady = 8;
    std::vector<std::unique_ptr<CountingNotifier>> steady;
    for (int i = 0; i < kSteady; ++i)
        steady.push_back(std::make_unique<CountingNotifier>());

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread audio([&] {
        // An audio thread's pace: a burst of notifications per 1 ms block.
        while (!stop.load(std::memory_order_acquire))
        {
            // The vector itself is read here without a lock, which holds only because steady is
            // not changed until this thread has been joined.
            for (auto& notifier : steady)
                notifier->notify();
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    std::mt19937 random(85);
    std::vector<std::unique_ptr<CountingNotifier>> transient;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end)
    {
        // Creates or removes at random with at most 20 alive, so the set of notifiers keeps
        // changing while the audio thread notifies the steady ones.
        if (transient.size() < 20 && random() % 2 == 0)
            transient.push_back(std::make_unique<CountingNotifier>());
        else if (!transient.empty())
            transient.erase(transient.begin() + static_cast<long>(random() % transient.size()));
        if (!transient.empty())
            transient[random() % transient.size()]->notify();  // handled at once here
        pump(2);
    }
    stop = true;
    audio.join();
    transient.clear();

    // Guards the comparison below: with too few rounds, a count smaller than rounds would say
    // little about merging.
    ASSERT_GT(rounds, 100);
    // The last notifications reach every steady notifier.
    EXPECT_TRUE(pumpUntil([&] {
        for (auto& notifier : steady)
            if (notifier->isNotificationPending())
                return false;
        return true;
    }));
    for (auto& notifier : steady)
    {
        EXPECT_GT(notifier->calls, 10);
        // Each round notifies a notifier once, so calls could at most equal rounds; being strictly
        // lower proves that some notifications were merged.
        EXPECT_LT(notifier->calls, rounds.load());  // coalesced per pass
    }
}

// The dispatcher stops with the last notifier and starts with the next, over
// and over, while passes are still queued and notifications still arrive.
TEST_F(RuntimeThreadsConcurrency, DispatcherStopsAndRestartsWhilePassesArePending)
{
    int handled = 0;
    for (int i = 0; i < 40; ++i)
    {
        auto notifier = std::make_unique<CountingNotifier>();
        std::thread audio([&] {
            for (int k = 0; k < 50; ++k)
                notifier->notify();
        });
        audio.join();
        // Even rounds let the notification be handled before the notifier goes. Odd rounds never
        // run the loop, so the notifier is destroyed with its notification still outstanding.
        if (i % 2 == 0)
            pumpUntil([&] { return !notifier->isNotificationPending(); });
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(25));  // a pass queued, not run
        handled += notifier->calls;
        notifier.reset();
        EXPECT_FALSE(DispatcherThread::getInstance().isThreadRunning());
    }
    // Runs whatever the odd rounds left queued, now that their notifiers no longer exist.
    pump(50);
    // The 20 even rounds contribute at least one call each; 50 notifications may merge into a
    // single call.
    EXPECT_GE(handled, 20);
}

TEST_F(RuntimeThreadsConcurrency, BroadcastsFromSeveralThreadsReachTheMessageThread)
{
    struct Counter : qz::StringBroadcaster::Listener
    {
        void messageReceived(const juce::String&) override { ++received; }
        int received = 0;
    } counter;
    qz::StringBroadcaster broadcaster;
    // Registered before any sender starts, so no message can be missed. The counter is declared
    // before the broadcaster and therefore outlives it.
    broadcaster.addListener(&counter);

    constexpr int kThreads = 3;
    constexpr int kEach = 2000;
    std::vector<std::thread> senders;
    // t is captured by value because the loop goes on changing it while the thread runs.
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&broadcaster, t] {
            for (int i = 0; i < kEach; ++i)
                broadcaster.broadcast(juce::String(t) + ":" + juce::String(i));
        });
    // The result is ignored on purpose: this only makes receiving overlap with sending. The check
    // after the joins decides.
    pumpUntil([&] { return counter.received == kThreads * kEach; }, 300);
    for (auto& sender : senders)
        sender.join();
    // Exactly 3 * 2000 = 6000 messages must arrive; a lost one runs into the time-out.
    EXPECT_TRUE(pumpUntil([&] { return counter.received == kThreads * kEach; }));
}

TEST_F(RuntimeThreadsConcurrency, WorkersCompleteWhileTheirOwnerWaits)
{
    struct Job : qz::Worker::Job
    {
        Job(std::vector<int>& results, int input) : qz::Worker::Job("square"), results(results), input(input) {}
        void run() override { result = input * input; }
        void completed() override { results.push_back(result); }
        // Refers to a vector declared outside the registry's scope, so it still exists when the
        // last job completes.
        std::vector<int>& results;  // message thread only
        int input;
        int result = 0;  // written on the worker thread, read on the message thread
    };
    std::vector<int> results;
    {
        qz::WorkerRegistry registry(-1);
        for (int i = 0; i < 16; ++i)
        {
            new qz::Worker(new Job(results, i), registry);
            // Pumping after every fourth start lets early workers complete while later ones are
            // still being created.
            if (i % 4 == 0)
                pump(1);
        }
        EXPECT_TRUE(registry.waitForAll());
    }
    // Workers finish in any order. Sorting puts the squares of 0 to 15 in ascending order, so
    // index i must hold i * i.
    std::sort(results.begin(), results.end());
    ASSERT_EQ(results.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(results[static_cast<size_t>(i)], i * i);
}

}  // namespace
