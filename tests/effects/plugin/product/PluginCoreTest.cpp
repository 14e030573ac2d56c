// The plug-in core hosted directly: construction with the process-wide set
// and the resources, host state, tempo and position, parameters by handle
// with gestures, undo and dirty flag, MIDI learn.
#include "tests/effects/plugin/product/CoreFixture.h"

#include "effects/runtime/FailedAudioProcessor.h"
#include "effects/runtime/PluginResources.h"
#include "effects/runtime/PreferencesSet.h"
#include "effects/runtime/StuffRepository.h"
#include "effects/runtime/XmlBinary.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

using qz::PluginCore;

// Cores share one set of resources per process, and the number of registered cores decides how
// long it lives.
TEST_F(CoreTest, TheFirstCoreBringsUpTheResourcesAndTheLastOneTakesThemDown)
{
    // A core left over from an earlier test would mean that the one made below is not the first.
    ASSERT_EQ(PluginCore::getNumRegisteredCores(), 0);
    {
        auto first = makeCore();
        ASSERT_TRUE(qz::arePluginResourcesReady());
        EXPECT_EQ(qz::getPluginResources()->getRepository()->getPoint("/meter"), juce::Point<int>(12, 34));
        EXPECT_EQ(qz::getPluginResources()->getPreferences()->getValue(Resources::kMeterStyleId), juce::var(1));
        // Made while the first core lives, so it must find the resources there and leave the hook
        // count at 1.
        auto second = makeCore();
        EXPECT_EQ(resourceHookCalls(), 1) << "only the first core asks for resources";
        EXPECT_EQ(PluginCore::getNumRegisteredCores(), 2);
        // A working core hands itself to the host; the next test shows the other outcome.
        EXPECT_EQ(first->getAudioProcessor(), first.get());
        EXPECT_EQ(first->getUndoHistory().getDescriptions(), juce::StringArray("Default state"));
        // Drops the first core, not the last: the resources follow the number of cores left, not
        // the core that asked for them. The second dies at the end of this block.
        first.reset();
        EXPECT_NE(qz::getPluginResources(), nullptr) << "a core is left";
    }
    EXPECT_EQ(PluginCore::getNumRegisteredCores(), 0);
    EXPECT_EQ(qz::getPluginResources(), nullptr);
}

TEST_F(CoreTest, ACoreWithoutResourcesIsHandedToTheHostAsTheSilentFailureProcessor)
{
    // Must be set before the core is constructed, because that is when the resources are asked
    // for. The fixture's constructor clears it again for the next test.
    resourcesShouldFail() = true;
    // Held by a raw pointer because getAudioProcessor answers a different object here. The test
    // owns that processor and does not delete the core itself.
    auto* core = new Core();
    EXPECT_FALSE(qz::arePluginResourcesReady());
    EXPECT_EQ(PluginCore::getNumRegisteredCores(), 0);
    EXPECT_EQ(core->getSetup(), nullptr);
    std::unique_ptr<juce::AudioProcessor> processor(core->getAudioProcessor());
    auto* failed = dynamic_cast<qz::FailedAudioProcessor<PluginCore>*>(processor.get());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->getCore(), core);
    juce::AudioBuffer<float> buffer(2, 16);
    buffer.clear();
    // One nonzero sample, so the silence checked below has to be written by the processor and
    // cannot be the input passed through.
    buffer.setSample(0, 3, 1.0f);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 16), 0.0f);
    processor.reset();
    delete qz::getPluginResources();  // nothing registered, so no core takes them down
}

