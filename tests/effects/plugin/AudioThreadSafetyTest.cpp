// The audio thread's share of setup switching and host events, measured:
// no allocation, no blocking lock and no deletion while the message thread
// loads setups and posts states.
#include "tests/effects/plugin/EngineProcessor.h"
#include "effects/plugin/HostEventsReceiver.h"
#include "tests/effects/plugin/TestSetup.h"

#include "tools/testhost/AllocationCounter.h"
#include "tools/testhost/LockCounter.h"
#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using testplugin::ThreadMarks;

// One buffer of this size holds 16 * 16384 floats, which is 1 MiB.
constexpr int kChannels = 16;
constexpr int kSamples = 16384;

juce::AudioProcessor::BusesLayout wideLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::discreteChannels(kChannels));
    layout.outputBuses.add(juce::AudioChannelSet::discreteChannels(kChannels));
    return layout;
}

// Returns a raw pointer that the engine takes over. The test never deletes a setup itself and only
// counts the deletions.
testplugin::TestSetup* wideSetup(float tail)
{
    auto* setup = new testplugin::TestSetup;
    setup->engine.channels = kChannels;
    setup->engine.tail = tail;
    setup->engine.decay = 0.9999f;
    setup->setBusesLayout(wideLayout());
    setup->setSampleRate(48000.0f);
    return setup;
}

class AudioThreadSafetyTest : public MessageLoopTest
{
};

TEST_F(AudioThreadSafetyTest, BlocksOfSixteenChannelsNeitherAllocateLockNorDelete)
{
    // Without a working counter the zero allocations expected below would prove nothing.
    ASSERT_TRUE(testhost::AllocationCounter::available());
    testplugin::EngineProcessor processor(4);
    // A first setup is in place before the audio thread starts, so the very first load in the loop
    // already replaces one.
    processor.engine.setPendingSetup(wideSetup(1.0f), 2);
    processor.engine.commitPending(nullptr);
    qz::HostEventsReceiver receiver;
    struct Delegate : qz::HostEventsReceiver::Delegate
    {
        void handleHostMidiMessage(const juce::MidiMessage&) override { ++messages; }
        void handleHostState(const juce::MemoryBlock&) override { ++states; }
        // Plain ints suffice only while both handlers run on the thread that later reads the
        // counts.
        int messages = 0;
        int states = 0;
    } delegate;
    receiver.setDelegate(&delegate);

    std::atomic<bool> running{true};
    std::atomic<int64_t> allocations{0}, locks{0}, blocks{0};
    std::thread audio([&] {
        // Marks this thread so that a setup deleted on it can be counted. The mark is cleared at
        // the end because a thread id may be reused once its thread is gone.
        ThreadMarks::audioThread() = std::this_thread::get_id();
        juce::AudioBuffer<float> buffer(kChannels, kSamples);
        juce::MidiBuffer midi;
        // Reserves the event storage before the measured part begins.
        midi.ensureSize(256);
        const auto layout = wideLayout();
        while (running.load())
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);  // the host's part: not measured
            buffer.clear();
            // The measured part runs from here to the two stop calls: committing a pending setup,
            // processing a block and posting its MIDI.
            testhost::AllocationScope allocationScope;
            testhost::LockScope lockScope;
            processor.engine.commitJob.runPending(&processor, true);
            processor.engine.process(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), kSamples,
                                     layout, 48000.0);
            receiver.postMidi(midi);
            locks += lockScope.stop();
            allocations += allocationScope.stop().allocations;
            ++blocks;
            midi.clear();
        }
        ThreadMarks::audioThread() = std::thread::id{};
    });

    // The deletion count is shared beyond this test, so only the difference counts.
    const int deletedBefore = ThreadMarks::deleted().load();
    // Twelve loads replace twelve setups: the initial one and the first eleven loaded here. The
    // twelfth stays active, which is why exactly 12 deletions are expected.
    for (int load = 0; load < 12; ++load)
    {
        processor.engine.setPendingSetup(wideSetup(0.5f), 2);
        processor.engine.commitJob.postAndWait(&processor);
        const char state[] = "state";
        // The state comes from a third thread, joined at once so that the local array outlives its
        // use.
        std::thread([&] { receiver.postState(state, sizeof state); }).join();
        pump(5);
    }
    // Replaced setups ring out only while blocks are processed, so the audio thread keeps running
    // here before it is stopped.
    pumpUntil([&] { return blocks.load() > 40; }, 5000);
    running = false;
    audio.join();
    // Pumping continues after the join because the deletions are left to the message thread.
    pumpUntil([&] { return ThreadMarks::deleted().load() >= deletedBefore + 12; });

    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
    EXPECT_EQ(ThreadMarks::deletedOnAudioThread().load(), 0);
    EXPECT_EQ(ThreadMarks::deleted().load(), deletedBefore + 12) << "every replaced setup rang out and went";
    EXPECT_EQ(processor.engine.getNumRinging(), 0);
    EXPECT_EQ(delegate.states, 12);
    EXPECT_GT(delegate.messages, 0);
}

}  // namespace
