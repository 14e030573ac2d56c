// The realtime-safe notifier: handled at once on the message thread, later on
// the message thread from any other thread, coalesced per pass, and never
// allocating or locking off the message thread; the dispatcher thread's life.
#include "effects/runtime/RealtimeSafeNotifier.h"

#include "tools/testhost/AllocationCounter.h"
#include "tools/testhost/LockCounter.h"
#include "tests/effects/runtime/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using qz::DispatcherThread;
using qz::RealtimeSafeNotifier;

// Counts its calls through the default handler's callback and notes whether
// every call came on the message thread.
struct CountingNotifier : RealtimeSafeNotifier
{
    CountingNotifier()
    {
        callback = [this] {
            ++calls;
            if (!juce::MessageManager::existsAndIsCurrentThread())
                offMessageThread = true;
        };
    }

    std::atomic<int> calls{0};
    std::atomic<bool> offMessageThread{false};
};

void notifyFromAnotherThread(RealtimeSafeNotifier& notifier, int times = 1)
{
    std::thread([&] {
        for (int i = 0; i < times; ++i)
            notifier.notify();
    }).join();
}

// Long enough for the dispatcher to have posted its pass (20 ms polls).
constexpr int kDispatcherPostsPassMilliseconds = 80;

class RealtimeSafeNotifierTest : public MessageLoopTest
{
};

TEST_F(RealtimeSafeNotifierTest, NotifyOnTheMessageThreadHandlesBeforeReturning)
{
    CountingNotifier notifier;
    notifier.notify();
    EXPECT_EQ(notifier.calls, 1);
    EXPECT_FALSE(notifier.isNotificationPending());
}

TEST_F(RealtimeSafeNotifierTest, NotifyFromAnotherThreadIsHandledLaterOnTheMessageThread)
{
    CountingNotifier notifier;
    notifyFromAnotherThread(notifier);
    EXPECT_EQ(notifier.calls, 0);
    EXPECT_TRUE(notifier.isNotificationPending());

    ASSERT_TRUE(pumpUntil([&] { return notifier.calls == 1; }));
    EXPECT_FALSE(notifier.offMessageThread);
    EXPECT_FALSE(notifier.isNotificationPending());
}

TEST_F(RealtimeSafeNotifierTest, TenNotificationsBeforeOnePassGiveOneCall)
{
    CountingNotifier notifier;
    CountingNotifier other;
    notifyFromAnotherThread(notifier, 10);
    notifyFromAnotherThread(other, 3);
    pump(150);
    // One pass served both notifiers.
    EXPECT_EQ(notifier.calls, 1);
    EXPECT_EQ(other.calls, 1);

    notifyFromAnotherThread(notifier);
    ASSERT_TRUE(pumpUntil([&] { return notifier.calls == 2; }));
    EXPECT_EQ(other.calls, 1);
}

TEST_F(RealtimeSafeNotifierTest, NotifierDestroyedBeforeThePassIsNotCalled)
{
    CountingNotifier keeper;  // keeps the dispatcher running
    std::atomic<bool> called{false};
    auto notifier = std::make_unique<RealtimeSafeNotifier>();
    notifier->callback = [&] { called = true; };
    notifyFromAnotherThread(*notifier);
    juce::Thread::sleep(kDispatcherPostsPassMilliseconds);
    notifier.reset();
    pump(100);
    EXPECT_FALSE(called);
}

TEST_F(RealtimeSafeNotifierTest, LastNotifierStopsTheDispatcherAndTheNextStartsIt)
{
    auto& dispatcher = DispatcherThread::getInstance();
    ASSERT_EQ(dispatcher.getNumNotifiers(), 0);
    EXPECT_EQ(dispatcher.getThreadName(), "RealtimeSafeNotifier dispatcher");

    auto first = std::make_unique<CountingNotifier>();
    auto second = std::make_unique<CountingNotifier>();
    EXPECT_TRUE(dispatcher.isThreadRunning());
    first.reset();
    EXPECT_TRUE(dispatcher.isThreadRunning());
    second.reset();
    EXPECT_FALSE(dispatcher.isThreadRunning());

    CountingNotifier again;
    EXPECT_TRUE(dispatcher.isThreadRunning());
    notifyFromAnotherThread(again);
    EXPECT_TRUE(pumpUntil([&] { return again.calls == 1; }));
}