// Round trip between two cores: the first is edited in every respect a host state should keep, and
// the second must end up the same.
TEST_F(CoreTest, TheHostSavesAndRestoresTheStateThroughTheReceiver)
{
    auto core = makeCore();
    RecordingListener heard;
    core->addListener(&heard);
    ASSERT_TRUE(core->setParameterNormalizedValue(handles::gain, 0.25f, true));
    ASSERT_TRUE(core->setParameterStringValue(handles::title, "verse", true));
    // Binary fractions such as 0.125, and 97.5 below, are exact as floats and allow exact
    // comparisons after the trip through text.
    core->getProductSetup()->setMarker(0.125f);
    ASSERT_TRUE(core->setTempoSource(PluginCore::kTempoInternal, true));
    ASSERT_TRUE(core->setInternalTempo(97.5f, true));
    core->setPresetNameAndIdentifier("Bright", "42", true);

    juce::MemoryBlock saved;
    core->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 0u) << "a host that saves its project must get the state";

    auto reopened = makeCore();
    RecordingListener reopenedHeard;
    reopened->addListener(&reopenedHeard);
    reopened->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    // The restore is carried out while the message loop runs, so the test pumps until the listener
    // hears it. The 0 in "loaded:0" is the host's reason.
    ASSERT_TRUE(pumpUntil([&] { return reopenedHeard.count("loaded:0") == 1; }));
    EXPECT_EQ(stateText(*reopened, 0), stateText(*core, 0));
    EXPECT_EQ(reopened->getTempoSource(), PluginCore::kTempoInternal);
    EXPECT_EQ(reopened->getCurrentTempo(), 97.5f);
    EXPECT_EQ(reopened->getPresetName(), "Bright");
    EXPECT_EQ(reopened->getPresetIdentifier(), "42");
    EXPECT_TRUE(reopened->isDirty());
    EXPECT_EQ(render(*reopened), 0.125f) << "the restored state plays";
    // The array holds the single element 0 and is not empty: the hook ran once, with the host's
    // reason.
    EXPECT_EQ(reopened->hookReasons, juce::Array<int>(0));
    // The history's first point holds the restored tempo: undoing a later
    // change keeps it.
    reopened->beginParameterGesture(handles::gain, false);
    // The gesture around the change gives the history a second point; undoing it goes back to the
    // one made by the restore.
    reopened->setParameterNormalizedValue(handles::gain, 0.5f, false);
    reopened->endParameterGesture(handles::gain, false);
    reopened->undo();
    EXPECT_EQ(reopened->getCurrentTempo(), 97.5f);
    EXPECT_EQ(reopened->getTempoSource(), PluginCore::kTempoInternal);

    // Reasons 0 and 2 carry the core's tempo; other loads do not.
    for (const int reason : {0, 1, 2})
    {
        // Worked out: reason 0 has tempo and dirty flag, reason 1 has neither, and reason 2 has
        // the tempo without the dirty flag.
        const auto state = core->createStateXml(reason);
        const bool withTempo = reason != 1;
        EXPECT_EQ(state->hasAttribute("core_bpm"), withTempo) << reason;
        EXPECT_EQ(state->hasAttribute("bpm_source"), withTempo) << reason;
        EXPECT_EQ(state->hasAttribute("setup_dirty"), reason == 0) << reason;
    }
    EXPECT_EQ(core->createStateXml(0)->getDoubleAttribute("core_bpm"), 97.5);
    // The value 1 is how the internal source chosen above is written.
    EXPECT_EQ(core->createStateXml(2)->getIntAttribute("bpm_source"), 1);
    // The listener is declared after the core and so is destroyed first; it must be removed before
    // that.
    core->removeListener(&heard);
    reopened->removeListener(&reopenedHeard);
}

// A host may hand back nothing, or a mark that says there was nothing to save. Both are accepted
// without an error and must not reset the core.
TEST_F(CoreTest, NoBytesOrTheNoDataMarkChangeNothing)
{
    auto core = makeCore();
    ASSERT_TRUE(core->setParameterNormalizedValue(handles::gain, 0.25f, true));
    RecordingListener heard;
    core->addListener(&heard);
    const std::string before = stateText(*core, 0);
    // The state text does not show the history, so its size is watched separately.
    const int undoPoints = core->getUndoHistory().size();

    const std::string noData = "QZ_NODATA and whatever follows";
    struct Case
    {
        const char* name;
        const void* data;
        int size;
    };
    // The mark QZ_NODATA is nine characters long, so size 9 passes it with nothing behind it. The
    // first case has a valid pointer but size 0.
    for (const Case& c : {Case{"no bytes", noData.data(), 0}, Case{"no data mark", noData.data(), int(noData.size())},
                          Case{"the mark alone", noData.data(), 9}})
    {
        SCOPED_TRACE(c.name);
        // Both ways in are tried. This one may take effect later, so the message loop runs for a
        // while before anything is checked; the direct call below reports through its error text.
        core->setStateInformation(c.data, c.size);
        pump(60);
        juce::String error;
        core->setStateFromBinary(error, c.data, static_cast<size_t>(c.size), PluginCore::kReasonHost);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(stateText(*core, 0), before);
        EXPECT_EQ(core->getUndoHistory().size(), undoPoints);
        EXPECT_TRUE(heard.events.empty());
    }

    // Bytes that are no state are refused with a text, and change nothing either.
    juce::String error;
    // 11 is the length of the text without its terminating zero.
    core->setStateFromBinary(error, "VC2!garbage", 11, PluginCore::kReasonHost);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(stateText(*core, 0), before);
    EXPECT_TRUE(heard.events.empty());
    core->removeListener(&heard);
}

