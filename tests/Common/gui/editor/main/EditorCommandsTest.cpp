// The editor's mixer, preset, kit and hi-hat commands: output routing by
// strip selection through the mixer's hand-over, preset stepping inside a
// category, one undo step for percussion presses in a row, the hi-hat
// audition's velocities, and a saved user preset as the mix's new reference.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "foundation/KnownFolders.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "platform/vstgui/view/FileManagerName.h"
#include "mixer/AuxChannel.h"
#include "gui/editor/mixer/CMixer.h"
#include "mixer/Mixer.h"
#include "gui/editor/params/EditorParameters.h"
#include "plugin/ProductFolders.h"
#include "tools/testkit/KitGraphics.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/widgets/Label.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "tests/Common/mixer/MixerRig.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "sampler/Pad.h"
#include "plugin/ParameterRegistry.h"
#include "kit/Position.h"
#include "plugin/PresetParamUser.h"
#include "midi/SongMidiTrack.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

TEST(EditorCommands, PresetStepsStayInsideTheCategoryAndNeverReachProgramZero)
{
    // The marker's own name carries the count, 6, which the test also passes as the number of
    // programs. Valid indices are therefore 0 to 5, and 0 is never an answer.
    const std::map<int32_t, std::string> names{{0, "MVX count 6"}, {1, "Rock/Dry"}, {2, "Rock/Wet"},
                                               {3, "Jazz/Brush"}, {4, "Solo"},      {5, "Solo"}};
    // An index without a name gives nullopt instead of an empty string, so a lookup outside 0 to 5
    // cannot pass for a program with a blank name.
    const auto nameOf = [&](int32_t i) -> std::optional<std::string> {
        const auto found = names.find(i);
        return found == names.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    struct Step
    {
        int32_t current, direction;
        std::optional<int32_t> expected;
    };
    // The category is the text before "/". From 1 a step of +1 lands on 2, and both read "Rock",
    // so 2 is the answer. From 3 a step of -1 lands on 2, where "Jazz" meets "Rock", so there is
    // none. From 5 a step of +1 gives 6, which equals the count.
    const Step steps[] = {
        {1, -1, std::nullopt},   // program 0 is the marker
        {1, +1, 2},
        {2, +1, std::nullopt},   // "Jazz/" is another category
        {3, -1, std::nullopt},
        {4, +1, 5},              // names without "/" compare whole
        {5, +1, std::nullopt},   // the last program
    };
    for (const Step& step : steps)
        EXPECT_EQ(Mrv2MainEditor::neighbourProgram(step.current, step.direction, 6, nameOf), step.expected)
            << step.current << " " << step.direction;
}

TEST(EditorCommands, TheHiHatSlidersOpenAmountBecomesTheAuditionVelocity)
{
    // The scale is inverted: the expected values fit (1 - amount) * 127, so a fully open slider
    // gives 0 and a closed one the full 127.
    EXPECT_EQ(Mrv2MainEditor::hiHatAuditionVelocity(1.0f), 0);
    EXPECT_EQ(Mrv2MainEditor::hiHatAuditionVelocity(0.0f), 127);
    EXPECT_EQ(Mrv2MainEditor::hiHatAuditionVelocity(0.5f), 63);   // 63.5 truncated
    // An amount below the slider's range would work out as (1 + 2) * 127 = 381; the result is held
    // at 127, the highest MIDI velocity.
    EXPECT_EQ(Mrv2MainEditor::hiHatAuditionVelocity(-2.0f), 127);
}

// The page's host, as little as the strips need.
class PageHost : public MixerPageHost, public CControlListener
{
public:
    CControlListener* controlListener() override { return this; }
    // Every id gets null, so the page under test has to work without editor parameters behind its
    // controls.
    EditorParameterBase* parameter(int32_t) override { return nullptr; }
    // The clock stands still, so nothing in the page that compares tick counts sees time pass
    // during a test.
    uint32_t ticks() override { return 1000; }
    CViewContainer* builderContainer() override { return main; }
    std::array<CRCAnimKnob*, 18>& effectKnobs() override { return knobs; }
    std::array<Label*, 18>& effectLabels() override { return labels; }
    void valueChanged(CControl*) override {}

    // A borrowed pointer: the fixture sets it to its frame before it builds the page, and the
    // frame's lifetime is managed there.
    CViewContainer* main = nullptr;
    std::array<CRCAnimKnob*, 18> knobs {};
    std::array<Label*, 18> labels {};
};

// Eight mono microphones, one strip each.
class StripRouting : public ::testing::Test
{
protected:
    StripRouting()
    {
        // Bits 0 to 7 match the rig's eight microphones. The same 8 is repeated in the rig's
        // construction, in routes() and in the strip count the test asserts, so these change
        // together.
        for (int i = 0; i < 8; ++i)
            viewMask.set(i);
        rig.reroute();
        frame = new CFrame(CRect(0, 0, 900, 520), nullptr, nullptr);
        // This has to come before the CMixer is made, because the page receives the host in its
        // constructor and builderContainer() would still answer null.
        host.main = frame;
        // The source carries addresses of fixture members, not copies, so the mixer, masks and
        // knobs have to live as long as the page does.
        MixerPageSource source;
        source.mixer = &rig.mixer;
        source.viewMask = &viewMask;
        source.monoBusMask = &monoBuses;
        source.reverseStereo = &reverse;
        source.knobs = &knobs;
        page = new CMixer(host, source, CRect(12, 44, 890, 497), nullptr);
        // From here the page is a child of the frame and goes with it; the fixture has no release
        // of its own for it.
        frame->addView(page);
        page->refreshStrips();
        editor.setMixerView(page);
    }
    // Drops the fixture's reference to the frame. A destructor's body runs before the members are
    // destroyed, so the masks, knobs and mixer that the page points to still exist at this moment.
    ~StripRouting() override { frame->forget(); }

    // Reads the effective route, which shows a choice as soon as it is made. The plain route field
    // follows after an audio block, so a comparison on that field would need runBlock() first.
    std::vector<int> routes()
    {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(rig.mic(i).effectiveRoute());
        return out;
    }

    // Declared first, so it is constructed before and destroyed after everything else here,
    // including the editor and the frame made in the constructor's body.
    Headless::Backend backend;
    mixertest::MixerRig rig {8};
    ChannelMask viewMask, monoBuses;
    uint8_t reverse = 0;
    ParameterRegistry knobRegistry;
    ActionPrototypes prototypes;
    // Takes the registry and the prototypes by name, so both have to be declared above it: members
    // are initialised in order of declaration.
    PresetParamUser knobs {knobRegistry, prototypes};
    PageHost host;
    CFrame* frame;
    CMixer* page;
    Mrv2MainEditor editor {nullptr};
};

TEST_F(StripRouting, AnOutputChosenInASelectedStripGoesToEverySelectedStrip)
{
    ASSERT_EQ(page->stripCount(), 8);
    // Indices count from 0 while the strips' numbers count from 1. Setting the name button to 1 is
    // what selects a strip.
    for (int strip : {1, 4, 6})   // strips 2, 5 and 7
        page->strips()[size_t(strip)].nameButton->setValue(1.0f);
    const std::vector<int> before = routes();

    // Tag 0 is sent between the snapshot and the real command, so any route it changed on an
    // unselected strip would show up in the comparison below.
    editor.mixerKitPresetCommand(nullptr, 0, 0, 0);   // not this group's
    // Strip 4 is itself selected, so output 3 goes to 1, 4 and 6 as well; the other five keep the
    // route they had.
    editor.stripOutputChosen(4, 3);
    std::vector<int> expected = before;
    for (int strip : {1, 4, 6})
        expected[size_t(strip)] = 3;
    EXPECT_EQ(routes(), expected);
    EXPECT_EQ(rig.mic(4).route, before[4]);   // taken by the audio thread at its next block
    // An empty block is enough: running it makes the mixer take over the waiting route, with no
    // notes to play.
    rig.runBlock({});
    EXPECT_EQ(rig.mic(4).route, 3);
    // The text counts outputs from 1, so route 3 reads "4" and the strips left alone, on the first
    // output, read "1".
    for (int strip = 0; strip < 8; ++strip)
        EXPECT_EQ(page->strips()[size_t(strip)].outputText, expected[size_t(strip)] == 3 ? "4" : "1") << strip;

    // Strip 1 is not selected: it alone changes.
    editor.stripOutputChosen(0, 5);
    // The earlier entries of 3 stay in the expectation, which shows that a choice on an unselected
    // strip leaves the selected ones as they were.
    expected[0] = 5;
    EXPECT_EQ(routes(), expected);
    EXPECT_EQ(page->strips()[0].outputText, "6");
}

TEST_F(StripRouting, CommandsOfOtherGroupsAndAMissingPageChangeNothing)
{
    // The return value tells the caller whether the command belonged to this group; false for 8
    // and 51 leaves them to other handlers.
    EXPECT_FALSE(editor.mixerKitPresetCommand(nullptr, 8, 0, 0));
    EXPECT_FALSE(editor.mixerKitPresetCommand(nullptr, 51, 0, 0));
    const std::vector<int> before = routes();
    // With no page there is no selection to read, so the same call that moved three strips in the
    // test above has to leave all routes alone.
    editor.setMixerView(nullptr);
    editor.stripOutputChosen(4, 3);
    EXPECT_EQ(routes(), before);
}

// The real instrument with the real editor.
class CommandsInHost : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error(); }
    void TearDown() override { host.unload(); }
    // The effect's object is an untyped pointer stored as AudioEffect, so it is cast back to that
    // type first and only then down to the instrument. The lookup is repeated on every call
    // because some tests unload the host and load it again, which makes an earlier pointer stale.
    Zod2Idiz* instrument() const
    {
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }

    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(CommandsInHost, PercussionPressesInARowMakeOneUndoStep)
{
    SongMidiTrack* track = instrument()->songTrack.get();
    ASSERT_NE(track, nullptr);
    // The count is compared with this starting value, so entries made while the instrument was
    // loading do not matter.
    const size_t before = track->undoHistory().undoCount();
    editor()->percussionSwitched(0, 1.0f);
    // The second call carries 0 and still has to join the first one's undo step: the total grows
    // by one, not two.
    editor()->percussionSwitched(0, 0.0f);
    EXPECT_EQ(track->undoHistory().undoCount(), before + 1);
    EXPECT_EQ(track->undoHistory().lastEntryName(), Mrv2MainEditor::kPercussionUndoName);
    // Kit positions are numbered from 0, so the position count itself is the first index after
    // them.
    EXPECT_EQ(editor()->getSelectedPiece(), instrument()->positionCount());   // the first percussion piece
    editor()->stopChangerThreads();
}

