// The processor base: host parameter and state changes performed on the
// message thread (at once offline or on that thread), MIDI of consecutive
// blocks delivered in time order, flags and listeners; and the four watchers.
#include "tools/testhost/AllocationCounter.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "effects/plugin/ProcessorWatchers.h"
#include "tests/effects/plugin/RecordingProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using processortest::RecordingProcessor;

// Most tests call a RecordingProcessor, or a watcher attached to it, from a short-lived second
// thread, then pump the message loop on the test thread and compare what was recorded. The test
// thread is the message thread, so work posted from elsewhere can arrive only while it pumps. A
// deferred call is therefore checked twice: no effect before pumping, the full effect after it.
// The layout and transport watchers have two callbacks per change, one on the calling thread and
// one through the loop, and their tests record the two separately.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

class ProAudioProcessorTest : public MessageLoopTest
{
protected:
    // Runs `work` on a thread of its own and waits for it.
    static void onOtherThread(const std::function<void()>& work)
    {
        // An ASSERT inside `work` would leave only the lambda and not the test, so the lambdas use
        // EXPECT.
        std::thread thread(work);
        // Joining orders everything `work` wrote before the caller's next line, so locals captured
        // by reference stay alive and can be read afterwards without a lock.
        thread.join();
    }

    // GoogleTest builds a new fixture for each test, so the recorded counts start at zero every
    // time.
    RecordingProcessor processor;
};

TEST_F(ProAudioProcessorTest, HostParametersWaitForTheMessageThreadUnlessOfflineOrPostedThere)
{
    // The thread has ended and the loop has not been pumped when the count is read, so the
    // expected zero does not depend on timing.
    onOtherThread([&] { processor.setParameter(1, 0.25f); });
    EXPECT_EQ(processor.numApplied(), 0u) << "realtime, from another thread: left to the message loop";
    ASSERT_TRUE(pumpUntil([&] { return processor.numApplied() == 1; }));
    // The test thread does the pumping, so its own id is the one to expect here.
    EXPECT_EQ(processor.applied[0].thread, std::this_thread::get_id());
    EXPECT_EQ(processor.applied[0].source, qz::kHostSource);

    processor.setNonRealtime(true);
    // The id is taken inside the thread because onOtherThread hides its std::thread object.
    std::thread::id offlineThread;
    onOtherThread([&] {
        offlineThread = std::this_thread::get_id();
        processor.setParameter(2, 0.5f);
        // The message thread is blocked in the join while this runs, so the second application
        // cannot have come from the loop.
        EXPECT_EQ(processor.numApplied(), 2u) << "offline: applied before the call returns";
    });
    EXPECT_EQ(processor.applied[1].thread, offlineThread);
    // Realtime again, so that the next immediate application is owed to the calling thread and not
    // to the offline flag.
    processor.setNonRealtime(false);

    processor.setParameter(3, 0.75f);
    EXPECT_EQ(processor.numApplied(), 3u) << "on the message thread: at once";
}

TEST_F(ProAudioProcessorTest, AnEmptyHostStateQueuesNothing)
{
    // The array holds four bytes with its terminator. Passing a size of 3 hands over just the
    // letters.
    const char bytes[] = "abc";
    onOtherThread([&] {
        // One call has valid bytes but no size, the next a size but no bytes, so each refusal is
        // tested alone.
        processor.setStateInformation(bytes, 0);
        processor.setStateInformation(nullptr, 3);
        // Pending actions are counted while the message thread waits in the join and cannot drain
        // them. The counts 0 and then 1 show that only the third call queued anything.
        EXPECT_EQ(processor.getHostUpdater().getNumPending(), 0);
        processor.setStateInformation(bytes, 3);
        EXPECT_EQ(processor.getHostUpdater().getNumPending(), 1);
    });
    ASSERT_TRUE(pumpUntil([&] { return processor.states.size() == 1; }));
    // Pumping on gives a wrongly queued second state time to arrive; the wait above ends as soon
    // as the first one is there.
    pump(20);
    EXPECT_EQ(processor.states, std::vector<std::string>{"abc"});
    EXPECT_EQ(processor.stateSources, std::vector<int>{qz::kHostSource});

    // Saving runs the other way and needs no pumping: the recorder's getState copies `state` into
    // the destination during the call.
    processor.state.append("xyz", 3);
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    EXPECT_EQ(saved.toString(), "xyz");
    EXPECT_EQ(processor.lastGetStateSource, qz::kHostSource);
}