// Runs the same restore with both sets of attribute names, so states that use the old names still
// bring back their preset and dirty flag.
TEST_F(CoreTest, AHostRestoreTakesDirtyFlagAndPresetFromTheStateUnderNewAndOldNames)
{
    struct Case
    {
        const char* name;
        const char* dirtyAttribute;
        const char* nameAttribute;
        const char* idAttribute;
        bool dirty;
    };
    for (const Case& c : {Case{"current names", "setup_dirty", "source_preset_name", "source_preset_id", true},
                          Case{"old names", "_statedirty", "_statename", "_stateId", true},
                          Case{"old names, clean", "_statedirty", "_statename", "_stateId", false}})
    {
        SCOPED_TRACE(c.name);
        auto core = makeCore();
        // Starts from the opposite flag, so the load has to change it and exactly one "dirty"
        // event follows. It is set without notification, before the listener is attached.
        core->setDirty(! c.dirty, false);
        // Puts something in the history that the restore must throw away.
        core->addUndoPoint("something", false);
        auto state = core->createStateXml(PluginCore::kReasonOther);
        // The attributes are added by hand under the names of the case, on top of a state made for
        // another reason.
        state->setAttribute(c.dirtyAttribute, c.dirty);
        state->setAttribute(c.nameAttribute, "Stored Name");
        state->setAttribute(c.idAttribute, "77");
        RecordingListener heard;
        core->addListener(&heard);
        juce::String error;
        core->loadStateXml(error, *state, PluginCore::kReasonHost);
        EXPECT_TRUE(error.isEmpty()) << error;
        EXPECT_EQ(core->isDirty(), c.dirty);
        EXPECT_EQ(core->getPresetName(), "Stored Name");
        EXPECT_EQ(core->getPresetIdentifier(), "77");
        EXPECT_EQ(core->getUndoHistory().getDescriptions(), juce::StringArray("State loaded from host"));
        // The one point left stands for the restored state itself, so there is nothing to go back
        // to.
        EXPECT_FALSE(core->canUndo());
        EXPECT_EQ(heard.count("dirty"), 1);
        EXPECT_EQ(heard.count("name"), 1);
        EXPECT_EQ(heard.count("loaded:0"), 1);
        core->removeListener(&heard);
    }
}

// By default a load builds another setup and swaps it in, which keeps the old one intact when the
// state is refused. Loading in place has to be switched on.
TEST_F(CoreTest, StatesLoadIntoANewSetupByDefaultAndInPlaceOnlyWhenAsked)
{
    auto core = makeCore();
    EXPECT_FALSE(core->isLoadingIntoCurrentSetup());
    // Used only for comparing addresses; after the load this setup is no longer the core's and
    // must not be dereferenced.
    auto* before = core->getSetup();
    auto state = core->createStateXml(PluginCore::kReasonOther);
    state->setAttribute("marker", 0.5);
    juce::String error;
    core->loadStateXml(error, *state, PluginCore::kReasonOther);
    EXPECT_NE(core->getSetup(), before) << "a new setup took over";
    EXPECT_EQ(core->getProductSetup()->getMarker(), 0.5f);
    // The layout and the rate are not taken from the state text here: the core has to hand them to
    // each setup it creates.
    EXPECT_EQ(core->getProductSetup()->engine.numOutputs, 2) << "the new setup got the layout";
    EXPECT_EQ(core->getProductSetup()->getSampleRate(), 48000.0f);

    // A state the setup refuses keeps the current setup.
    auto* current = core->getSetup();
    // The tag name alone makes the setup refuse it, and the error text names the tag.
    core->loadStateXml(error, juce::XmlElement("other"), PluginCore::kReasonOther);
    EXPECT_EQ(error, "Not a product state: <other>");
    EXPECT_EQ(core->getSetup(), current);

    core->setLoadIntoCurrentSetup(true);
    state->setAttribute("marker", 0.75);
    core->loadStateXml(error, *state, PluginCore::kReasonOther);
    // The same object as before, now with the marker 0.75: the state went into the current setup.
    EXPECT_EQ(core->getSetup(), current);
    EXPECT_EQ(core->getProductSetup()->getMarker(), 0.75f);
}

