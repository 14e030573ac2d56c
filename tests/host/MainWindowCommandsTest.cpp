// The main window's commands with the test synth: metronome toggle and
// settings, the MIDI channel and MIDI input choosers, the tempo setter, the
// support page and the activation notice.
#include "tests/host/LinkedFrame.h"
#include "host/PlugSlot.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Calls the window's command handlers directly and reads what they did from the engine, from the
// dialogs' recorded requests and from the test synth's trace. The fixture adds an initialised MIDI
// input to LinkedFrame. Dialog answers are queued before a command and taken in order. To judge a
// command alone, a test notes trace.count before it and passes that to received(), which turns the
// 'brwk' entries into short texts.
struct Commands : LinkedFrame
{
    void SetUp() override
    {
        LinkedFrame::SetUp();
        // A fatal failure in SetUp() makes gtest skip the test's body, so no command runs on an
        // input that did not start; TearDown() still runs.
        ASSERT_TRUE(frame.getMidiInput().init());
    }
    void TearDown() override
    {
        frame.getMidiInput().closeAll();
        LinkedFrame::TearDown();
    }

    // The 'brwk' messages since `from`, as "code opt".
    std::vector<std::string> received(int32_t from = 0)
    {
        std::vector<std::string> messages;
        // The smaller of count and capacity is the limit, so a count that has run past kCapacity
        // cannot lead the loop beyond the entries.
        for (int32_t i = from; i < std::min(trace.count.load(), TestSynthTrace::kCapacity); ++i) {
            const TestSynthTraceEntry& entry = trace.entries[i];
            if (entry.opcode != effVendorSpecific || entry.index != vstFourCC("brwk"))
                continue;
            char opt[32];
            // %g writes no trailing zeros: an opt of 10.0f becomes "10", and the whole text "mich
            // 10".
            std::snprintf(opt, sizeof(opt), "%g", double(entry.opt));
            messages.push_back(fourCCText(int32_t(entry.value)) + " " + opt);
        }
        return messages;
    }
    uint16_t slotMask()
    {
        engine.lock();
        // The slot is touched only under the engine's lock and its mask copied out before
        // unlock(). Slot 0 must be filled, as the pointer is not tested.
        const uint16_t mask = engine.getSlot(0)->channelMask();
        engine.unlock();
        return mask;
    }
};

TEST_F(Commands, TogglingTheMetronomeTwiceRestoresItAndSendsEachNewState)
{
    const bool first = engine.getMetronomeOn();
    frame.onToggleMetronome();
    EXPECT_NE(engine.getMetronomeOn(), first);
    frame.onToggleMetronome();
    EXPECT_EQ(engine.getMetronomeOn(), first);
    // The start state is not assumed: if the metronome was off, the texts are "metr 1", "metr 0".
    // Reading from entry 0 also shows that no other 'brwk' message came before.
    EXPECT_EQ(received(), (std::vector<std::string>{first ? "metr 0" : "metr 1", first ? "metr 1" : "metr 0"}));
}

TEST_F(Commands, TheMetronomeSettingsGetTheClickNamesAndEndWithTheMetronomesState)
{
    testsupport::TempDir dir;
    for (const char* name : {"Click1_Hard", "Click1_Soft"}) {
        testsupport::runCommand("sox -n -r 48000 -c 1 " + dir.file(name) + ".wav synth 0.01 sine 1500 2>&1");
        ASSERT_TRUE(engine.loadClickSound(dir.path() + "/", name));
    }
    frame.metronomeDialog = [&] { engine.setMetronomeOn(true); };   // the user ticks it in the dialog
    frame.onMetronomeSettings();
    EXPECT_EQ(frame.metronomeDialogNames, (std::vector<std::string>{"Click1_Hard", "Click1_Soft"}));
    EXPECT_EQ(received(), (std::vector<std::string>{"metr 1", "metr 1"}))
        << "the engine's own notice, then the window's after the dialog";
}

TEST_F(Commands, TheChannelChooserPreselectsTheStoredChannelOrOmni)
{
    struct Row
    {
        int32_t stored;
        // The stored value is a channel from 1 to 16, or 0 for Omni. 17 and -1 lie outside and
        // preselect entry 0.
        int preselected;
    } rows[] = {{0, 0}, {1, 1}, {16, 16}, {17, 0}, {-1, 0}};
    for (const Row& row : rows) {
        frame.setMidiChannel(row.stored);
        // Emptied for each row so that entry 0 is this row's request; the last row's request stays
        // for the text checks after the loop.
        dialogs.choiceRequests.clear();
        frame.onChooseMidiChannel();   // cancelled
        ASSERT_EQ(dialogs.choiceRequests.size(), 1u);
        const HostChoiceRequest& request = dialogs.choiceRequests[0];
        EXPECT_EQ(request.selected, std::vector<int>{row.preselected}) << row.stored;
        // The stored number comes back unchanged even when it is out of range: -1 reads as
        // 4294967295.
        EXPECT_EQ(frame.getMidiChannel(), uint32_t(row.stored)) << "cancel changes nothing";
    }
    const HostChoiceRequest& request = dialogs.choiceRequests[0];
    EXPECT_EQ(request.message, "Please select MIDI in channel\n");
    EXPECT_EQ(request.caption, "Please select MIDI in channel");
    ASSERT_EQ(request.choices.size(), 17u);
    EXPECT_EQ(request.choices[0], "Omni");
    EXPECT_EQ(request.choices[1], "1");
    EXPECT_EQ(request.choices[16], "16");
}