// The dispatcher hands its pass over without waiting for the message thread,
// so the message thread can stop it while a pass is queued.
TEST_F(RealtimeSafeNotifierTest, DestroyingTheLastNotifierWhileAPassIsPendingReturnsQuickly)
{
    auto notifier = std::make_unique<CountingNotifier>();
    notifyFromAnotherThread(*notifier);
    juce::Thread::sleep(kDispatcherPostsPassMilliseconds);

    const auto start = std::chrono::steady_clock::now();
    notifier.reset();
    EXPECT_LT(millisecondsSince(start), 100.0);
    EXPECT_FALSE(DispatcherThread::getInstance().isThreadRunning());
    pump(50);  // the queued pass finds nothing to do
}

// What a subclass's destructor uses to drop a raised notification.
TEST_F(RealtimeSafeNotifierTest, TakenNotificationIsNotDelivered)
{
    CountingNotifier notifier;
    notifyFromAnotherThread(notifier);
    EXPECT_TRUE(notifier.takePending());
    EXPECT_FALSE(notifier.takePending());
    pump(100);
    EXPECT_EQ(notifier.calls, 0);
}

// A notifier whose handler may destroy itself and one other notifier.
struct ScriptedNotifier : RealtimeSafeNotifier
{
    void handleNotification() override
    {
        ++calls;
        if (owner == nullptr)
            return;
        auto* list = owner;
        auto* other = victim;
        std::erase_if(*list, [self = this, other](const auto& n) { return n.get() == self || n.get() == other; });
        // `this` is gone here.
    }

    int calls = 0;
    std::vector<std::unique_ptr<ScriptedNotifier>>* owner = nullptr;
    ScriptedNotifier* victim = nullptr;
};

// A handler may destroy notifiers, its own included, while the pass runs; the
// pass still reaches every other pending notifier exactly once.
TEST_F(RealtimeSafeNotifierTest, HandlersMayDestroyNotifiersDuringAPass)
{
    std::vector<std::unique_ptr<ScriptedNotifier>> notifiers;
    for (int i = 0; i < 8; ++i)
        notifiers.push_back(std::make_unique<ScriptedNotifier>());
    // The pass walks in address order: the first one visited destroys itself
    // and the last one, which has not been visited yet.
    std::vector<ScriptedNotifier*> byAddress;
    for (auto& notifier : notifiers)
        byAddress.push_back(notifier.get());
    std::sort(byAddress.begin(), byAddress.end());
    ScriptedNotifier* destroyer = byAddress.front();
    destroyer->owner = &notifiers;
    destroyer->victim = byAddress.back();
    const std::vector<ScriptedNotifier*> survivors(byAddress.begin() + 1, byAddress.end() - 1);

    for (auto& notifier : notifiers)
        notifyFromAnotherThread(*notifier);
    ASSERT_TRUE(pumpUntil([&] { return notifiers.size() == 6; }));
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(survivors.begin(), survivors.end(), [](auto* n) { return n->calls > 0; });
    }));
    pump(60);
    for (auto* survivor : survivors)
        EXPECT_EQ(survivor->calls, 1);
}

// What an audio thread may do: no heap, no lock, over many calls.
TEST_F(RealtimeSafeNotifierTest, NotifyOffTheMessageThreadNeitherAllocatesNorLocks)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    CountingNotifier notifier;
    testhost::AllocationCounts allocations;
    int64_t locks = -1;
    std::thread([&] {
        testhost::LockScope lockScope;
        testhost::AllocationScope allocationScope;
        for (int i = 0; i < 100000; ++i)
            notifier.notify();
        allocations = allocationScope.stop();
        locks = lockScope.stop();
    }).join();
    EXPECT_EQ(allocations.allocations, 0);
    EXPECT_EQ(allocations.frees, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_TRUE(pumpUntil([&] { return notifier.calls == 1; }));
}

// Without a message manager every thread handles its own notifications.
TEST(RealtimeSafeNotifierWithoutMessageManager, HandlesAtOnceOnTheCallingThread)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    RealtimeSafeNotifier notifier;
    std::thread::id handledOn;
    notifier.callback = [&] { handledOn = std::this_thread::get_id(); };
    std::thread::id caller;
    std::thread([&] {
        caller = std::this_thread::get_id();
        notifier.notify();
    }).join();
    EXPECT_EQ(handledOn, caller);
    EXPECT_FALSE(notifier.isNotificationPending());
}

}  // namespace