// A play head the test sets.
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    // Not protected against other threads: the test changes it only while no block is being
    // rendered.
    PositionInfo info;
};

// Goes through the three tempo sources in turn: the host, the core's internal tempo and the setup.
TEST_F(CoreTest, TheHostsTempoAndPositionReachTheEngineAndTheListeners)
{
    auto core = makeCore();
    RecordingListener heard;
    core->addListener(&heard);
    ScriptedPlayHead head;
    head.info.setBpm(133.0);
    head.info.setPpqPosition(10.0);
    head.info.setIsPlaying(true);
    core->setPlayHead(&head);

    // A new core follows the host, so setTempo is refused and the tempo stays at 120 until a block
    // brings the host's.
    EXPECT_FALSE(core->setTempo(150.0f, true)) << "the host's tempo is not the core's to set";
    EXPECT_EQ(core->getCurrentTempo(), 120.0f);

    // The block runs on a second thread, so the news of the tempo has to cross to the message
    // thread. Joining at once keeps the play head and the core from being used by two threads
    // together.
    std::thread audio([&] { render(*core); });
    audio.join();
    ASSERT_TRUE(pumpUntil([&] { return heard.count("tempo") == 1; }));
    EXPECT_EQ(heard.threads.back(), std::this_thread::get_id()) << "listeners hear it on the message thread";
    EXPECT_EQ(core->getCurrentTempo(), 133.0f);
    EXPECT_EQ(core->getProductSetup()->engine.tempo.load(), 133.0f);
    // Positions are counted in bars: 10 quarter notes at 4 to the bar make 2.5.
    EXPECT_EQ(core->getPosition(), 2.5);
    EXPECT_EQ(core->getProductSetup()->engine.position.load(), 2.5);
    EXPECT_TRUE(core->wasProcessingRecently(1000));

    // The position follows the play head only while it plays.
    head.info.setPpqPosition(14.0);
    render(*core);
    // 14 quarter notes / 4 = 3.5 bars.
    EXPECT_EQ(core->getPosition(), 3.5);
    head.info.setIsPlaying(false);
    head.info.setPpqPosition(20.0);
    render(*core);
    // 20 quarter notes would be 5 bars, but the play head has stopped, so the last position stays.
    EXPECT_EQ(core->getPosition(), 3.5);
    EXPECT_EQ(heard.count("tempo"), 1) << "an unchanged tempo is not announced";

    // Internal and setup tempi, each with its undo point.
    EXPECT_FALSE(core->setTempoSource(7, true));
    ASSERT_TRUE(core->setTempoSource(PluginCore::kTempoInternal, true));
    // Changing the source changes the tempo at once: the engine goes from the host's 133 to the
    // internal 120 without a block being rendered.
    EXPECT_EQ(core->getProductSetup()->engine.tempo.load(), 120.0f);
    EXPECT_TRUE(core->setTempo(90.0f, true));
    EXPECT_EQ(core->getProductSetup()->engine.tempo.load(), 90.0f);
    EXPECT_FALSE(core->setTempo(-3.0f, true));
    ASSERT_TRUE(core->setTempoSource(PluginCore::kTempoFromSetup, true));
    // Neither the source nor the internal tempo counts as a change to the setup. The setup's own
    // tempo does, as the next call shows.
    EXPECT_FALSE(core->isDirty());
    EXPECT_TRUE(core->setTempo(100.0f, true));
    EXPECT_TRUE(core->isDirty());
    EXPECT_EQ(core->getCurrentTempo(), 100.0f);
    EXPECT_EQ(core->getProductSetup()->engine.tempo.load(), 100.0f);
    // Four accepted changes give four points after the first. The refused ones, source 7 and tempo
    // -3, leave none.
    EXPECT_EQ(core->getUndoHistory().getDescriptions(),
              juce::StringArray({"Default state", "BPM source", "Internal BPM", "BPM source", "Setup BPM"}));
    // One for the host's 133 and one for each of the four accepted changes.
    EXPECT_EQ(heard.count("tempo"), 5);
    // The play head is a local declared after the core and dies before it, so the core must let go
    // of it first.
    core->setPlayHead(nullptr);
    core->removeListener(&heard);
}