TEST_F(CommandsInHost, ASavedUserPresetIsTheMixsNewReference)
{
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::KitSpec{}, "MVX2_TestKit", "Test Kit"));
    // SetUp loaded the instrument before the library was on disk, so it is unloaded and loaded
    // afresh to find it. Pointers taken before this line would no longer be valid.
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();   // the instrument opens with the library
    Zod2Idiz* zod = instrument();
    // Sets the reference explicitly, so the volume change below is the one difference from it.
    zod->markUserPresetReference();
    Mic* mic = nullptr;
    // The list can hold null entries, so the first real microphone is taken, not simply the first
    // element.
    for (Mic* each : zod->micChannels().mics())
        if (each && !mic)
            mic = each;
    ASSERT_NE(mic, nullptr);
    mic->volume = mic->volume * 0.5f;
    // Shows that halving the volume was noticed; without it the check after saving would pass even
    // if nothing had ever differed.
    ASSERT_FALSE(zod->isReferenceUnchanged());
    ASSERT_TRUE(editor()->saveUserPreset("Half kick"));
    EXPECT_TRUE(zod->isReferenceUnchanged());
    const int32_t saved = zod->userPresetHolder().presets.selected;
    // A negative index means that no preset is selected, and it must not reach the lookup below.
    ASSERT_GE(saved, 0);
    EXPECT_EQ(zod->userPresetHolder().presets.at(saved)->name, "Half kick");
}

