// Plug-in setups: engine preparation, parameters by address and what reaches
// the engine; the undo history.
#include "tests/effects/plugin/TestSetup.h"
#include "effects/plugin/UndoHistory.h"

#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

namespace {

using testplugin::ParameterCall;
using testplugin::TestSetup;

// Builds setups around a test engine that records how it was prepared and which parameter calls it
// received, then compares those records with what each setter or push should cause. Parameters are
// added from XML definitions and reached by an address made of a number and a name. Setters answer
// change flags and pass engine-bound values on, while an unknown address reads as defaults and
// leaves the engine alone. The last test walks an undo history of XML snapshots, told apart by
// their tag names.
juce::AudioProcessor::BusesLayout layoutOf(std::vector<juce::AudioChannelSet> ins,
                                           std::vector<juce::AudioChannelSet> outs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : ins)
        layout.inputBuses.add(set);
    for (const auto& set : outs)
        layout.outputBuses.add(set);
    return layout;
}

TEST(PluginSetup, EnginePreparedWithTheRateLimitedAndTheLayoutsChannels)
{
    struct Case { float stored; double expected; };
    // Zero is not simply raised to the lower limit: it gives 44100, whereas 8000 is lifted to
    // 11025 and 200000 lowered to 192000.
    for (const Case c : {Case{0.0f, 44100.0}, Case{200000.0f, 192000.0}, Case{8000.0f, 11025.0},
                         Case{48000.0f, 48000.0}})
    {
        TestSetup setup;
        // The second input bus is the side chain. Its one channel is counted apart, so the engine
        // gets 2 inputs and not 3, and 5.1 gives 6 outputs.
        setup.setBusesLayout(layoutOf({juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()},
                                      {juce::AudioChannelSet::create5point1()}));
        setup.setSampleRate(c.stored);
        setup.prepareEngine();
        EXPECT_EQ(setup.engine.preparedRate, c.expected) << c.stored;
        EXPECT_EQ(setup.engine.preparedInputs, 2);
        EXPECT_EQ(setup.engine.preparedOutputs, 6);
        EXPECT_EQ(setup.engine.sideChainChannels, 1);
    }

    TestSetup bare;
    bare.prepareEngine();
    EXPECT_EQ(bare.engine.preparedInputs, 0) << "a missing set counts no channels";
    EXPECT_EQ(bare.engine.sideChainChannels, 0);
}

TEST(PluginSetup, LayoutAndRatePrepareTheEngineOnlyWhenTheyChange)
{
    TestSetup setup;
    setup.setSampleRate(48000.0f);
    // Zero serves as a marker: if the repeated 48000 prepared the engine again, it would be
    // overwritten.
    setup.engine.preparedRate = 0.0;
    setup.setSampleRate(48000.0f);
    EXPECT_EQ(setup.engine.preparedRate, 0.0);
    setup.setSampleRate(96000.0f);
    EXPECT_EQ(setup.engine.preparedRate, 96000.0);

    EXPECT_TRUE(setup.setTempo(90.0f));
    EXPECT_FALSE(setup.setTempo(90.0f));
    EXPECT_TRUE(setup.setPresetName("Warm"));
    EXPECT_FALSE(setup.setPresetName("Warm"));
}

// An event value with an engine row, which definitions cannot give an event.
class BoundEvent : public qz::Parameter
{
public:
    // An engineIndex of -1 means that the event has no engine row, as one of the push cases uses
    // it.
    BoundEvent(int engineIndex, float value) : Parameter(-1, "hit", "hit", "", engineIndex, false), value(value) {}
    std::unique_ptr<qz::Parameter> clone() const override { return std::make_unique<BoundEvent>(*this); }
    qz::ParameterKind getKind() const override { return qz::kParameterEvent; }
    bool hasNormalizedValue() const override { return false; }
    bool isStepped() const override { return false; }
    // The answer tells whether the stored value differs from before, by exact comparison.
    bool setUserValue(float v) override
    {
        const bool changed = v != value;
        value = v;
        return changed;
    }
    float getUserValue() const override { return value; }

private:
    float value;
};