TEST_F(CoreTest, LayoutAndSampleRateChangesReachTheSetupAndTheListeners)
{
    auto core = makeCore();
    RecordingListener heard;
    core->addListener(&heard);
    // The same order as in makeCore: the rate and block size are recorded first, then playing is
    // prepared with them.
    core->setRateAndBufferSizeDetails(96000.0, 128);
    core->prepareToPlay(96000.0, 128);
    EXPECT_EQ(core->getSetup()->getSampleRate(), 96000.0f);
    auto layout = core->getBusesLayout();
    // Turns only the first input bus to mono; the output keeps its stereo layout.
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(core->setBusesLayout(layout));
    EXPECT_EQ(core->getSetup()->getBusesLayout().getMainInputChannels(), 1);
    // Compares the whole list, so a repeated or additional notification fails as well. What
    // makeCore caused came before the listener was attached.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"rate", "layout"}));
    core->removeListener(&heard);
}

TEST_F(CoreTest, TheSetupsLatencyIsReportedOnlyWhenAsked)
{
    for (const bool reporting : {true, false})
    {
        SCOPED_TRACE(reporting);
        auto core = makeCore(Core::defaultOptions().withLatencyReporting(reporting));
        // A new latency is picked up in two places: here by the next block, and further down by
        // prepareToPlay without a block.
        core->getProductSetup()->engine.latency = 32;
        render(*core);
        EXPECT_EQ(core->getLatencySamples(), reporting ? 32 : 0);
        core->getProductSetup()->engine.latency = 7;
        core->prepareToPlay(kRate, kBlock);
        EXPECT_EQ(core->getLatencySamples(), reporting ? 7 : 0);
    }
}

TEST_F(CoreTest, PressesStepSyncedParametersAndTapsSetTheUnsyncedTime)
{
    auto core = makeCore();
    auto* setup = core->getSetup();
    // A press carries -1 where a continuous move has its value, as in the quarter action below,
    // which passes 0.25.
    const qz::MidiAction press{-1, -1.0f, true, false};

    // 4 steps at step 3: the next is step 0, normalized 0.
    ASSERT_TRUE(setup->isParameterSynced(handles::time));
    // The step count and the start index are asserted first, since the wrap below depends on them:
    // (3 + 1) modulo 4 is 0, and the next press gives 1.
    ASSERT_EQ(setup->getParameterNumSteps(handles::time), 4);
    ASSERT_EQ(setup->getParameterIndex(handles::time), 3);
    core->applyMidiAction(handles::time, press, true);
    EXPECT_EQ(setup->getParameterIndex(handles::time), 0);
    EXPECT_EQ(setup->getParameterNormalizedValue(handles::time), 0.0f);
    core->applyMidiAction(handles::time, press, true);
    EXPECT_EQ(setup->getParameterIndex(handles::time), 1);
    // Engine discrete at its last step wraps too.
    core->applyMidiAction(handles::shape, press, true);
    EXPECT_EQ(setup->getParameterIndex(handles::shape), 0);
    // One step: the middle, which is that step.
    core->applyMidiAction(handles::rate, press, true);
    EXPECT_EQ(setup->getParameterIndex(handles::rate), 0);
    // No steps at all: nothing happens, and nothing divides by 0.
    ASSERT_EQ(setup->getParameterNumSteps(handles::slots), 0);
    // Asserted to have 0 steps just above, so this press really reaches the case where wrapping by
    // the step count is impossible.
    core->applyMidiAction(handles::slots, press, true);
    EXPECT_EQ(setup->getParameterIndex(handles::slots), 0);

    // Continuous values and presses on the other kinds.
    const qz::MidiAction quarter{32, 0.25f, false, false};
    core->applyMidiAction(handles::gain, quarter, true);
    EXPECT_FLOAT_EQ(setup->getParameterNormalizedValue(handles::gain), 0.25f);
    // The value 0.25 leaves active off, and the press that follows switches it on.
    core->applyMidiAction(handles::active, quarter, true);
    EXPECT_FALSE(setup->getParameterBoolValue(handles::active));
    core->applyMidiAction(handles::active, press, true);
    EXPECT_TRUE(setup->getParameterBoolValue(handles::active));
    core->applyMidiAction(handles::trigger, press, true);
    EXPECT_EQ(setup->getParameterUserValue(handles::trigger), 1.0f);

    // Unsynced, presses are taps: two taps 300 ms apart set 0.3 s.
    ASSERT_TRUE(core->setParameterSynced(handles::time, false, true));
    // With two taps to a series, a single interval is enough to set the time.
    core->getTapDetector().setNumTaps(2);
    const float before = setup->getParameterUserValue(handles::time);
    core->applyMidiAction(handles::time, press, true);
    EXPECT_EQ(setup->getParameterUserValue(handles::time), before) << "one tap is no interval";
    // A real pause, since the taps are timed as they arrive. The tolerance of 0.05 s leaves room
    // for a late wake-up on a busy machine.
    juce::Thread::sleep(300);
    core->applyMidiAction(handles::time, press, true);
    EXPECT_NEAR(setup->getParameterUserValue(handles::time), 0.3f, 0.05f);

    // A tap on another parameter starts a new series.
    ASSERT_TRUE(core->setParameterSynced(handles::rate, false, true));
    // This tap ends the series on time, so the next tap there is a first one again and has no
    // interval to measure.
    core->applyMidiAction(handles::rate, press, true);
    const float afterSwitch = setup->getParameterUserValue(handles::time);
    core->applyMidiAction(handles::time, press, true);
    EXPECT_EQ(setup->getParameterUserValue(handles::time), afterSwitch);
}