TEST_F(ProAudioProcessorTest, OnlyChangesThatDoNotComeFromTheHostAreSentToIt)
{
    // Both callbacks are pure virtual in JUCE, so the unused one needs an empty body too.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            heard.push_back({index, value});
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> heard;
    } host;
    // The processor keeps a pointer to this local object and outlives it, hence the removal at the
    // end of the test.
    processor.addListener(&host);

    processor.setParameterFromHost(1, 0.5f, qz::kHostSource);
    EXPECT_TRUE(host.heard.empty());
    // The same call with a source other than kHostSource: the listener hears exactly one change,
    // with its index and value.
    processor.setParameterFromHost(2, 0.75f, 1);
    EXPECT_EQ(host.heard, (std::vector<std::pair<int, float>>{{2, 0.75f}}));
    EXPECT_EQ(processor.numApplied(), 2u) << "both are applied";

    // The recorder has four parameters, so valid indices run from 0 to 3.
    processor.setParameterFromHost(9, 0.5f, 1);
    EXPECT_EQ(processor.numApplied(), 2u) << "an index outside the parameters is logged and dropped";
    processor.removeListener(&host);
}

TEST_F(ProAudioProcessorTest, AnApplyThatSetsAParameterAgainDoesNotRecurse)
{
    int calls = 0;
    // The recorder runs this work before it records the change, so the nested call arrives while
    // the outer one is still being applied.
    processor.parameterWork = [&](int index, float value, int) {
        ++calls;
        processor.setParameterFromHost(index + 1, value, 1);
    };
    processor.setParameterFromHost(0, 0.5f, qz::kHostSource);
    EXPECT_EQ(calls, 1);
    // The one record is the outer change, added after its work returned; the nested change to
    // index 1 left none.
    EXPECT_EQ(processor.numApplied(), 1u);

    // A host action posted from inside an action runs after it, in the same walk.
    processor.parameterWork = [&](int index, float, int) {
        // The posted change to index 3 runs this same work again. Without the test for 0 it would
        // post itself over and over.
        if (index == 0)
            processor.setParameter(3, 1.0f);
    };
    // This runs on the message thread, so no pumping is needed. The three records are the earlier
    // change, then index 0, then index 3, which shows that the posted action waited for the first
    // to finish.
    processor.setParameter(0, 0.1f);
    ASSERT_EQ(processor.numApplied(), 3u);
    EXPECT_EQ(processor.applied[2].index, 3);
}

TEST_F(ProAudioProcessorTest, ConsecutiveBlocksAreDeliveredInTimeOrder)
{
    juce::MidiBuffer block;
    // First, middle and last valid sample of a 256-sample block. The notes come out as 36, 40 and
    // 39, since 100 % 12 is 4 and 255 % 12 is 3.
    for (int position : {0, 100, 255})
        block.addEvent(juce::MidiMessage::noteOn(1, 36 + position % 12, 0.5f), position);
    block.addEvent(juce::MidiMessage::noteOn(1, 40, 0.5f), 256);   // outside the block's 256 samples
    onOtherThread([&] {
        // The second block is shifted by the length of the first: 0, 100 and 255 become 256, 356
        // and 511. The empty third block adds no message.
        processor.postMidiBuffer(block, 256);
        processor.postMidiBuffer(block, 256);
        processor.postMidiBuffer(juce::MidiBuffer(), 256);
    });
    // Two blocks of three valid events give 6; with the event at 256 let through it would be 8.
    ASSERT_TRUE(pumpUntil([&] { return processor.numMidi() == 6; }));
    std::vector<double> stamps;
    for (const auto& message : processor.midi)
        stamps.push_back(message.getTimeStamp());
    EXPECT_EQ(stamps, (std::vector<double>{0, 100, 255, 256, 356, 511}));

    // Once delivered, the next block starts again at 0; a lone message takes
    // the running offset.
    processor.postMidiBuffer(block, 256);
    // The block posted just before is 256 samples long, so this message is stamped 256. It is the
    // tenth overall: six earlier, three from the block, then this one at index 9.
    processor.postMidiMessage(juce::MidiMessage::controllerEvent(1, 7, 64));
    ASSERT_TRUE(pumpUntil([&] { return processor.numMidi() == 10; }));
    EXPECT_EQ(processor.midi[6].getTimeStamp(), 0);
    EXPECT_EQ(processor.midi[9].getTimeStamp(), 256);
    EXPECT_TRUE(processor.midi[9].isController());
}