TEST_F(CommandsInHost, TheUserPresetsSubmenuListsTheSavedPresetsAndLoadsTheOneChosen)
{
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::KitSpec{}, "MVX2_TestKit", "Test Kit"));
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    Zod2Idiz* zod = instrument();
    Mic* mic = nullptr;
    for (Mic* each : zod->micChannels().mics())
        if (each && !mic)
            mic = each;
    ASSERT_NE(mic, nullptr);
    // Kept for the final check. When "Loud kick" is loaded the microphone stands at a quarter of
    // this value, so getting it back proves that the load took effect.
    const float loud = mic->volume;
    ASSERT_TRUE(editor()->saveUserPreset("Loud kick"));
    mic->volume = loud * 0.25f;
    ASSERT_TRUE(editor()->saveUserPreset("Quiet kick"));

    // The library menu's "User Presets" holds the user's presets and the commands that save them.
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(editor()->getUserPresetMenu());
    ASSERT_NE(menu, nullptr);
    CIdMenu* presets = menu->getUserSubMenu();
    ASSERT_NE(presets, nullptr);
    // (Presets other tests of this program saved are there too: the folder is the program's.)
    int32_t loudEntry = -1, quietEntry = -1;
    // Entries are found by title because other presets may be listed too, which leaves their
    // positions open; only the order of the two is checked.
    for (int32_t i = 0; i < presets->getNbEntries(); ++i) {
        const std::string title = presets->getEntry(i)->getTitle();
        loudEntry = title == "Loud kick" ? i : loudEntry;
        quietEntry = title == "Quiet kick" ? i : quietEntry;
    }
    EXPECT_GE(loudEntry, 0);
    EXPECT_GT(quietEntry, loudEntry);
    std::vector<std::string> commands;
    // Separators are skipped, so the expected list holds just the commands in their order,
    // wherever the dividing lines are.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (!menu->getEntry(i)->isSeparator())
            commands.push_back(menu->getEntry(i)->getTitle());
    EXPECT_EQ(commands, (std::vector<std::string> {"User Presets", "Save As...", "Save", "Delete", "Manage in " + VSTGUI::fileManagerName(),
                                                   "Rescan User Presets", "Preset Sets Routing"}));

    // Choosing "Loud kick" loads it, through the editor.
    ASSERT_GE(loudEntry, 0);
    // An entry's position in the submenu and its preset id are different things. loadPreset()
    // takes the id, and the same id is then the selected index among the presets.
    const int32_t chosen = presets->getId(loudEntry);
    menu->loadPreset(chosen);
    EXPECT_EQ(zod->userPresetHolder().presets.selected, chosen);
    EXPECT_FLOAT_EQ(mic->volume, loud);
}