// Follows the history through a fork: two changes, back, forward, back again, then a third change
// that replaces the second.
TEST_F(CoreTest, UndoAndRedoWalkTheGesturesAndANewChangeDropsTheRedoPoint)
{
    auto core = makeCore();
    RecordingListener heard;
    core->addListener(&heard);
    // Begin, set and end together make one undo point, named after the parameter.
    auto change = [&](float value) {
        core->beginParameterGesture(handles::gain, true);
        core->setParameterNormalizedValue(handles::gain, value, true);
        core->endParameterGesture(handles::gain, true);
    };
    change(0.2f);
    change(0.4f);
    EXPECT_EQ(core->getUndoHistory().getDescriptions(), juce::StringArray({"Default state", "Gain", "Gain"}));
    core->undo();
    EXPECT_FLOAT_EQ(core->getSetup()->getParameterNormalizedValue(handles::gain), 0.2f);
    EXPECT_TRUE(core->canRedo());
    // Going back does not make the core clean.
    EXPECT_TRUE(core->isDirty());
    core->redo();
    EXPECT_FLOAT_EQ(core->getSetup()->getParameterNormalizedValue(handles::gain), 0.4f);
    core->undo();
    change(0.9f);
    EXPECT_FALSE(core->canRedo());
    // The points are the default state, 0.2 and 0.9; the point for 0.4 was dropped when 0.9 came
    // in.
    EXPECT_EQ(core->getUndoHistory().size(), 3);
    core->undo();
    EXPECT_FLOAT_EQ(core->getSetup()->getParameterNormalizedValue(handles::gain), 0.2f);
    // Three undos and one redo, each loaded as a state with reason 2.
    EXPECT_EQ(heard.count("loaded:2"), 4);
    // One for each call of change; walking the history announces no gestures to listeners.
    EXPECT_EQ(heard.count("begin:gain"), 3);
    EXPECT_EQ(heard.count("end:gain"), 3);
    EXPECT_GE(heard.count("undo"), 6);
    core->removeListener(&heard);
}

