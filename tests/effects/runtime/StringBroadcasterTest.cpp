// The string broadcaster: messages from other threads reach the listeners on
// the message thread in order, before anything broadcast there later, and
// broadcasts from several threads at once lose nothing.
#include "effects/runtime/StringBroadcaster.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using qz::StringBroadcaster;

// Every listener writes into one shared log, "<name>:<message>".
struct LoggingListener : StringBroadcaster::Listener
{
    LoggingListener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

    void messageReceived(const juce::String& message) override
    {
        // The flag is never set back, so a single call on a wrong thread is still visible when the
        // test ends.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            offMessageThread = true;
        log.push_back(name + ":" + message.toStdString());
    }

    std::string name;
    // Neither owned nor locked. The vector must outlive the listener, and the tests depend on
    // every delivery happening on the message thread; pushes from two threads would race.
    std::vector<std::string>& log;
    bool offMessageThread = false;
};

class StringBroadcasterTest : public MessageLoopTest
{
};

TEST_F(StringBroadcasterTest, MessagesFromAWorkerArriveInOrderBeforeLaterOnes)
{
    StringBroadcaster broadcaster;
    std::vector<std::string> log;
    LoggingListener first("first", log);
    LoggingListener second("second", log);
    broadcaster.addListener(&first);
    broadcaster.addListener(&second);

    // The join guarantees that both messages have been broadcast before the test goes on. The
    // message loop has not run since, so the log must still be empty.
    std::thread([&] {
        broadcaster.broadcast("one");
        broadcaster.broadcast("two");
    }).join();
    EXPECT_TRUE(log.empty());
    // A broadcast on the message thread delivers at once, and first hands out what is queued. That
    // is why "one" and "two" arrive ahead of "three" without any pumping.
    broadcaster.broadcast("three");

    // The last added listener hears each message first.
    const std::vector<std::string> expected = {"second:one",   "first:one",   "second:two",
                                               "first:two",    "second:three", "first:three"};
    EXPECT_EQ(log, expected);
    pump(50);  // the queued update finds nothing left
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(first.offMessageThread);
    EXPECT_FALSE(second.offMessageThread);
}

TEST_F(StringBroadcasterTest, QueuedMessagesArriveThroughTheMessageLoop)
{
    StringBroadcaster broadcaster;
    std::vector<std::string> log;
    LoggingListener listener("l", log);
    broadcaster.addListener(&listener);
    // No later broadcast follows here to flush the queue, so the message can arrive only through
    // the loop that pumpUntil runs.
    std::thread([&] { broadcaster.broadcast("late"); }).join();
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"l:late"});
}

TEST_F(StringBroadcasterTest, TwoThreadsBroadcastingAtOnceLoseNothing)
{
    StringBroadcaster broadcaster;
    std::vector<std::string> log;
    LoggingListener listener("l", log);
    broadcaster.addListener(&listener);

    constexpr int kPerThread = 3000;
    // Each sender counts itself in and waits for the other. Without this gate one thread could
    // finish its 3000 messages before the other starts, and the appends would never overlap.
    std::atomic<int> ready{0};
    auto sender = [&](char tag) {
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        for (int i = 0; i < kPerThread; ++i)
            broadcaster.broadcast(juce::String::charToString(tag) + juce::String(i));
    };
    std::thread a(sender, 'a');
    std::thread b(sender, 'b');
    // The message thread drains the queue while both threads append.
    pumpUntil([&] { return log.size() == 2 * kPerThread; }, 200);
    // The pump above may run out of time, so its result is ignored. Only after both joins is it
    // certain that all 6000 messages have been sent, and the pump that follows is the one that
    // must succeed.
    a.join();
    b.join();
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2 * kPerThread; }));

    // Each sender's messages arrive complete and in its own order.
    int nextA = 0;
    int nextB = 0;
    for (const auto& entry : log)
    {
        // An entry reads like "l:a17": the sender's tag is at index 2 and its number starts at
        // index 3. How the two senders interleave is not fixed, so each has its own counter.
        const char tag = entry.at(2);
        const int number = std::stoi(entry.substr(3));
        ASSERT_EQ(number, tag == 'a' ? nextA : nextB) << entry;
        ++(tag == 'a' ? nextA : nextB);
    }
    EXPECT_EQ(nextA, kPerThread);
    EXPECT_EQ(nextB, kPerThread);
}

TEST_F(StringBroadcasterTest, AListenerMayRemoveListenersWhileCalled)
{
    StringBroadcaster broadcaster;
    std::vector<std::string> log;
    LoggingListener first("first", log);
    LoggingListener second("second", log);
    struct Remover : StringBroadcaster::Listener
    {
        void messageReceived(const juce::String&) override
        {
            // Takes two listeners out, itself included, while the broadcaster is still going
            // through its list, so that walk must cope with a list that shrinks under it.
            broadcaster->removeListener(this);
            broadcaster->removeListener(victim);
        }
        StringBroadcaster* broadcaster = nullptr;
        StringBroadcaster::Listener* victim = nullptr;
    } remover;
    remover.broadcaster = &broadcaster;
    remover.victim = &first;
    broadcaster.addListener(&first);
    broadcaster.addListener(&second);
    // Added last and therefore called first: "first" is already gone when its turn for "x" would
    // come, and the remover never hears "y". Only "second" logs both.
    broadcaster.addListener(&remover);

    broadcaster.broadcast("x");
    broadcaster.broadcast("y");
    EXPECT_EQ(log, (std::vector<std::string>{"second:x", "second:y"}));
}

}  // namespace