// On the test kit with its pictures, the window open.
class KitCommandsInHost : public CommandsInHost
{
protected:
    // The order matters: the library is installed before the base SetUp loads the instrument, and
    // the window is opened after the start, so its kit pads come from that library.
    void SetUp() override
    {
        testkit::KitSpec spec;
        spec.graphics = true;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        CommandsInHost::SetUp();
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        ASSERT_FALSE(editor()->getKitPads().empty());
    }
    void TearDown() override
    {
        // The window is closed while the instrument is still loaded; the base TearDown then
        // unloads it.
        host.dispatch(effEditClose);
        CommandsInHost::TearDown();
    }
    // Looks at the first row of each pad at position 0. Entries without a pad or without rows are
    // skipped, so a position with nothing to load counts as loaded.
    bool kickLoaded() const
    {
        for (const PadEntry& entry : instrument()->positionAt(0)->padEntries)
            if (entry.pad && entry.pad->rowCount() > 0 && !entry.pad->matrix().rows[0].isLoaded())
                return false;
        return true;
    }
    // The loader has the kick's samples again (about five seconds at most).
    bool kickLoadsAgain()
    {
        // 500 passes of 10 ms make the five seconds. Each pass sends an idle call, so work the
        // editor does on idle can go on while the loader runs.
        for (int i = 0; i < 500 && !kickLoaded(); ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return kickLoaded();
    }
    void unloadKick()
    {
        for (const PadEntry& entry : instrument()->positionAt(0)->padEntries)
            if (entry.pad)
                entry.pad->unloadAll();
        // Makes sure the samples are really gone; otherwise kickLoadsAgain() would return true at
        // once and prove nothing. A failed assertion here leaves this helper, not the calling
        // test.
        ASSERT_FALSE(kickLoaded());
    }

    // A member instead of a local in each test, so the library folder is still there when TearDown
    // closes the window and unloads the instrument.
    testsupport::TempDir root;
};

// Command 106 (the "User Kits" menu applied a kit preset, under the front
// lock) and command 173 (the memory page's retry, the samples under the
// limit): the samples the kit needs are loaded again.
TEST_F(KitCommandsInHost, AKitPresetAndTheMemoryRetryLoadTheSamplesTheKitNeeds)
{
    auto* kits = dynamic_cast<CMixPresetMenuDrumKit*>(editor()->getKitPresetMenu());
    ASSERT_NE(kits, nullptr);
    unloadKick();
    editor()->valueChanged(kits, Mrv2MainEditor::kTagKitPresets, 0, 0, 0);
    EXPECT_TRUE(kickLoadsAgain());

    // The retry is meant for samples under the limit, so this condition is checked before the
    // second half relies on it.
    ASSERT_FALSE(instrument()->micSet().overMemoryLimit());
    unloadKick();
    editor()->mixerKitPresetCommand(nullptr, Mrv2MainEditor::kMemoryRetryTag, 0, 0);
    EXPECT_TRUE(kickLoadsAgain());
}

// Kit presets saved by the first instrument, in "/DrumKitPresets/", come
// back under "MV1 User Presets" in the window's "User Kits" menu.
TEST_F(KitCommandsInHost, EarlierUserKitsAppearInTheirOwnSubmenuOfTheKitMenu)
{
    const std::string folder = instrument()->presetFolderPath() + "/DrumKitPresets";
    std::filesystem::create_directories(folder);
    // The file has no extension, and its name is the title expected in the submenu.
    testsupport::writeFile(folder + "/Old Rock", "\"Old Rock\" {\nvalue 1\n}\n");
    // The folder was filled after the instrument started, so the lists are set up again before the
    // window is reopened.
    ASSERT_TRUE(instrument()->setUpPresetLists());
    host.dispatch(effEditClose);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);   // the menu is built at the opening
    auto* kits = dynamic_cast<CMixPresetMenuBase*>(editor()->getKitPresetMenu());
    ASSERT_NE(kits, nullptr);
    COptionMenu* earlier = nullptr;
    // The loop ends at the first entry with this title that has a submenu; a title without one
    // leaves the pointer null for the check below.
    for (int32_t i = 0; i < kits->getNbEntries() && !earlier; ++i)
        if (kits->getEntry(i)->getTitle() == std::string("MV1 User Presets"))
            earlier = kits->getSubMenu(i);
    ASSERT_NE(earlier, nullptr);
    ASSERT_GE(earlier->getNbEntries(), 1);
    EXPECT_EQ(earlier->getEntry(0)->getTitle(), std::string("Old Rock"));
}

