// Host MIDI and state crossing from the host's threads to the message thread.
#include "tests/effects/plugin/EngineProcessor.h"
#include "effects/plugin/HostEventsReceiver.h"

#include "tools/testhost/AllocationCounter.h"
#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct RecordingDelegate : qz::HostEventsReceiver::Delegate
{
    void handleHostMidiMessage(const juce::MidiMessage& message) override
    {
        notes.push_back(message.getNoteNumber());
    }
    void handleHostState(const juce::MemoryBlock& block) override
    {
        states.push_back(block.toString().toStdString());
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> notes;
    std::vector<std::string> states;
    std::vector<std::thread::id> threads;
};

void onOtherThread(const std::function<void()>& work)
{
    std::thread other(work);
    other.join();
}

juce::MidiBuffer block(std::initializer_list<int> notes)
{
    juce::MidiBuffer midi;
    int time = 0;
    for (int note : notes)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), time++);
    return midi;
}

class HostEventsTest : public MessageLoopTest
{
protected:
    void SetUp() override { receiver.setDelegate(&delegate); }
    RecordingDelegate delegate;
    qz::HostEventsReceiver receiver;
};

// A host fills the same buffer every block: after a post its storage is still
// there, so neither the post nor the host's next fill allocates, whether the
// message thread keeps up or falls behind; a block larger than a slot arrives
// cut to it, the rest counted.
TEST_F(HostEventsTest, NeitherThePostNorTheHostsNextFillAllocates)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    int64_t allocations = 0;
    onOtherThread([&] {
        juce::MidiBuffer midi;
        midi.ensureSize(256);
        for (int b = 0; b < 3000; ++b)
        {
            testhost::AllocationScope scope;
            midi.addEvent(juce::MidiMessage::noteOn(1, 36 + b % 40, 1.0f), 0);
            midi.addEvent(juce::MidiMessage::noteOff(1, 36 + b % 40), 10);
            receiver.postMidi(midi);
            allocations += scope.stop().allocations;
            EXPECT_TRUE(midi.isEmpty());
        }
    });
    EXPECT_EQ(allocations, 0);
    ASSERT_TRUE(pumpUntil([&] { return delegate.notes.size() == 2u * qz::HostEventsReceiver::kMidiPoolSize; }));

    delegate.notes.clear();
    onOtherThread([&] {
        juce::MidiBuffer midi;
        for (int i = 0; i < 300; ++i)
            midi.addEvent(juce::MidiMessage::noteOn(1, i % 128, 1.0f), i);
        receiver.postMidi(midi);
    });
    constexpr size_t kFit = qz::HostEventsReceiver::kMidiSlotBytes / (4 + 2 + 3);
    ASSERT_TRUE(pumpUntil([&] { return delegate.notes.size() == kFit; }));
    EXPECT_EQ(receiver.getDroppedMidiEvents(), int64_t(300 - kFit));
}

TEST_F(HostEventsTest, BlocksArriveInPostingOrderAndTheCallersBufferIsEmptied)
{
    onOtherThread([&] {
        juce::MidiBuffer empty;
        receiver.postMidi(empty);
        for (int b = 0; b < 3; ++b)
        {
            auto midi = block({b * 10 + 1, b * 10 + 2});
            receiver.postMidi(midi);
            EXPECT_TRUE(midi.isEmpty());
        }
    });
    EXPECT_TRUE(delegate.notes.empty()) << "delivered on the message thread, not the poster's";
    ASSERT_TRUE(pumpUntil([&] { return delegate.notes.size() == 6; }));
    EXPECT_EQ(delegate.notes, (std::vector<int>{1, 2, 11, 12, 21, 22}));
    EXPECT_EQ(receiver.getDroppedMidiBlocks(), 0);
}

TEST_F(HostEventsTest, AFullMidiPoolDropsAndCountsUntilADispatchFreesSlots)
{
    onOtherThread([&] {
        for (int b = 0; b <= qz::HostEventsReceiver::kMidiPoolSize; ++b)
        {
            auto midi = block({b % 128});
            receiver.postMidi(midi);
        }
    });
    EXPECT_EQ(receiver.getDroppedMidiBlocks(), 1);
    ASSERT_TRUE(pumpUntil([&] { return delegate.notes.size() == qz::HostEventsReceiver::kMidiPoolSize; }));
    onOtherThread([&] {
        auto midi = block({60});
        receiver.postMidi(midi);
    });
    ASSERT_TRUE(pumpUntil([&] { return delegate.notes.size() == qz::HostEventsReceiver::kMidiPoolSize + 1; }));
    EXPECT_EQ(delegate.notes.back(), 60);
    EXPECT_EQ(receiver.getDroppedMidiBlocks(), 1);
}

TEST_F(HostEventsTest, A17thWaitingStateReplacesTheOldestAndTheNewestArrivesLast)
{
    onOtherThread([&] {
        for (int s = 1; s <= 17; ++s)
        {
            const std::string text = "state" + std::to_string(s);
            receiver.postState(text.data(), text.size());
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return delegate.states.size() == 16; }));
    pump(50);
    ASSERT_EQ(delegate.states.size(), 16u);
    EXPECT_EQ(delegate.states.front(), "state2");
    EXPECT_EQ(delegate.states.back(), "state17");
    EXPECT_EQ(receiver.getReplacedStates(), 1);
}

TEST_F(HostEventsTest, OfflineAStateIsHandledBeforePostStateReturns)
{
    testplugin::EngineProcessor processor(0);
    processor.setNonRealtime(true);
    receiver.setProcessor(&processor);
    std::thread::id poster;
    size_t handledBeforeReturn = 0;
    onOtherThread([&] {
        poster = std::this_thread::get_id();
        receiver.postState("abc", 3);
        handledBeforeReturn = delegate.states.size();
    });
    EXPECT_EQ(handledBeforeReturn, 1u);
    EXPECT_EQ(delegate.threads.front(), poster);
}

}  // namespace