TEST(PluginSetup, PushToEngineByKind)
{
    struct Case
    {
        const char* what;
        const char* definition;  // null: a bound event
        int eventIndex;
        float eventValue;
        std::vector<ParameterCall> expected;
    };
    // An expected call holds the address number, the engine row and the value. A discrete
    // parameter sends its position index, 1, but a list sends the user_value of that position:
    // default 1 picks "b" and sends 20. The syncable one sends three calls, and as the vectors
    // compare in order, the sync switch on row 10 has to come before the values on rows 8 and 9.
    const std::vector<Case> cases = {
        {"constant with a row", R"(<param type="constant" name="p" engine_index="3" default="0.25"/>)", 0, 0,
         {{7, 3, 0.25f}}},
        {"constant without a row", R"(<param type="constant" name="p" default="0.25"/>)", 0, 0, {}},
        {"engine continuous", R"(<param type="engine_continuous" name="p" engine_index="1" default="2.5"/>)", 0, 0,
         {{7, 1, 2.5f}}},
        {"engine discrete",
         R"(<param type="engine_discrete" name="p" engine_index="2" default="1"><position label="a"/><position label="b"/></param>)",
         0, 0, {{7, 2, 1.0f}}},
        {"engine list",
         R"(<param type="engine_list" name="p" engine_index="4" default="1"><position label="a" user_value="10"/><position label="b" user_value="20"/></param>)",
         0, 0, {{7, 4, 20.0f}}},
        {"engine bool", R"(<param type="engine_bool" name="p" engine_index="5" default="1"/>)", 0, 0,
         {{7, 5, 1.0f}}},
        {"engine syncable",
         R"(<param type="engine_syncable" name="p" engine_unsynced="8" default_unsynced="0.5" engine_synced="9" default_synced="2" engine_sync="10" default_sync="0"><position label="1/4"/><position label="1/8"/><position label="1/16"/></param>)",
         0, 0, {{7, 10, 0.0f}, {7, 8, 0.5f}, {7, 9, 2.0f}}},
        {"event with a value", nullptr, 6, 1.0f, {{7, 6, 1.0f}}},
        {"event at 0", nullptr, 6, 0.0f, {}},
        {"event without a row", nullptr, -1, 1.0f, {}},
        {"float", R"(<param type="float" name="p" default="0.5"/>)", 0, 0, {}},
        {"bool", R"(<param type="bool" name="p" default="1"/>)", 0, 0, {}},
        {"string", R"(<param type="string" name="p" default="x"/>)", 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        TestSetup setup;
        // Used as it stands for a bound event; for a definition it is replaced by the address that
        // add returns.
        qz::ParameterAddress address(7, "p");
        if (c.definition != nullptr)
            address = setup.add(7, c.definition);
        else
            setup.addParameter(address, std::make_unique<BoundEvent>(c.eventIndex, c.eventValue));
        setup.pushParameterToEngine(address);
        // The whole list is compared, so adding the parameter must not have sent a call of its
        // own.
        EXPECT_EQ(setup.engine.calls, c.expected) << c.what;
        // After the push an event reads 0 again, and an event at 0 sends nothing, so a second push
        // would not repeat it. The event without a row is left out, as it was never sent.
        if (c.definition == nullptr && c.eventIndex >= 0)
        {
            EXPECT_EQ(setup.getParameterUserValue(address), 0.0f) << c.what << ": an event is sent once";
        }
    }
}

TEST(PluginSetup, SettersReportChangesAndPushThem)
{
    TestSetup setup;
    const auto gain = setup.add(1, R"(<param type="engine_continuous" name="gain" engine_index="0" default="1"/>)");
    const auto meter =
        setup.add(1, R"(<param type="engine_continuous" name="meter" engine_index="1" default="0" volatile="1"/>)");
    const auto title = setup.add(1, R"(<param type="string" name="title" default="a"/>)");

    // Both flags are set for gain, but the second stays off for the volatile meter. Setting gain
    // to 2 again answers empty flags.
    EXPECT_EQ(setup.setParameterUserValue(gain, 2.0f), (qz::ChangeFlags{true, true}));
    EXPECT_EQ(setup.setParameterUserValue(gain, 2.0f), qz::ChangeFlags{});
    EXPECT_EQ(setup.setParameterUserValue(meter, 3.0f), (qz::ChangeFlags{true, false}));
    // Three setter calls leave two engine calls, because the repeated 2.0 is not pushed.
    EXPECT_EQ(setup.engine.calls, (std::vector<ParameterCall>{{1, 0, 2.0f}, {1, 1, 3.0f}}));

    EXPECT_EQ(setup.setParameterStringValue(title, "b"), (qz::ChangeFlags{true, true}));
    EXPECT_EQ(setup.getParameterStringValue(title), "b");
    EXPECT_EQ(setup.setParameterStringValue(gain, "5"), qz::ChangeFlags{}) << "only string parameters take text";
    EXPECT_EQ(setup.getParameterStringValue(gain), "") << "a number has no string value";
    EXPECT_FALSE(setup.isParameterNonVolatile(meter));
    EXPECT_TRUE(setup.isParameterNonVolatile(gain));
}

TEST(PluginSetup, UnknownAddressChangesNothingAndReadsBaseDefaults)
{
    TestSetup setup;
    setup.add(1, R"(<param type="engine_continuous" name="gain" engine_index="0" default="1" label="Gain"/>)");
    // Shares the name with the added parameter and differs in the number alone, so a lookup by
    // name would wrongly find it.
    const qz::ParameterAddress unknown(2, "gain");
    // Drops earlier entries, so the message searched for at the end has to come from the calls
    // below.
    clearErrorLog();

    EXPECT_EQ(setup.setParameterUserValue(unknown, 2.0f), qz::ChangeFlags{});
    EXPECT_EQ(setup.setParameterBoolValue(unknown, true), qz::ChangeFlags{});
    EXPECT_EQ(setup.setParameterIndex(unknown, 1), qz::ChangeFlags{});
    setup.pushParameterToEngine(unknown);
    EXPECT_TRUE(setup.engine.calls.empty());

    EXPECT_EQ(setup.getParameterKind(unknown), 0);
    EXPECT_EQ(setup.getParameterUserValue(unknown), 0.0f);
    EXPECT_EQ(setup.getParameterDefaultNormalizedValue(unknown), 0.0f);
    EXPECT_FALSE(setup.getParameterBoolValue(unknown));
    EXPECT_EQ(setup.getParameterLabel(unknown), "");
    EXPECT_EQ(setup.getParameterValueText(unknown), "");
    EXPECT_EQ(setup.getParameterNumSteps(unknown), 0);
    // The text names the setter that was called and the address as number, slash and quoted name.
    EXPECT_NE(errorLogText().find("setParameterUserValue of the unknown parameter 2/\"gain\""), std::string::npos)
        << errorLogText();
}

TEST(PluginSetup, ProcessCountsSamplesAndRetireCallsTheHookOnce)
{
    TestSetup setup;
    std::vector<float> in(64, 0.5f), l(64), r(64);
    // Both input channels point to the same samples, while the outputs need separate buffers as
    // they are written.
    const float* ins[] = {in.data(), in.data()};
    float* outs[] = {l.data(), r.data()};
    setup.process(outs, ins, 64);
    setup.process(outs, ins, 32);
    // The count adds up the lengths of the calls, 64 + 32 = 96, rather than keeping the last one.
    EXPECT_EQ(setup.getSamplesProcessed(), 96);
    EXPECT_EQ(l[10], 0.5f);
    setup.retire();
    EXPECT_TRUE(setup.isRetired());
    EXPECT_EQ(setup.retiredCalls, 1);
}

std::unique_ptr<juce::XmlElement> snapshot(const char* name) { return std::make_unique<juce::XmlElement>(name); }

TEST(UndoHistory, UndoRedoAndANewPointDropsTheRedoBranch)
{
    qz::UndoHistory history;
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    // On an empty history undo answers null, so a caller has to test canUndo or the result before
    // using it.
    EXPECT_EQ(history.undo(), nullptr);

    history.addPoint(snapshot("A"), "Default state");
    history.addPoint(snapshot("B"), "b");
    history.addPoint(snapshot("C"), "c");
    // undo answers the snapshot it moves to, not the one it leaves: from C it gives B, then A. The
    // first point is the floor, so three points allow two undos.
    EXPECT_EQ(history.undo()->getTagName(), "B");
    EXPECT_EQ(history.undo()->getTagName(), "A");
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
    EXPECT_EQ(history.redo()->getTagName(), "B");
    // Steps back from B to A, so that the next point is added with both B and C still ahead of it.
    history.undo();

    history.addPoint(snapshot("D"), "d");
    EXPECT_FALSE(history.canRedo());
    // D follows A directly and takes B and C away, which leaves two points out of the four added.
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(history.getDescriptions(), juce::StringArray({"Default state", "d"}));
    EXPECT_EQ(history.undo()->getTagName(), "A");
    EXPECT_EQ(history.redo()->getTagName(), "D");

    history.addPoint(nullptr, "nothing");
    EXPECT_EQ(history.size(), 2) << "a point without a snapshot is refused";
    history.clear();
    // With no points left the current index is -1, as 0 would already name the first one.
    EXPECT_EQ(history.getCurrentIndex(), -1);
}

}  // namespace