// Whether a change counts depends on the kind of parameter and, for retainable ones, on the
// product's own answer.
TEST_F(CoreTest, OnlyKeptChangesMakeTheCoreDirty)
{
    struct Case
    {
        const char* name;
        qz::ParameterAddress handle;
        bool retainablesKeepClean;
        bool dirty;
    };
    for (const Case& c : {Case{"engine value", handles::gain, true, true}, Case{"volatile", handles::meter, true, false},
                          Case{"retainable, kept clean", handles::mix, true, false},
                          Case{"retainable, product says dirty", handles::mix, false, true}})
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own core, because a dirty flag left by one case would hide the result
        // of the next.
        auto core = makeCore();
        core->retainablesKeepClean = c.retainablesKeepClean;
        RecordingListener heard;
        core->addListener(&heard);
        EXPECT_TRUE(core->setParameterUserValue(c.handle, 0.75f, true));
        EXPECT_EQ(core->isDirty(), c.dirty);
        EXPECT_EQ(heard.count("dirty"), c.dirty ? 1 : 0);
        EXPECT_EQ(heard.count("value:" + c.handle.parameterName.toStdString()), 1);
        // Setting the same value again answers false and must announce nothing, which the event
        // count below confirms.
        EXPECT_FALSE(core->setParameterUserValue(c.handle, 0.75f, true)) << "unchanged";
        // The value event comes in every case; the dirty event is the second one where the change
        // counts.
        EXPECT_EQ(heard.events.size(), c.dirty ? 2u : 1u);
        core->removeListener(&heard);
    }
}

// A host needs matching begin and end calls, so nested, surplus and implicit gestures must still
// reach it in pairs.
TEST_F(CoreTest, EveryGestureTheHostSeesBeginsAndEndsOnce)
{
    auto core = makeCore();
    ASSERT_EQ(core->getNumAutomations(), 5);
    HostGestures host;
    for (int i = 0; i < core->getNumAutomations(); ++i)
        core->getAutomation(i)->addListener(&host);
    // The cast to the product's own class gives access to its counters, which show how often the
    // host was told to read the value.
    auto* gain = dynamic_cast<Automation*>(core->getAutomation(0));

    core->beginParameterGesture(handles::gain, true);
    // Must not reach the host as a second begin while the first gesture is still open.
    core->beginParameterGesture(handles::gain, true);  // nested
    EXPECT_TRUE(core->isGestureActive(handles::gain));
    const int pulls = gain->pulls;
    core->setParameterNormalizedValue(handles::gain, 0.3f, true);
    EXPECT_EQ(gain->pulls, pulls + 1) << "the host follows the held control";
    EXPECT_FLOAT_EQ(gain->lastPulled, 0.3f);
    core->endParameterGesture(handles::gain, true);
    // Without a gesture to close, this must not reach the host as an end without a begin.
    core->endParameterGesture(handles::gain, true);  // one too many
    EXPECT_FALSE(core->isGestureActive(handles::gain));
    core->beginParameterGesture(handles::title, true);  // no automation drives it
    core->endParameterGesture(handles::title, true);
    // A MIDI press has no surrounding gesture calls here, so the core has to open and close one
    // itself.
    core->applyMidiAction(handles::shape, {-1, -1.0f, true, false}, true);
    core->applyMidiAction(handles::time, {-1, -1.0f, true, false}, true);
    juce::String error;
    // The state is the core's own, so the values stay the same, yet each host parameter still gets
    // a gesture.
    core->loadStateXml(error, *core->createStateXml(1), PluginCore::kReasonOther);

    EXPECT_EQ(host.perIndex.size(), 5u) << "a state load brings every host parameter up to date";
    for (const auto& [index, counts] : host.perIndex)
        EXPECT_EQ(counts.first, counts.second) << "parameter " << index;
    // Gain: the nested pair counts as one gesture and the load adds another.
    EXPECT_EQ(host.perIndex[0], std::make_pair(2, 2));
    // One gesture from the MIDI press and one from the load.
    EXPECT_EQ(host.perIndex[3], std::make_pair(2, 2));
    // The host object dies before the core, so it has to be removed from each automation.
    for (int i = 0; i < core->getNumAutomations(); ++i)
        core->getAutomation(i)->removeListener(&host);
}

TEST_F(CoreTest, HostAutomationReachesTheParameter)
{
    auto core = makeCore();
    auto* gain = core->getAutomation(0);
    gain->setValue(0.6f);  // from the host, on the message thread: at once
    EXPECT_FLOAT_EQ(core->getSetup()->getParameterNormalizedValue(handles::gain), 0.6f);
    // -40 + 0.6 × 50 = -10.
    EXPECT_FLOAT_EQ(core->getSetup()->getParameterUserValue(handles::gain), -10.0f) << "0.6 of -40..10 dB";
    EXPECT_TRUE(core->isDirty());
}