TEST_F(Commands, ChoosingAChannelOrOmniSetsTheSlotAndEveryInput)
{
    ASSERT_TRUE(frame.getMidiInput().openNewDevice({0, 1}));
    const int32_t from = trace.count.load();
    // An answer is the position in the list. As "Omni" stands at 0, position and channel number
    // agree: 10 picks channel 10.
    dialogs.choiceAnswers = {10, 0};
    frame.onChooseMidiChannel();
    EXPECT_EQ(frame.getMidiChannel(), 10u);
    // Bit n stands for channel n + 1, so channel 10 is bit 9, or 512.
    EXPECT_EQ(slotMask(), 1 << 9);
    EXPECT_EQ(portMidi.channelMask(0), 1 << 9);
    EXPECT_EQ(portMidi.channelMask(2), 1 << 9);
    frame.onChooseMidiChannel();   // "Omni"
    EXPECT_EQ(frame.getMidiChannel(), 0u);
    EXPECT_EQ(slotMask(), 0xFFFF);
    // Omni sets every bit: the slot's 16-bit mask reads 0xFFFF, PortMidi's wider one -1.
    EXPECT_EQ(portMidi.channelMask(0), -1);
    EXPECT_EQ(portMidi.channelMask(2), -1);
    EXPECT_EQ(received(from), (std::vector<std::string>{"mich 10", "mich 0"}));
}

TEST_F(Commands, TheInputChooserListsInputsAndKeepsTheOpenOnesUnlessSomethingIsTicked)
{
    ASSERT_TRUE(frame.getMidiInput().openNewDevice({1}));   // "In B"
    dialogs.severalAnswers = {std::vector<int>{}, std::nullopt, std::vector<int>{0, 1}};
    frame.onChooseMidiDevices();   // OK with nothing ticked
    ASSERT_EQ(dialogs.choiceRequests.size(), 1u);
    // This refers into the vector that the next chooser call may grow, so it is read before that
    // call and not after.
    const HostChoiceRequest& request = dialogs.choiceRequests[0];
    EXPECT_EQ(request.message, "Choose MIDI IN devices:\n");
    EXPECT_EQ(request.caption, "MIDI Devices");
    EXPECT_EQ(request.choices, (std::vector<std::string>{"In A", "In B"}));
    EXPECT_EQ(request.selected, std::vector<int>{1});
    EXPECT_EQ(frame.getMidiInput().openedInputs(), std::vector<int>{1});
    frame.onChooseMidiDevices();   // cancel
    EXPECT_EQ(frame.getMidiInput().openedInputs(), std::vector<int>{1});
    frame.onChooseMidiDevices();   // both ticked
    EXPECT_EQ(frame.getMidiInput().openedInputs(), (std::vector<int>{0, 1}));
    // Two streams, not three: the "In B" stream opened at the start does not stay open beside the
    // new ones.
    EXPECT_EQ(portMidi.openStreams(), 2);
}

TEST(CommandsWithoutInputs, TheInputChooserSaysWhatIsMissing)
{
    struct Row
    {
        std::vector<FakePortMidi::Device> devices;
        const char* text;
    } rows[] = {
        {{}, "No MIDI device available."},
        {{{"Out", false}}, "No MIDI IN device available."},
    };
    for (const Row& row : rows) {
        // The frame is handed the other three, so it is declared last and destroyed first.
        solohost engine{HostIdentity{"Marovia", "", ""}};
        ScriptedDialogs dialogs;
        FakePortMidi portMidi{row.devices};
        TestFrame frame{&engine, dialogs, MidiInputOptions{&portMidi}};
        ASSERT_TRUE(frame.getMidiInput().init());
        frame.onChooseMidiDevices();
        EXPECT_EQ(dialogs.sequence(), "message") << row.text;
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].message.text, row.text);
        EXPECT_EQ(dialogs.shown[0].message.caption, "MIDI Error");
        EXPECT_EQ(dialogs.shown[0].message.style, kDialogOk | kDialogIconError | kDialogCentre);
        frame.getMidiInput().closeAll();
    }
}

TEST_F(Commands, TheTempoSetterTakesOnlyTempiAboveZeroUpTo300)
{
    struct Row
    {
        double bpm;
        // The rows build on each other: after 300.0 is taken, each refused value must leave 300.0
        // standing. NAN has its own row because every ordered comparison with it is false, so a
        // test for "too low or too high" alone would let it in.
        double after;
    } rows[] = {{300.0, 300.0}, {300.5, 300.0}, {0.0, 300.0}, {-10.0, 300.0}, {NAN, 300.0}, {0.5, 0.5}, {87.25, 87.25}};
    for (const Row& row : rows) {
        frame.setTempo(row.bpm);
        EXPECT_EQ(engine.getTempo(), row.after) << row.bpm;
    }
}

TEST_F(Commands, SupportActivationAndProjectPath)
{
    frame.onOnlineSupport();
    EXPECT_EQ(dialogs.addresses, std::vector<std::string>{HostFrame::kSupportAddress});
    const int32_t from = trace.count.load();
    frame.onActivate(false);
    frame.onActivate(true);
    EXPECT_EQ(received(from), std::vector<std::string>{"focu 0"}) << "only becoming active is announced";
    frame.setProjectPath("/music/a.mrvp");
    frame.updateTitle();
    EXPECT_EQ(frame.title, "a.mrvp - Marovia");
    // A backslash separates folders too, whatever platform the test runs on.
    frame.setProjectPath("C:\\songs\\b.mrvp");
    EXPECT_EQ(frame.projectName(), "b.mrvp");
}

}  // namespace