// Command 124 on its press: the pads' places, one moved by a pixel, as a
// "KitLayout" text in the writeable folder; the library's own stays.
TEST_F(KitCommandsInHost, SaveKitLayoutWritesThePadsPlacesIntoTheWriteableFolder)
{
    const std::string saved = ProductFolders::writeablePath() + "/KitLayout";
    // Clears a file left by an earlier run, so its absence after the release shows that the
    // release wrote nothing.
    std::filesystem::remove(saved);
    const std::string own = testsupport::readFile(root.file("MVX2_TestKit/GraphicsV2/KitLayout"));
    CView* kick = editor()->getKitPads()[0];
    CRect moved = kick->getViewSize();
    // One pixel to the right tells the saved layout from the library's own, which still has the
    // old place.
    moved.offset(1, 0);
    kick->setViewSize(moved);
    auto* button = new CKickButton(CRect(0, 0, 10, 10), nullptr, 124, nullptr);
    // The frame takes the button over here, so the test does not delete it.
    editor()->getFrame()->addView(button);
    button->setValue(0.f);
    editor()->valueChanged(button, 124, 0, 0, 0);   // the release
    EXPECT_FALSE(std::filesystem::exists(saved));
    button->setValue(1.f);
    editor()->valueChanged(button, 124, 0, 0, 0);
    const std::string text = testsupport::readFile(saved);
    // The left edge is one more than the kit's own and the top is unchanged. The space at the end
    // closes the second number, so a top of 12 would not be matched by 120.
    const std::string kickLine =
        "\"Kick\" " + std::to_string(testkit::padLeft(0) + 1) + " " + std::to_string(testkit::padTop(0)) + " ";
    // Searching backwards from position 0 can only match at the very start, so the kick has to be
    // the first line.
    EXPECT_EQ(text.rfind(kickLine, 0), 0u) << text;
    EXPECT_NE(text.find("\"Snare\" "), std::string::npos) << text;
    EXPECT_EQ(testsupport::readFile(root.file("MVX2_TestKit/GraphicsV2/KitLayout")), own);
}

TEST_F(CommandsInHost, PreviousOnTheFirstProgramStaysAndStillMarksThePresetChange)
{
    host.dispatch(effEditOpen, 0, 0, nullptr);
    const int32_t program = instrument()->getProgram();
    // The sign is switched on first, so finding it hidden afterwards is the work of stepPreset(),
    // although the program number did not move.
    editor()->showPresetChangedIcon(true);
    ASSERT_TRUE(editor()->getPresetChangedSign()->isVisible());
    editor()->stepPreset(-1);
    EXPECT_EQ(instrument()->getProgram(), program);
    EXPECT_FALSE(editor()->getPresetChangedSign()->isVisible());
    host.dispatch(effEditClose);
}

}  // namespace