// Without learning, messages go on to the product and their controller values are remembered.
// While learning, they are kept back.
TEST_F(CoreTest, HostMidiIsLearnedOrHandedToTheProduct)
{
    auto core = makeCore();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 99), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);
    juce::AudioBuffer<float> buffer(2, kBlock);
    buffer.clear();
    core->processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty()) << "the receiver takes the events";
    // The block only collects the events; the product gets both once the message loop runs.
    ASSERT_TRUE(pumpUntil([&] { return core->incoming.size() == 2; }));
    EXPECT_EQ(core->getControllerValue(7), 99);
    // -1 stands for a controller not heard so far, and also for 200, which lies beyond MIDI's
    // highest controller number, 127.
    EXPECT_EQ(core->getControllerValue(8), -1);
    EXPECT_EQ(core->getControllerValue(200), -1);

    // While learning, played messages are captured instead.
    struct Provider : PluginCore::LearnComponentProvider, juce::Timer
    {
        explicit Provider(Core& c) : core(c) {}
        juce::Component* getLearnComponent() override
        {
            // The learn call below does not return until the component leaves its modal state, so
            // a timer has to play the messages and close it from inside that wait.
            startTimer(20);
            return &component;
        }
        void timerCallback() override
        {
            // The first tick only plays. Closing waits for a later tick, once the core reports
            // that it has captured something.
            if (++ticks == 1)
            {
                // Two presses and two releases of controller 11, alternating between 127 and 0,
                // which the core sums up below as a button.
                juce::MidiBuffer played;
                played.addEvent(juce::MidiMessage::controllerEvent(1, 11, 127), 0);
                played.addEvent(juce::MidiMessage::controllerEvent(1, 11, 0), 1);
                played.addEvent(juce::MidiMessage::controllerEvent(1, 11, 127), 2);
                played.addEvent(juce::MidiMessage::controllerEvent(1, 11, 0), 3);
                // Handed straight to the receiver, as no block is rendered while the learn call
                // waits.
                core.getHostEventsReceiver().postMidi(played);
                return;
            }
            if (core.hasCapturedMessages())
            {
                stopTimer();
                // The 5 has no meaning of its own: it must come back as the result of
                // learnMidiTrigger.
                component.exitModalState(5);
            }
        }
        Core& core;
        juce::Component component;
        int ticks = 0;
    } provider(*core);
    EXPECT_EQ(core->learnMidiTrigger(provider), 5);
    EXPECT_FALSE(core->isCapturingMidi());
    EXPECT_EQ(core->getLearnedTrigger().toString(), "cc;11;button127r");
    // Still the two messages from the first part of the test.
    EXPECT_EQ(core->incoming.size(), 2) << "learned messages do not reach the product";
}

TEST_F(CoreTest, BypassCopiesTheFirstChannelToOutputsWithoutInput)
{
    // One input channel and three outputs, so channels 1 and 2 have no input of their own to pass
    // on.
    auto core = makeCore(Core::defaultOptions().withBuses(
        qz::BusesProperties()
            .withInput("Input", juce::AudioChannelSet::mono(), true)
            .withOutput("Output", juce::AudioChannelSet::discreteChannels(3), true)));
    juce::AudioBuffer<float> buffer(3, 8);
    buffer.clear();
    // Only channel 0 carries a signal; finding 0.5 in the others proves that it was copied.
    buffer.setSample(0, 2, 0.5f);
    juce::MidiBuffer midi;
    core->processBlockBypassed(buffer, midi);
    for (int c = 1; c < 3; ++c)
        EXPECT_EQ(buffer.getSample(c, 2), 0.5f) << c;
}

TEST_F(CoreTest, TheDefaultEditorContentIsTheNamedLabel)
{
    auto core = makeCore();
    auto content = core->createEditorContent();
    // createEditorContent answers a general component, so the cast also checks that the default is
    // a label.
    auto* label = dynamic_cast<juce::Label*>(content.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "editorContent");
    EXPECT_EQ(label->getText(), "Editor Content");
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 0, 300, 150));
    EXPECT_EQ(core->getName(), "Consolio");
    EXPECT_TRUE(core->shouldConfirmLosingChanges());
    // Declared after the core, so the editor is destroyed first, as JUCE requires of an editor and
    // its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor(core->createEditor());
    // The editor takes its width from the content, which is 300 wide.
    EXPECT_EQ(editor->getWidth(), 300);
}

}  // namespace
}  // namespace testproduct