TEST_F(ProAudioProcessorTest, PostingFromTheAudioThreadAllocatesNothing)
{
    // Without a working counter the expected zero below would prove nothing.
    ASSERT_TRUE(testhost::AllocationCounter::available());
    juce::MidiBuffer block;
    // Room is reserved and the events are added before any counting scope opens, so building the
    // block is not measured.
    block.ensureSize(256);
    for (int position : {0, 31, 63})
        block.addEvent(juce::MidiMessage::noteOn(1, 36, 0.5f), position);
    std::atomic<int64_t> allocations{0};
    std::atomic<int> rounds{0};
    std::atomic<bool> running{true};
    std::thread audio([&] {
        while (running.load())
        {
            // A new scope per round, stopped before the round is counted, keeps the sleep out of
            // the measurement.
            testhost::AllocationScope scope;
            // Each index is set twice per round with the same value, and all eight changes must
            // still be applied one by one.
            for (int i = 0; i < 8; ++i)
                processor.setParameter(i % 4, 0.5f);
            processor.postMidiBuffer(block, 64);
            allocations += scope.stop().allocations;
            ++rounds;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // Pumping here drains the queue while the other thread keeps filling it. The result is not
    // asserted, because leaving the test before the join would destroy a running std::thread and
    // end the program; the check on `rounds` below reports a time-out instead.
    pumpUntil([&] { return rounds.load() > 200; }, 10000);
    running = false;
    // After the join `rounds` no longer changes, so the expected total is fixed.
    audio.join();
    // The message thread applies the last rounds' changes when it gets to
    // them: on a busy machine that is later than a fixed pause.
    pumpUntil([&] { return processor.numApplied() >= static_cast<size_t>(rounds.load()) * 8; }, 5000);
    EXPECT_GT(rounds.load(), 200);
    EXPECT_EQ(allocations.load(), 0);
    // Equality also catches changes applied twice, which the >= in the wait would let pass.
    EXPECT_EQ(processor.numApplied(), static_cast<size_t>(rounds.load()) * 8);
}

TEST_F(ProAudioProcessorTest, FlagsListenersPropertiesAndOptions)
{
    EXPECT_EQ(processor.getParameterFlag(2), 0);
    processor.setParameterFlag(2, 1);
    processor.setParameterFlag(2, 1);
    processor.setParameterFlag(3, 4);
    processor.setParameterFlag(7, 1);   // no such parameter: logged, nothing stored
    // Index 2 appears once although it was set twice: repeating the same value is no change.
    EXPECT_EQ(processor.flagChanges, (std::vector<int>{2, 3}));
    EXPECT_EQ(processor.getParameterFlag(2), 1);
    EXPECT_EQ(processor.getParameterFlag(7), 0);

    struct Listener : qz::ProAudioProcessor::Listener
    {
        void processorChanged(qz::ProAudioProcessor& changed) override
        {
            order.push_back(name);
            // Removing another listener from inside the callback alters the list while it is being
            // walked.
            if (removeOther != nullptr)
                changed.removeListener(removeOther);
        }
        std::string name;
        std::vector<std::string>& order;
        qz::ProAudioProcessor::Listener* removeOther = nullptr;
        Listener(std::string n, std::vector<std::string>& o) : name(std::move(n)), order(o) {}
    };
    // Declared before the listeners because all three hold a reference to it.
    std::vector<std::string> order;
    Listener first("first", order), second("second", order), third("third", order);
    processor.addListener(&first);
    processor.addListener(&second);
    // Added twice on purpose: the single removal below must be enough to silence it.
    processor.addListener(&second);
    processor.addListener(&third);
    // The latest listener is called first, so `third` removes `second` before its turn and then
    // `first` follows.
    third.removeOther = &second;   // removed during the walk: skipped
    processor.notifyListeners();
    EXPECT_EQ(order, (std::vector<std::string>{"third", "first"}));

    processor.getProperties().setValue("lsB", 3);
    processor.getProperties().setValue("LSB", 4);
    EXPECT_EQ(processor.getProperties().getIntValue("lsB"), 3) << "keys are case-sensitive";
    processor.setFreeText("notes");
    EXPECT_EQ(processor.getFreeText(), "notes");

    EXPECT_EQ(processor.getName(), "recorder");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    // Options that are not named keep their defaults, which the check on acceptsMidi relies on.
    const auto options = qz::ProAudioProcessorOptions().withName("x").withProducesMidi(true);
    EXPECT_EQ(options.name, "x");
    EXPECT_TRUE(options.producesMidi);
    EXPECT_FALSE(options.acceptsMidi);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    // The default layout is asked for, not the current one, since the buses are inactive until
    // enabled.
    EXPECT_EQ(processor.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

// The watchers.

class WatcherTest : public ProAudioProcessorTest
{
};

TEST_F(WatcherTest, ParameterChangesAndMidiReachTheDelegateInOrderOnTheMessageThread)
{
    // One object serves both forwarders but keeps two lists, so order is checked within each kind
    // and not between them.
    struct Delegate : qz::ParameterChangeForwarder::Delegate, qz::MidiForwarder::Delegate
    {
        void parameterChanged(int index, float value) override
        {
            changes.push_back({index, value});
            // Once false the flag stays false, so a single call on a wrong thread is enough to
            // fail the test.
            onMessageThread = onMessageThread && MessageLoopTest::onMessageThread();
        }
        void handleMidiMessage(const juce::MidiMessage& message) override { stamps.push_back(message.getTimeStamp()); }
        std::vector<std::pair<int, float>> changes;
        std::vector<double> stamps;
        bool onMessageThread = true;
    } delegate;
    qz::ParameterChangeForwarder parameters(processor);
    qz::MidiForwarder midi(processor);
    juce::MidiBuffer block;
    block.addEvent(juce::MidiMessage::noteOn(1, 36, 0.5f), 10);

    onOtherThread([&] {
        parameters.forward(0, 0.5f);   // no delegate yet: dropped
        midi.forward(block, 64);
    });
    parameters.setDelegate(&delegate);
    midi.setDelegate(&delegate);
    onOtherThread([&] {
        parameters.forward(1, 0.25f);
        parameters.forward(2, 0.75f);
        // Both blocks hold one event at 10 and are 64 samples long, so the stamps are 10 and 10 +
        // 64 = 74. The block dropped earlier must not move the offset, or they would begin at 74.
        midi.forward(block, 64);
        midi.forward(block, 64);
    });
    // Nothing has pumped the loop since the forwarding, so the delegate must still be untouched.
    EXPECT_TRUE(delegate.changes.empty());
    ASSERT_TRUE(pumpUntil([&] { return delegate.changes.size() == 2 && delegate.stamps.size() == 2; }));
    EXPECT_EQ(delegate.changes, (std::vector<std::pair<int, float>>{{1, 0.25f}, {2, 0.75f}}));
    EXPECT_EQ(delegate.stamps, (std::vector<double>{10, 74}));
    EXPECT_TRUE(delegate.onMessageThread);
}

TEST_F(WatcherTest, TheLayoutWatcherFollowsTheFirstBusesAndTheRate)
{
    // layoutChanged is expected on the thread that calls update, handleLayoutChange later on the
    // message thread; each records where it ran.
    struct Delegate : qz::LayoutWatcher::Delegate
    {
        void layoutChanged(int in, int out, float rate) override
        {
            fed.push_back({in, out, rate});
            fedOnCaller = std::this_thread::get_id() == caller;
        }
        void handleLayoutChange(int in, int out, float rate) override
        {
            handled.push_back({in, out, rate});
            handledOnMessageThread = MessageLoopTest::onMessageThread();
        }
        std::vector<std::tuple<int, int, float>> fed, handled;
        std::thread::id caller;
        bool fedOnCaller = false;
        bool handledOnMessageThread = false;
    } delegate;
    qz::LayoutWatcher watcher(processor, &delegate);
    auto updateOnAudioThread = [&] {
        onOtherThread([&] {
            // Set on the updating thread just before the call, so that layoutChanged can compare
            // ids.
            delegate.caller = std::this_thread::get_id();
            watcher.update();
        });
    };

    // The buses start inactive: no channels until the host enables them.
    processor.setRateAndBufferSizeDetails(44100.0, 256);
    updateOnAudioThread();
    ASSERT_TRUE(pumpUntil([&] { return delegate.handled.size() == 1; }));
    // The first update reports even a layout of no channels. The rate compares exactly because
    // 44100 fits a float.
    EXPECT_EQ(delegate.handled.back(), std::make_tuple(0, 0, 44100.0f));
    delegate.handled.clear();
    // Emptied so that the later count of one covers only the change made by enabling the buses.
    delegate.fed.clear();
    processor.enableAllBuses();
    updateOnAudioThread();
    ASSERT_TRUE(pumpUntil([&] { return delegate.handled.size() == 1; }));
    EXPECT_EQ(delegate.handled.back(), std::make_tuple(2, 2, 44100.0f));
    EXPECT_TRUE(delegate.fedOnCaller);
    EXPECT_TRUE(delegate.handledOnMessageThread);

    updateOnAudioThread();
    pump(30);
    EXPECT_EQ(delegate.fed.size(), 1u) << "nothing changed";

    // The block size stays at 256, so the rate alone must trigger the report.
    processor.setRateAndBufferSizeDetails(48000.0, 256);
    updateOnAudioThread();
    ASSERT_TRUE(pumpUntil([&] { return delegate.handled.size() == 2; }));
    EXPECT_EQ(delegate.handled.back(), std::make_tuple(2, 2, 48000.0f));

    auto layout = processor.getBusesLayout();
    // This edits a copy of the layout; the processor takes it over only through setBusesLayout,
    // which may refuse it and is therefore asserted.
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(processor.setBusesLayout(layout));
    updateOnAudioThread();
    ASSERT_TRUE(pumpUntil([&] { return delegate.handled.size() == 3; }));
    EXPECT_EQ(delegate.handled.back(), std::make_tuple(2, 1, 48000.0f));
}

TEST_F(WatcherTest, TheTransportWatcherReportsBarsOfFourQuartersAndTempo)
{
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } playHead;
    // The `fed` list fills during update, on its calling thread; `handled` fills on the message
    // thread.
    struct Delegate : qz::TransportWatcher::Delegate
    {
        void tempoChanged(float bpm) override { fed.push_back("tempo " + juce::String(bpm).toStdString()); }
        void positionChanged(float bars) override { fed.push_back("bars " + juce::String(bars).toStdString()); }
        void handleTempoChange(float bpm) override
        {
            handled.push_back("tempo " + juce::String(bpm).toStdString());
            onMessageThread = onMessageThread && MessageLoopTest::onMessageThread();
        }
        void handlePositionChange(float bars) override
        {
            handled.push_back("bars " + juce::String(bars).toStdString());
            onMessageThread = onMessageThread && MessageLoopTest::onMessageThread();
        }
        std::vector<std::string> fed, handled;
        bool onMessageThread = true;
    } delegate;
    processor.setPlayHead(&playHead);
    qz::TransportWatcher watcher(processor, &delegate);
    auto update = [&](bool handOn) { onOtherThread([&] { watcher.update(handOn); }); };

    playHead.info.setBpm(120.0);
    // Positions are given in quarter notes, and four make a bar: 6 / 4 = 1.5.
    playHead.info.setPpqPosition(6.0);
    update(true);
    EXPECT_EQ(delegate.fed, (std::vector<std::string>{"tempo 120"})) << "stopped: the position is not followed";

    playHead.info.setIsPlaying(true);
    update(true);
    // The loop was not pumped after the first update, so its tempo arrives now, ahead of the
    // position from the second.
    ASSERT_TRUE(pumpUntil([&] { return delegate.handled.size() == 2; }));
    EXPECT_EQ(delegate.fed.back(), "bars 1.5");
    EXPECT_EQ(delegate.handled, (std::vector<std::string>{"tempo 120", "bars 1.5"}));
    EXPECT_TRUE(delegate.onMessageThread);

    // A position not handed on is reported on the feeding thread only.
    playHead.info.setPpqPosition(8.0);
    update(false);
    pump(30);
    EXPECT_EQ(delegate.fed.back(), "bars 2");
    EXPECT_EQ(delegate.handled.size(), 2u);

    playHead.info.setBpm(90.0);
    playHead.info.setIsPlaying(false);
    // Recording alone must count as running, since playing has just been switched off. Tempo and
    // position change in one update, and the tempo is expected first, then 10 / 4 = 2.5 bars.
    playHead.info.setIsRecording(true);
    playHead.info.setPpqPosition(10.0);
    update(true);
    ASSERT_TRUE(pumpUntil([&] { return delegate.handled.size() == 4; }));
    EXPECT_EQ(delegate.handled[2], "tempo 90");
    EXPECT_EQ(delegate.handled[3], "bars 2.5");

    watcher.setTracking(false);
    // Twelve quarters would be reported as 3 bars if tracking were on. The tempo is unchanged, so
    // it cannot add an entry either.
    playHead.info.setPpqPosition(12.0);
    const auto fedBefore = delegate.fed.size();
    update(true);
    EXPECT_EQ(delegate.fed.size(), fedBefore) << "tracking off";
    // The play head is a local object and the processor outlives it, so the pointer is cleared
    // before the test ends.
    processor.setPlayHead(nullptr);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}  // namespace