namespace {

// The transport parameters with the window open, as host automation and
// MIDI learn set them.
class TransportParameters : public CommandsInHost
{
protected:
    void SetUp() override
    {
        // The base only loads the instrument; the song track is fetched after the start and stays
        // borrowed from the instrument, valid until TearDown unloads it.
        CommandsInHost::SetUp();
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        song = instrument()->songTrack.get();
        ASSERT_NE(song, nullptr);
    }
    void TearDown() override
    {
        host.dispatch(effEditClose);
        CommandsInHost::TearDown();
    }
    // Goes through the editor's parameter, not the button, so the button's value afterwards is the
    // editor's doing. A missing parameter ends this helper only, and the test goes on.
    void set(int32_t id, float value)
    {
        MLParameterBase* parameter = editor()->findParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->setValue(value, ParamIndex {}, 0);
    }
    // A transport button's tag equals its parameter's id: tests set 51 and read button 51.
    float button(int32_t tag) const { return editor()->getTransportButton(tag)->getValue(); }

    SongMidiTrack* song = nullptr;
};

TEST_F(TransportParameters, PlayTogglesOnlyAtExactlyOneAndTheButtonFollows)
{
    set(51, 1.0f);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_EQ(button(51), 1.0f);
    set(51, 0.5f);   // only a refresh
    // Playing goes on after 0.5, so the value is not treated as an on/off level; it takes another
    // exact 1 to toggle.
    EXPECT_TRUE(song->isPlaying());
    EXPECT_EQ(button(51), 1.0f);
    set(51, 1.0f);   // a stop, which the song track plays out on the audio thread
    EXPECT_EQ(button(51), 0.0f);
}

TEST_F(TransportParameters, StopRewindsAlsoWhenTheSongStands)
{
    song->setPlayHeadPosition(7.5);
    set(52, 1.0f);
    EXPECT_FALSE(song->isPlaying());
    // Without a loop the rewind goes to 0. With the loop from 4 to 8 active, the same stop from
    // 7.5 goes to the loop's start, 4.
    EXPECT_EQ(song->getPlayHeadPosition(), 0.0);
    song->setLoopArea(4.0, 8.0);
    song->setLoopActive(true);
    song->setPlayHeadPosition(7.5);
    set(52, 1.0f);
    EXPECT_EQ(song->getPlayHeadPosition(), 4.0);
}

TEST_F(TransportParameters, RecordNeedsAShownButtonAndLoopStaysWhileRecording)
{
    CControl* record = editor()->getTransportButton(55);
    record->setVisible(false);
    set(55, 1.0f);
    EXPECT_FALSE(song->isRecording());
    record->setVisible(true);
    set(55, 1.0f);
    EXPECT_TRUE(song->isRecording());
    EXPECT_EQ(button(55), 1.0f);
    EXPECT_TRUE(editor()->isArmedWhileStopped());   // armed, the song stands
    EXPECT_TRUE(editor()->isSongChanged());

    // The state is read first and its opposite requested, so the test holds whichever way the loop
    // stood: an accepted request would have to show as a change.
    const bool looping = song->isLoopActive();
    const float loopShown = button(54);
    set(54, looping ? 0.0f : 1.0f);
    EXPECT_EQ(song->isLoopActive(), looping);
    EXPECT_EQ(button(54), loopShown);

    set(55, 1.0f);
    // The second exact 1 switches recording off again, and only then is the loop request below
    // accepted.
    EXPECT_FALSE(song->isRecording());
    EXPECT_EQ(button(55), 0.0f);
    song->setLoopArea(0.0, 4.0);
    set(54, 1.0f);
    EXPECT_TRUE(song->isLoopActive());
    EXPECT_EQ(button(54), 1.0f);
}

TEST_F(TransportParameters, AutomationFromTheHostsThreadMovesTheTransportAndLeavesTheButtonsToIdle)
{
    std::thread automation([&] { set(51, 1.0f); });
    // Joined before any check, so this thread reads the song and the button after the other has
    // finished.
    automation.join();
    EXPECT_TRUE(song->isPlaying());
    EXPECT_EQ(button(51), 0.0f);   // untouched off the GUI thread
    auto* play = dynamic_cast<EditorParameterBase*>(editor()->findParameter(51));
    ASSERT_NE(play, nullptr);
    // The value set on the other thread is held as a dirty mark; refreshDirty(), called here in
    // place of an idle pass, carries it to the button.
    EXPECT_TRUE(play->isDirty());
    play->refreshDirty();
    EXPECT_EQ(button(51), 1.0f);
}

}  // namespace

namespace {

TEST_F(CommandsInHost, WithoutASoundLibraryTheLabelSaysSo)
{
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    // A negative library index means that none is chosen, which is the state this test needs.
    ASSERT_LT(instrument()->currentLibrary, 0);
    editor()->updateLibraryLabel();
    ASSERT_NE(editor()->getLibraryLabel(), nullptr);
    EXPECT_STREQ(editor()->getLibraryLabel()->getText(), "No MVX Available");
    // The refresh has to succeed without a library as well, and must leave the label's text in
    // place.
    EXPECT_TRUE(editor()->refreshAfterKitChange());
    EXPECT_STREQ(editor()->getLibraryLabel()->getText(), "No MVX Available");
    host.dispatch(effEditClose);
}

TEST_F(CommandsInHost, TheMidiOutputHintIsOnOnlyWhileTheOutputSends)
{
    editor()->setMidiOutputHint(false);
    EXPECT_FALSE(editor()->isMidiOutputEnabled());
    EXPECT_STREQ(Mrv2MainEditor::midiOutputHintText(editor()->isMidiOutputEnabled()), "MIDI output disabled");
    editor()->setMidiOutputHint(true);
    EXPECT_TRUE(editor()->isMidiOutputEnabled());
    // The request alone does not decide: with the instrument's output state at 2, the same call
    // with true leaves the output reported as disabled.
    instrument()->setMidiOutState(2);
    editor()->setMidiOutputHint(true);
    EXPECT_FALSE(editor()->isMidiOutputEnabled());
}

TEST_F(CommandsInHost, TheProjectFolderIsRememberedByEveryEditorOfTheProcess)
{
    testsupport::TempDir dir;
    const std::string project = dir.file("Song.mrvp");
    // The folder is static, shared by all editors of the process, so it is emptied before the test
    // and again at its end; the temporary folder must not reach later tests.
    Mrv2MainEditor::setLastProjectFolder("");
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    // The answer is queued before openProject() runs, because the headless dialog has no user to
    // wait for.
    backend.answerFileDialog({project});
    editor()->openProject();
    ASSERT_EQ(backend.fileDialogs().size(), 1u);
    EXPECT_EQ(backend.fileDialogs()[0].title, "Open Project");
    // With nothing remembered, the dialog falls back to the user's files folder. Afterwards the
    // folder of the chosen file is remembered, not the file itself.
    EXPECT_EQ(backend.fileDialogs()[0].initialDirectory, userFilesFolder()) << "where the user keeps files";
    ASSERT_EQ(backend.fileDialogs()[0].extensions.size(), 1u);
    EXPECT_EQ(backend.fileDialogs()[0].extensions[0].extension, "mrvp");
    EXPECT_EQ(backend.fileDialogs()[0].extensions[0].description, "Marovia 2 Project");
    EXPECT_EQ(Mrv2MainEditor::lastProjectFolder(), dir.path());
    host.dispatch(effEditClose);

    // Another instrument's editor starts where this one left.
    testhost::TestHost other;
    ASSERT_TRUE(other.loadEntry(editortest::mainEditorEntry)) << other.error();
    ASSERT_NE(other.dispatch(effEditOpen, 0, 0, nullptr), 0);
    auto* second = dynamic_cast<Mrv2MainEditor*>(
        dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(other.effect()->object))->getEditor());
    // Cancelling is enough here, since only the folder in which the second dialog starts is
    // checked.
    backend.cancelFileDialog();
    second->openProject();
    // Both instruments use the one backend, so its list has the first dialog at 0 and this one at
    // 1.
    ASSERT_EQ(backend.fileDialogs().size(), 2u);
    EXPECT_EQ(backend.fileDialogs()[1].initialDirectory, dir.path());
    other.dispatch(effEditClose);
    other.unload();
    Mrv2MainEditor::setLastProjectFolder("");
}

}  // namespace
