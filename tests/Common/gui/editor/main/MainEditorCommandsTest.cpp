// The main window at work: scripted controls through the command dispatcher
// (parameter-bound mixer and transport commands, right clicks, ignored
// commands), tap tempo and time signature on the injected clock, the song
// transport and keys, and the periodic update's pad hits, audio indicator,
// prompts and memory warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "plugin/ProductFolders.h"
#include "foundation/KnownFolders.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/EditorPages.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/widgets/Label.h"
#include "kit/LibraryScan.h"
#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "midi/MidiProvider.h"
#include "gui/widgets/CPict.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "sampler/Pad.h"
#include "kit/Position.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/editor/main/SongArea.h"
#include "midi/SongMidiTrack.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/KitGraphics.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// A plain function with the signature the entry template expects, so that its address can serve as
// a template argument; the editor itself comes from the factory createMrv2Editor.
Mrv2Editor* makeFactoryEditor(Zod2Idiz* instrument)
{
    return createMrv2Editor(instrument);
}

// The address of one instantiation of the entry template. The choice of editor is part of the
// type, so the host can call the entry without being handed anything more.
constexpr auto factoryEditorEntry = &maineditortest::entryWithEditor<&makeFactoryEditor>;

// No product leaves the host's own.
testhost::HostOptions hostOptionsFor(const char* product)
{
    testhost::HostOptions options;
    if (product)
        options.product = product;
    return options;
}

// Gives a test a loaded instrument with its editor window open. The test framework makes a new
// fixture for each test, so recorded host calls, the clock and the editor's state start afresh.
// Derived fixtures vary just two things: the product the host names and whether the test kit is
// installed.
class EditorAtWork : public ::testing::Test
{
protected:
    // Both arguments have defaults because TEST_F constructs the fixture without any; derived
    // fixtures pass their choice through default constructors of their own.
    explicit EditorAtWork(const char* product = nullptr, bool withKit = false)
        : host(hostOptionsFor(product)), withKit(withKit)
    {
    }
    void SetUp() override
    {
        if (withKit) {
            // Microphones Kick, Snare, OH and Room: four mixer channels.
            testkit::KitSpec spec;
            spec.graphics = true;
            // The library is put in place before the entry is loaded and the host started, so that
            // the instrument can find it while starting. A failed ASSERT here keeps the test body
            // from running.
            ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        }
        ASSERT_TRUE(host.loadEntry(factoryEditorEntry)) << host.error();
        // The host is started just for tests with a kit. The others work on an instrument that is
        // loaded and has its window open but was not started.
        if (withKit) {
            ASSERT_TRUE(host.start()) << host.error();
        }
        ASSERT_TRUE(open());
    }
    void TearDown() override
    {
        // The window is closed while the instrument still exists; unloading comes second because
        // the editor belongs to the instrument.
        host.dispatch(effEditClose);
        host.unload();
    }
    Zod2Idiz* instrument() const
    {
        // The effect's object is an untyped pointer, so it is first cast back to AudioEffect and
        // only then, with a run-time check, to the instrument class.
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    void idle() { host.dispatch(effEditIdle); }
    float parameterAt(int32_t id, int32_t channel)
    {
        // The channel is the first of the four indices. Parameters without channels are read with
        // channel 0.
        return editor()->findParameter(id)->getNormalized(ParamIndex {channel, 0, 0, 0});
    }
    // A right-click-capable control reporting value under tag.
    template <class Control = CRCOnOffButton>
    Control* control(int32_t tag, float value, bool rightClick = false)
    {
        // The control has no listener, so setValue by itself reaches nobody; a test passes the
        // control to report when the command shall run. The frame takes over the view, which is
        // why it is made with a bare new.
        auto* made = new Control(CRect(10, 10, 30, 30), nullptr, tag, nullptr);
        editor()->getFrame()->addView(made);
        made->setValue(value);
        made->rightClick = rightClick;
        return made;
    }
    void report(CControl* made)
    {
        // Does what a listener would do on a change: the tag is split into the command id and
        // three indices. A tag from makeTag(2, 1) arrives as command 2 with first index 1.
        const TagParts parts = splitTag(made->getTag());
        editor()->valueChanged(made, parts.id, parts.index1, parts.index2, parts.index3);
    }
    // The parameter type admits just arrays of five characters, that is four letters and the
    // terminator, so a code of another length does not compile. The count covers the whole
    // recording since the host was made, so a test that may have earlier calls compares with a
    // count taken before.
    size_t vendorCalls(const char (&code)[5], float* lastOpt = nullptr) const
    {
        size_t count = 0;
        for (const testhost::RecordedCall& call : host.recordedCalls())
            if (call.opcode == audioMasterVendorSpecific && call.value == vstFourCC(code)) {
                ++count;
                // Overwritten at each match, so the caller ends up with the value of the latest
                // call. Without a match it stays untouched, which is why callers preset it, for
                // example to -1.
                if (lastOpt)
                    *lastOpt = call.opt;
            }
        return count;
    }

    // Members are destroyed in reverse order: the host goes first, then the drawing backend and
    // last the folder with the kit files. Moving a declaration changes that order.
    testsupport::TempDir root;
    Headless::Backend backend;
    testhost::TestHost host;
    bool withKit;
};

// The host gives the program's own name as its product. Tests on this fixture expect vendor calls
// for transport and meter, where the plain fixture expects none for the meter.
class EditorAtWorkStandalone : public EditorAtWork
{
protected:
    EditorAtWorkStandalone() : EditorAtWork("Marovia") {}
};

// The test kit gives the mixer channels 0 to 3, in the order Kick, Snare, OH, Room; the channel
// numbers in these tests refer to them.
class MixerCommands : public EditorAtWork
{
protected:
    MixerCommands() : EditorAtWork(nullptr, true) {}
};

// --- dispatcher ------------------------------------------------------------------------------

TEST_F(MixerCommands, RightClickOnSoloOpensTheLearnMenuAndChangesNothing)
{
    const float before = parameterAt(2, 1);
    CRCOnOffButton* solo = control(makeTag(2, 1), 1.f, true);
    report(solo);
    // A right click leaves its parameter and indices in the learn target. The tag's id 2 becomes
    // parameterId and its first index 1 becomes ix1.
    EXPECT_EQ(editor()->getLearnTarget().parameterId, 2);
    ASSERT_NE(editor()->getLearnTarget().action, nullptr);
    EXPECT_EQ(editor()->getLearnTarget().action->ix1, 1);
    // The control reported 1, so an unchanged parameter shows that the right click was not also
    // taken as a value.
    EXPECT_EQ(parameterAt(2, 1), before);
    EXPECT_EQ(solo->getValue(), 1.f);
}

TEST_F(MixerCommands, SoloAtExactlyHalfClearsEveryChannelOtherValuesArePlain)
{
    // Three of the four channels are set to solo, so that clearing them later can be told from
    // setting just the reported channel.
    for (int32_t channel : {0, 1, 3})
        report(control(makeTag(2, channel), 1.f));
    ASSERT_EQ(parameterAt(2, 3), 1.f);
    // 0.49 and 0.51 are plain values: the other channels keep their solo.
    for (float value : {0.49f, 0.51f}) {
        // The value goes to channel 1 alone. Its neighbours 0 and 3 are checked because a
        // comparison with a tolerance around 0.5 would clear them here.
        report(control(makeTag(2, 1), value));
        EXPECT_EQ(parameterAt(2, 0), 1.f) << value;
        EXPECT_EQ(parameterAt(2, 3), 1.f) << value;
    }
    // Even as a right click, 0.5 clears solo on every channel and opens no menu.
    report(control(makeTag(2, 1), Mrv2MainEditor::kAllSoloOff, true));
    // A parameterId of 0 means that no learn menu has set a target yet, so the clearing value was
    // handled before the right click was looked at.
    EXPECT_EQ(editor()->getLearnTarget().parameterId, 0);
    for (int32_t channel : {0, 1, 3})
        EXPECT_EQ(parameterAt(2, channel), 0.f) << channel;
}

TEST_F(EditorAtWork, StopActsOnItsPressOnlyAndCommandsOfOtherViewsDoNothing)
{
    // A right click that reports the release opens no menu.
    report(control<CRCKickButton>(makeTag(52), 0.f, true));
    EXPECT_EQ(editor()->getLearnTarget().parameterId, 0);
    // Command 8 (a pad parameter) reaching the dispatcher changes nothing.
    const float pitch = parameterAt(8, 0);
    report(control(makeTag(8, 0), 0.9f));
    EXPECT_EQ(parameterAt(8, 0), pitch);
    editor()->valueChanged(nullptr, 2, 0, 0, 0);   // a null control is ignored
}

TEST_F(MixerCommands, TagOf0x1005SetsTheFadeOfTheThirdStripsChannel)
{
    // Built by hand because this slider's constructor takes other arguments than the one used by
    // control. The tag is written as a number to pin down its layout: 0x1005 has to split into
    // command 5 and first index 2.
    CRCHorizontalSlider* fade = new CRCHorizontalSlider(CRect(0, 0, 40, 10), nullptr, 0x1005, CPoint(0, 0), 40, nullptr, nullptr);
    editor()->getFrame()->addView(fade);
    fade->setValue(0.25f);
    report(fade);
    EXPECT_NEAR(parameterAt(5, 2), 0.25f, 1e-6);
    // Guards against reading the index one too low, which would move the second strip instead of
    // the third.
    EXPECT_NE(parameterAt(5, 1), 0.25f);
}

// --- the mixer page and its commands -----------------------------------------------------------

TEST_F(MixerCommands, TheMixerPageIsBuiltAtItsFirstShowingAndKeptAfterwards)
{
    // No mixer exists until its page is shown, so code that asks for the view has to cope with
    // null before that.
    EXPECT_EQ(editor()->getMixerView(), nullptr);
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    CMixer* mixer = editor()->getMixerView();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->stripCount(), 4);   // Kick, Snare, OH, Room
    EXPECT_EQ(mixer->getParentView(), editor()->getPageView(Mrv2MainEditor::kMixerPage));
    editor()->showPage(Mrv2MainEditor::kDrumsPage);
    // Leaving the page hides it and does not destroy it; the same pointer comes back below, so
    // what the strips show survives a change of page.
    EXPECT_FALSE(editor()->getPageView(Mrv2MainEditor::kMixerPage)->isVisible());
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    EXPECT_EQ(editor()->getMixerView(), mixer);
    // A new opening makes a new page.
    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getMixerView(), nullptr);
    ASSERT_TRUE(open());
    // The page shown last is remembered across closing, so opening builds the mixer without a call
    // to showPage. The pointer is not compared with the old one, since a new view could get the
    // same address.
    EXPECT_NE(editor()->getMixerView(), nullptr);   // the mixer page was the one shown
}

TEST_F(MixerCommands, ALinkedStripsVolumeMovesEveryLinkedStripByTheSameAmount)
{
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    CMixer* mixer = editor()->getMixerView();
    ASSERT_NE(mixer, nullptr);
    // Different starting values show that linking keeps the distances between strips instead of
    // making their volumes equal.
    const float start[] = {0.5f, 0.4f, 0.3f, 0.2f};
    for (int32_t strip = 0; strip < 4; ++strip)
        editor()->findParameter(1)->setNormalized(start[strip], ParamIndex {strip, 0, 0, 0}, 1);
    // A name button with the value 1 marks its strip as linked. Strips 0 and 2 are linked, 1 and 3
    // are not.
    for (int32_t strip : {0, 2})
        mixer->strips()[size_t(strip)].nameButton->setValue(1.f);
    // Strip 0 goes from 0.5 to 0.6, a step of 0.1, so strip 2 has to follow from 0.3 to 0.4.
    // Strips 1 and 3 stay at 0.4 and 0.2.
    report(control(makeTag(1, 0), 0.6f));
    EXPECT_NEAR(parameterAt(1, 0), 0.6f, 1e-5);
    EXPECT_NEAR(parameterAt(1, 2), 0.4f, 1e-5);   // linked: +0.1 too
    EXPECT_NEAR(parameterAt(1, 1), 0.4f, 1e-5);
    EXPECT_NEAR(parameterAt(1, 3), 0.2f, 1e-5);
    // A strip that is not linked moves alone.
    report(control(makeTag(1, 1), 0.1f));
    // Strip 1 drops by 0.3 from 0.4 to 0.1. The linked strips 0 and 2 keep the values of the
    // previous step, so the link does not spread from a strip outside it.
    EXPECT_NEAR(parameterAt(1, 1), 0.1f, 1e-5);
    EXPECT_NEAR(parameterAt(1, 0), 0.6f, 1e-5);
    EXPECT_NEAR(parameterAt(1, 2), 0.4f, 1e-5);
}

TEST_F(MixerCommands, AKitChangeOnTheSearchPageRebuildsTheMixerHiddenAndKeepsThePage)
{
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    ASSERT_NE(editor()->getMixerView(), nullptr);
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    // The mixer is rebuilt although another page is in front, because its strips depend on the
    // kit. The rebuild must neither change the current page nor light the mixer's tab, which the
    // checks below cover.
    EXPECT_TRUE(editor()->refreshAfterKitChange());
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kSearchPage);
    ASSERT_NE(editor()->getMixerView(), nullptr);
    EXPECT_EQ(editor()->getMixerView()->stripCount(), 4);
    EXPECT_FALSE(editor()->getPageView(Mrv2MainEditor::kMixerPage)->isVisible());
    EXPECT_EQ(editor()->getPageTab(Mrv2MainEditor::kMixerPage)->getValue(), 0.f);
    // On the mixer page the rebuilt page stays shown.
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    EXPECT_TRUE(editor()->refreshAfterKitChange());
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kMixerPage);
    EXPECT_TRUE(editor()->getPageView(Mrv2MainEditor::kMixerPage)->isVisible());
}

// A knob with one usable target: a controller slot the instrument enables.
void defineKnob(Zod2Idiz& instrument, int knob, const char* name)
{
    // The box is changed in place by reference. A target is appended and not replaced, so calling
    // this twice for one knob would leave it with two targets.
    PresetParamUser::PPBox& box = instrument.presetKnobs().knob(knob);
    box.name = name;
    box.targets.emplace_back();
    box.targets.back().parameterId = 1;   // the first strip's volume
    // The target owns its action through the unique pointer; the indices 0, 0, 0, 0 select the
    // first strip.
    box.targets.back().action = std::make_unique<ParamAction>(ParamIndex {0, 0, 0, 0});
    box.targets.back().rangeLow = 0.f;
    box.targets.back().rangeHigh = 1.f;
    // Differs from both ends of the range, so finding 0.25 on the mixer's control shows that the
    // default came from here.
    box.defaultValue = 0.25f;
}

TEST_F(MixerCommands, ControllerSlotsShowTheEnabledKnobsWithTheirNamesAndBuilderSlotsOnlyWithConveniences)
{
    // One knob is taken from each group of slots: 3 is shown with either setting, 12 only with
    // "Conveniences", and 16 belongs to the piano knobs.
    defineKnob(*instrument(), 3, "Drive");
    defineKnob(*instrument(), 12, "Width");
    defineKnob(*instrument(), 16, "Pedal");
    for (bool conveniences : {false, true}) {
        editor()->setConveniences(conveniences);
        editor()->showPage(Mrv2MainEditor::kMixerPage);
        // On the second round the page from the first one still exists. It is refreshed after the
        // setting has changed, and the controls are looked up again below, since pointers from
        // before a rebuild must not be used.
        EXPECT_TRUE(editor()->refreshAfterKitChange());
        CControl* drive = editor()->controllerControl(3);
        ASSERT_NE(drive, nullptr) << conveniences;
        EXPECT_TRUE(drive->isVisible());
        // Slots count from 0 while the text counts from 1, so slot 3 reads "Control 4" and slot 12
        // reads "Control 13".
        EXPECT_EQ(editor()->getControllerTooltip(3), "Control 4: Drive");
        EXPECT_EQ(drive->getDefaultValue(), 0.25f);
        EXPECT_FALSE(editor()->controllerControl(4)->isVisible());   // not enabled
        CControl* pedal = editor()->controllerControl(16);
        ASSERT_NE(pedal, nullptr);
        EXPECT_TRUE(pedal->isVisible());
        EXPECT_EQ(editor()->getControllerTooltip(16), "Pedal");   // the piano knobs: the name alone
        CControl* width = editor()->controllerControl(12);
        // Without "Conveniences" the slot may have no control at all or a hidden one; both count
        // as not shown. That is why the pointer is tested before isVisible.
        EXPECT_EQ(width != nullptr && width->isVisible(), conveniences) << conveniences;
        if (conveniences) {
            EXPECT_EQ(editor()->getControllerTooltip(12), "Control 13: Width");
        }
    }
    // Puts the setting back and drops the mixer page that was built with it.
    editor()->setConveniences(false);
    editor()->hideMixerPage(true);
}

// The mixer page built anew names an enabled controller knob in the label shown
// under it and shows no label under a slot the preset leaves undefined.
TEST_F(MixerCommands, ANewMixerPageNamesEachEnabledControllerKnobInTheLabelUnderIt)
{
    defineKnob(*instrument(), 3, "Drive");
    // The argument true discards the page, as the next check shows. The showing that follows
    // therefore has to build it with the knob already defined, without a later refresh helping.
    editor()->hideMixerPage(true);
    ASSERT_EQ(editor()->getMixerView(), nullptr);
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    ASSERT_NE(editor()->getMixerView(), nullptr);
    // Looks through the knob's siblings, whose rectangles share the parent's coordinates and can
    // be compared directly. A missing knob or parent gives null just as a missing label does, so
    // null means that no label is shown.
    auto shownLabelUnder = [this](int32_t slot) -> Label* {
        CControl* knob = editor()->controllerControl(slot);
        CViewContainer* row = knob ? knob->getParentView() : nullptr;
        if (!row)
            return nullptr;
        const CRect above = knob->getViewSize();
        const int x = above.getCenter().x;
        for (int32_t i = 0; i < row->getNbViews(); ++i)
            if (auto* label = dynamic_cast<Label*>(row->getView(i)); label && label->isVisible()) {
                const CRect at = label->getViewSize();
                // The label has to span the knob's centre line and begin at or below its middle.
                // This leaves out labels of neighbouring knobs and those above, while allowing one
                // that overlaps the knob's lower half.
                if (at.left < x && x < at.right && at.top >= above.getCenter().y)
                    return label;
            }
        return nullptr;
    };
    Label* drive = shownLabelUnder(3);
    ASSERT_NE(drive, nullptr);
    EXPECT_STREQ(drive->getText(), "Drive");
    EXPECT_EQ(shownLabelUnder(4), nullptr);
    editor()->hideMixerPage(true);
}

TEST_F(MixerCommands, TheAudiencePerspectiveCommandReversesTheStereoImage)
{
    report(control<CRCOnOffButton>(makeTag(35), 1.f));
    EXPECT_EQ(instrument()->reverseStereo, 1);
    // The way back is checked too, because a command that could only switch the reversal on would
    // pass the first half.
    report(control<CRCOnOffButton>(makeTag(35), 0.f));
    EXPECT_EQ(instrument()->reverseStereo, 0);
}

// --- tempo and time signature ------------------------------------------------------------

TEST_F(EditorAtWork, TapTempoAveragesRecentIntervalsOnTheClock)
{
    // A known tempo that none of the taps yields, so a tempo set by tapping can be told from the
    // one that was there.
    instrument()->songSequencer->setFixedTempo(100.0);
    struct Tap
    {
        // Time passed on the injected clock since the previous tap, in milliseconds.
        uint32_t afterMs;
        int32_t tempo;   // 0: none set
    };
    // 0, 500, 1000, 1500 ms: 120 from the second tap on.
    for (const Tap& tap : {Tap {0, 0}, Tap {500, 120}, Tap {500, 120}, Tap {500, 120}}) {
        // Time moves only through the injected clock, so the intervals are exact. With 500 ms
        // between taps the tempo is 60000 / 500 = 120; the first tap has no interval and returns
        // 0.
        backend.advance(tap.afterMs);
        EXPECT_EQ(editor()->tapTempo(), tap.tempo);
    }
    EXPECT_EQ(instrument()->songSequencer->getFixedTempo(), 120.0);
    // After an 8 s pause only the later intervals count (400 ms: 150).
    backend.advance(8000);
    EXPECT_EQ(editor()->tapTempo(), 0);
    backend.advance(400);
    // 60000 / 400 = 150. Had the three intervals of 500 ms still counted, the mean would be 475 ms
    // and the tempo about 126.
    EXPECT_EQ(editor()->tapTempo(), 150);
    // Taps 5 ms apart set nothing.
    backend.advance(8000);
    editor()->tapTempo();
    backend.advance(5);
    // Five milliseconds would mean 12000 beats a minute. The tap returns 0 and the tempo of 150
    // set before stays, as the next line checks.
    EXPECT_EQ(editor()->tapTempo(), 0);
    EXPECT_EQ(instrument()->songSequencer->getFixedTempo(), 150.0);
}

TEST_F(EditorAtWork, TimeSignatureGoesToTheTrackWithAnUndoStepAndNoVendorCall)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    // The argument is a menu id and not a numerator: 8 selects 7/8, and 7 further down selects
    // 6/8.
    editor()->changeTimeSignature(8);   // "7/8"
    EXPECT_EQ(song->numerator, 7);
    EXPECT_EQ(song->denominator, 8);
    // The plain host is not the standalone program, so the change stays within the track and no
    // message goes out.
    EXPECT_EQ(vendorCalls("tsnm"), 0u);
    editor()->changeTimeSignature(99);   // another id keeps the meter
    EXPECT_EQ(song->numerator, 7);
    editor()->changeTimeSignature(7);   // "6/8"
    // Beats are quarter notes. A bar of 6/8 lasts 6 x 4 / 8 = 3 beats, so 100 bars give 300.
    EXPECT_DOUBLE_EQ(editor()->barsToBeats(100), 300.0);
}

TEST_F(EditorAtWorkStandalone, SevenEightSendsNumeratorAndDenominatorToTheProgram)
{
    // The counts are taken before the change because opening the window may already have sent the
    // meter; only the difference of one belongs to this command.
    const size_t numerators = vendorCalls("tsnm");
    const size_t denominators = vendorCalls("tsdn");
    editor()->changeTimeSignature(8);
    float numerator = 0.f;
    float denominator = 0.f;
    EXPECT_EQ(vendorCalls("tsnm", &numerator), numerators + 1);
    EXPECT_EQ(vendorCalls("tsdn", &denominator), denominators + 1);
    EXPECT_EQ(numerator, 7.f);
    EXPECT_EQ(denominator, 8.f);
}

TEST_F(EditorAtWork, TempoSliderNeverGoesBelowOne)
{
    instrument()->songSequencer->setFixedTempo(100.0);
    // Slider value 0 is raised to a tempo of 1.0, so no tempo of zero reaches the sequencer; the
    // middle position 0.5 gives 160. The command also works without a control, as the null
    // argument shows.
    editor()->transportCommand(nullptr, 78, 0.f);
    EXPECT_EQ(instrument()->songSequencer->getFixedTempo(), 1.0);
    editor()->transportCommand(nullptr, 78, 0.5f);
    EXPECT_EQ(instrument()->songSequencer->getFixedTempo(), 160.0);
}

// --- transport and keys ------------------------------------------------------------------------

TEST_F(EditorAtWork, PlayWhileTheTrackIsBeingRebuiltStops)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    // Suspension stands for the time in which the track's content is rebuilt. A play request in
    // that state must not start the song, and the test asks again after it has ended.
    song->setPlaybackSuspended(true);
    editor()->setSongPlaying(true, false);
    EXPECT_FALSE(song->isPlaying());
    song->setPlaybackSuspended(false);
    editor()->setSongPlaying(true, false);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_EQ(editor()->getTransportButton(Mrv2MainEditor::kTagPlay)->getValue(), 1.f);
    editor()->setSongPlaying(false, false);   // the audio thread plays out the stop
    EXPECT_EQ(editor()->getTransportButton(Mrv2MainEditor::kTagPlay)->getValue(), 0.f);
}

TEST_F(EditorAtWork, StopAndRewindTwiceGoesToTheStartThenTheLoopStartOrZero)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    for (bool looping : {false, true}) {
        // The loop area is set in both rounds and only its activation differs, so an inactive loop
        // must not influence where the second stop goes.
        song->setLoopArea(4.0, 12.0);
        song->setLoopActive(looping);
        song->setPlayHeadPosition(8.0);
        // Starting at 8.0 makes this the place to return to. The first stop goes from 10.0 back to
        // 8.0; the second finds the song there already and goes to 4.0 with the loop active or to
        // 0.0 without.
        editor()->setSongPlaying(true, false);
        song->setPlayHeadPosition(10.0);   // played on
        EXPECT_TRUE(editor()->stopAndRewind(false));
        EXPECT_EQ(song->getPlayHeadPosition(), 8.0) << looping;
        EXPECT_TRUE(editor()->stopAndRewind(false));
        EXPECT_EQ(song->getPlayHeadPosition(), looping ? 4.0 : 0.0) << looping;
    }
}

TEST_F(EditorAtWorkStandalone, SpaceInATextFieldTypesABlankAndElsewhereStartsTheSong)
{
    auto* field = new CTextEdit(CRect(0, 0, 50, 20), nullptr, 0, "");
    editor()->getFrame()->addView(field);
    editor()->getFrame()->setFocusView(field);
    // False means that the editor did not use up the key, so it is left for the text field that
    // has the focus.
    EXPECT_FALSE(editor()->onKeyDown(' ', 7));
    EXPECT_FALSE(instrument()->songTrack->isPlaying());
    // With the focus taken away the same key has to be used by the editor and start the song.
    editor()->getFrame()->setFocusView(nullptr);
    EXPECT_TRUE(editor()->onKeyDown(' ', 7));
    EXPECT_TRUE(instrument()->songTrack->isPlaying());
    float position = -1.f;
    EXPECT_EQ(vendorCalls("splp", &position), 1u);
}

TEST_F(EditorAtWorkStandalone, StoppingTheSongRaisesTheVoiceCutOfTheNextBlock)
{
    editor()->setSongPlaying(true, false);
    editor()->setSongPlaying(false, false);
    EXPECT_EQ(vendorCalls("stop"), 1u);
    // The cut is a request that waits for the next audio block. No block runs in this test, so it
    // is still pending when it is read.
    EXPECT_EQ(instrument()->voiceCutPendingNow(), 1);
}

// "mplay" and "stop" from MIDI learn or host automation take the buttons' path: the program
// plays from the position, the stop cuts the voices and rewinds to where playback started.
TEST_F(EditorAtWorkStandalone, TransportParametersDriveTheProgramLikeTheButtons)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    // Writes the value 1 to the parameter itself, as MIDI learn and host automation do, without
    // touching a button or its listener.
    auto press = [&](int32_t id) { editor()->findParameter(id)->setValue(1.f, ParamIndex {}, 0); };
    song->setPlayHeadPosition(6.0);
    press(Mrv2MainEditor::kTagPlay);
    float position = -1.f;
    EXPECT_EQ(vendorCalls("splp", &position), 1u);
    // The message carries the playing position in beats, here the 6.0 set above and not the start
    // of the song.
    EXPECT_EQ(position, 6.f);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_EQ(editor()->getTransportButton(Mrv2MainEditor::kTagPlay)->getValue(), 1.f);

    song->setPlayHeadPosition(9.0);   // played on
    press(52);
    EXPECT_EQ(vendorCalls("stop"), 1u);
    EXPECT_EQ(instrument()->voiceCutPendingNow(), 1);
    // The stop is still pending since no audio block has run, but the position already stands at
    // 6.0, where playback started, and the button is out.
    EXPECT_TRUE(song->isStopPending());
    EXPECT_EQ(song->getPlayHeadPosition(), 6.0);
    EXPECT_EQ(editor()->getTransportButton(Mrv2MainEditor::kTagPlay)->getValue(), 0.f);
    press(52);   // standing at the start: to the beginning
    EXPECT_EQ(song->getPlayHeadPosition(), 0.0);
}

TEST_F(EditorAtWork, AStopFromTheHostsThreadTakesBackThePlayAndTheButtonsFollowInIdle)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    editor()->setSongPlaying(true, false);
    song->setRecording(true);
    // The call comes from another thread but is joined before anything is checked, so the test is
    // about which thread calls and not about timing. The song reacts at once, while the button is
    // a view and keeps its state until the next idle.
    std::thread automation([&] { editor()->findParameter(52)->setValue(1.f, ParamIndex {}, 0); });
    automation.join();
    EXPECT_TRUE(song->isStopPending());   // the audio thread plays the stop out
    EXPECT_EQ(editor()->getTransportButton(Mrv2MainEditor::kTagPlay)->getValue(), 1.f);   // left to idle
    std::thread replay([&] { editor()->findParameter(Mrv2MainEditor::kTagPlay)->setValue(1.f, ParamIndex {}, 0); });
    replay.join();
    EXPECT_TRUE(song->isPlaying());   // the play takes the stop back
    EXPECT_FALSE(song->isStopPending());
    // The play parameter works as a toggle: the previous press took back a pending stop, and this
    // one finds the song playing and stops it.
    std::thread stop([&] { editor()->findParameter(Mrv2MainEditor::kTagPlay)->setValue(1.f, ParamIndex {}, 0); });
    stop.join();
    idle();
    EXPECT_EQ(editor()->getTransportButton(Mrv2MainEditor::kTagPlay)->getValue(), 0.f);
    // The stop ends recording as well, so the button with tag 55 goes out together with the
    // track's recording flag.
    EXPECT_EQ(editor()->getTransportButton(55)->getValue(), 0.f);
    EXPECT_FALSE(song->isRecording());
}

// The browser page's last clicked list steps with up and down; left and right do nothing.
TEST_F(EditorAtWork, ArrowKeysStepTheLastClickedBrowserList)
{
    // The list needs a listener to report to, but this test is only about its selection, so the
    // callbacks do nothing. It is declared before the list and therefore outlives it.
    struct Owner : FSListener {
        void selectionChanged(int32_t) override {}
        void fileClicked(int32_t, FileSelectorBase*, int32_t) override {}
        void dragStarted() override {}
        void pieceFilterChanged(FileSelectorBase*) override {}
    } owner;
    testsupport::TempDir folder;
    for (const char* name : {"a.mid", "b.mid", "c.mid"})
        testsupport::writeFile(folder.file(name), "x");
    FileSelectorStyle style;
    style.extensions = std::vector<std::string> {"mid"};
    FileSelector grooves(&owner, 0, folder.path().c_str(), CRect(0, 0, 120, 200), 1, style, nullptr, nullptr, nullptr,
                         {}, 400);
    grooves.attachTo(editor()->getFrame());
    // Starting on the middle file leaves one step in both directions.
    grooves.selectFileByName("b.mid");
    editor()->setBrowserLists(&grooves, nullptr);
    editor()->showPage(Mrv2MainEditor::kBrowserPage);

    editor()->setLastClickedKind(2);   // the user files: none here
    // True means that the key was used up, although no list of that kind exists and the selection
    // does not move.
    EXPECT_TRUE(editor()->onKeyDown(0, 14));
    EXPECT_EQ(grooves.currentFileName(), "b.mid");
    editor()->setLastClickedKind(1);
    // Key 14 is down and 12 is up: one step goes from b to c, two steps back go over b to a. Key
    // 13, right, is used up without moving anything.
    EXPECT_TRUE(editor()->onKeyDown(0, 14));
    EXPECT_EQ(grooves.currentFileName(), "c.mid");
    EXPECT_TRUE(editor()->onKeyDown(0, 12));
    EXPECT_TRUE(editor()->onKeyDown(0, 12));
    EXPECT_EQ(grooves.currentFileName(), "a.mid");
    EXPECT_TRUE(editor()->onKeyDown(0, 13));
    EXPECT_EQ(grooves.currentFileName(), "a.mid");
    EXPECT_FALSE(editor()->onKeyDown('x', 0));
    // The list lives on the stack, so it is taken out of the frame and the editor's pointer to it
    // is cleared before it goes out of scope.
    grooves.detachView();
    editor()->setBrowserLists(nullptr, nullptr);
}

// On the drums page, with "Conveniences" on, the arrows nudge the last pressed piece by a pixel.
TEST_F(EditorAtWork, ArrowKeysNudgeTheLastPressedPieceOnlyWithConveniences)
{
    editor()->showPage(Mrv2MainEditor::kDrumsPage);
    // The piece is a local view that is not added to the frame; the editor just holds a pointer to
    // it, which has to be cleared at the end of the test.
    CView piece(CRect(10, 20, 40, 50));
    piece.setMouseableArea(CRect(12, 22, 38, 48));
    editor()->setLastPressedPieceView(&piece);
    editor()->setConveniences(false);
    EXPECT_FALSE(editor()->onKeyDown(0, 13));
    EXPECT_EQ(piece.getViewSize(), CRect(10, 20, 40, 50));
    editor()->setConveniences(true);
    struct Step {
        int32_t key;
        CRect size;
    };
    // Right and left change x, down and up change y, by one pixel for a key. The four steps go
    // round a square and end at the starting rectangle.
    for (const Step& step : {Step {13, CRect(11, 20, 41, 50)}, Step {14, CRect(11, 21, 41, 51)},
                             Step {11, CRect(10, 21, 40, 51)}, Step {12, CRect(10, 20, 40, 50)}}) {
        EXPECT_TRUE(editor()->onKeyDown(0, step.key)) << step.key;
        EXPECT_EQ(piece.getViewSize(), step.size) << step.key;
    }
    EXPECT_TRUE(editor()->onKeyDown(0, 13));
    // The area that takes the mouse moves with the picture, here from 12..38 to 13..39; otherwise
    // the piece would be clicked beside where it is drawn.
    EXPECT_EQ(piece.getMouseableArea(), CRect(13, 22, 39, 48));
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    EXPECT_FALSE(editor()->onKeyDown(0, 13));
    editor()->setLastPressedPieceView(nullptr);
}

// --- periodic update -----------------------------------------------------------------------------

TEST_F(EditorAtWork, AudioInactivePictureShowsAfterTwoSilentSecondsAndGoesWhenBlocksResume)
{
    idle();   // the first update starts the watch
    backend.advance(1000);
    idle();
    EXPECT_FALSE(editor()->isAudioInactiveShown());
    // Together with the first 1000 ms this makes 2100 ms since the watch began, just past the two
    // seconds.
    backend.advance(1100);
    idle();
    EXPECT_TRUE(editor()->isAudioInactiveShown());
    // Checked at every update while shown: the first block hides it.
    editor()->audioTap(nullptr, 0);
    // Ten milliseconds are enough for the picture to go, so hiding does not wait for another
    // period. The call to audioTap counts as a block even with null and 0.
    backend.advance(10);
    idle();
    EXPECT_FALSE(editor()->isAudioInactiveShown());
}

TEST(EditorUpdateRules, ScanTextsAndLayerFractions)
{
    EXPECT_EQ(Mrv2MainEditor::scanLine(std::string(38, 'a')), std::string(38, 'a'));
    // A text of 38 characters stays whole. One of 39 is cut to 38 and gets three dots, so the
    // result can be up to 41 characters long.
    EXPECT_EQ(Mrv2MainEditor::scanLine(std::string(38, 'a') + "b"), std::string(38, 'a') + "...");
    EXPECT_EQ(Mrv2MainEditor::layerFraction(1, 0), 1.f);   // no division by zero
    EXPECT_EQ(Mrv2MainEditor::layerFraction(3, 0), 1.f);
    EXPECT_EQ(Mrv2MainEditor::layerFraction(3, 2), 0.f);
    // The fraction is 1 - layer / (count - 1), here 1 - 1 / 4 = 0.75. A single layer would divide
    // by zero and gives 1 instead.
    EXPECT_EQ(Mrv2MainEditor::layerFraction(5, 1), 0.75f);
}

// The alert for a refused library fits its text box: three lines of at most
// 50 characters, the folder's name rather than its path.
TEST(EditorUpdateRules, RefusedLibrariesAreToldInThreeShortLines)
{
    EXPECT_EQ(Mrv2MainEditor::refusedLibrariesText({}), "");
    const std::string one = Mrv2MainEditor::refusedLibrariesText(
        {{"/home/someone/.local/share/Brantwick/Marovia/MVX2_GMRockKit/", "no trusted key"}});
    // The folder's name is found in spite of the slash at the end of the path, and the reason is
    // turned into a sentence with a capital letter and a full stop.
    EXPECT_EQ(one, "'MVX2_GMRockKit' was not loaded:\nNo trusted key.\n"
                   "Run ./dev install again to sign with your own key.");
    const std::string many = Mrv2MainEditor::refusedLibrariesText(
        {{"/a/MVX2_One", "no trusted key"}, {"/b/MVX2_Two", std::string(80, 'x')}});
    EXPECT_EQ(many.substr(0, many.find('\n')), "2 sound libraries were not loaded:");
    size_t start = 0, lines = 0;
    while (start <= many.size()) {
        // The last line has no line break after it, so find returns npos and min turns that into
        // the text's length. The start then moves past the length and ends the loop.
        const size_t end = std::min(many.find('\n', start), many.size());
        EXPECT_LE(end - start, Mrv2MainEditor::kAlertLineLimit);
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 3u);
    const std::string longName = Mrv2MainEditor::refusedLibrariesText({{"/x/" + std::string(60, 'n'), "no trusted key"}});
    // Without a line break find would return npos, which is far above the limit, so this also
    // checks that the long name is followed by one.
    EXPECT_LE(longName.find('\n'), Mrv2MainEditor::kAlertLineLimit);
}

TEST_F(EditorAtWork, RebuildPromptSwitchesToTheSearchPageOnce)
{
    ASSERT_NE(stateDatabaseOf(editor()), nullptr);
    stateDatabaseOf(editor())->setRebuildNeeded(true);
    idle();
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kSearchPage);
    EXPECT_TRUE(editor()->wasRebuildPromptShown());
    editor()->showPage(Mrv2MainEditor::kDrumsPage);
    // The database still asks for a rebuild at this update, so the user stays on the chosen page
    // only because the editor remembers that the prompt was shown.
    idle();
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);
}

TEST_F(EditorAtWork, MemoryPageOpensOnceUntilRequestedAgain)
{
    editor()->requestMemoryWarning();
    idle();
    backend.advance(10);
    idle();
    EXPECT_EQ(editor()->memoryPageOpenings(), 1);
    EXPECT_NE(dynamic_cast<MemLimitPage*>(editor()->getModalPage()), nullptr);
    // No prompt opens over another page.
    editor()->requestMemoryWarning();
    backend.advance(10);
    idle();
    // The request made while the page is open is kept and not dropped: closing the page lets the
    // next update open it a second time.
    EXPECT_EQ(editor()->memoryPageOpenings(), 1);
    editor()->closeModalPage();
    backend.advance(10);
    idle();
    EXPECT_EQ(editor()->memoryPageOpenings(), 2);
    editor()->closeModalPage();
}

// Each start-up prompt opens its page at the next update, once.
TEST_F(EditorAtWork, StartUpPromptsOpenTheirPagesOneAtATime)
{
    struct Prompt
    {
        const char* name;
        // Brings about the condition for the prompt, either in the database or by a request to the
        // editor; the page itself is left to the next idle.
        std::function<void(Mrv2MainEditor&)> raise;
        std::function<bool(ModalPage*)> isItsPage;
    };
    const Prompt prompts[] = {
        {"newer program", [](Mrv2MainEditor& e) { stateDatabaseOf(&e)->setNewerProgramNeeded(true); },
         [](ModalPage* p) { return dynamic_cast<RequireUpdateDialog*>(p) != nullptr; }},
        {"64-bit path", [](Mrv2MainEditor& e) { e.requestSetPathPrompt("/nowhere/Sounds"); },
         [](ModalPage* p) { return dynamic_cast<ReallySetPathDialog*>(p) != nullptr; }},
        {"sound library", [](Mrv2MainEditor& e) { e.requestSoundPrompt(); },
         [](ModalPage* p) { return dynamic_cast<SoundPromptPage*>(p) != nullptr; }},
        {"library not working, without a library", [](Mrv2MainEditor& e) { e.requestLibraryPrompt(); },
         [](ModalPage* p) { return dynamic_cast<SoundPromptPage*>(p) != nullptr; }},
    };
    // An update with nothing raised must open no page. Otherwise a page found in the loop could
    // belong to some other prompt.
    idle();
    ASSERT_EQ(editor()->getModalPage(), nullptr);
    for (const Prompt& prompt : prompts) {
        prompt.raise(*editor());
        idle();
        EXPECT_TRUE(prompt.isItsPage(editor()->getModalPage())) << prompt.name;
        editor()->closeModalPage();
        // The database goes on asking for a newer program after the first round, since nothing
        // resets it, and still no page may come up again.
        idle();
        EXPECT_EQ(editor()->getModalPage(), nullptr) << prompt.name << ": shown twice";
    }
    EXPECT_TRUE(editor()->wasUpdatePromptShown());
}

TEST_F(EditorAtWork, ADatabaseFreedByAnotherInstanceIsReadAfresh)
{
    StateDatabase* database = stateDatabaseOf(editor());
    ASSERT_NE(database, nullptr);
    idle();
    const int32_t before = database->refreshes();
    database->setState(StateDatabase::State::kLockedElsewhere);
    idle();
    EXPECT_TRUE(editor()->isDatabaseLockedElsewhere());
    // While another instance holds the database nothing is read. The refresh belongs to the change
    // from locked to usable, so it happens once and not at later updates.
    EXPECT_EQ(database->refreshes(), before);
    database->setState(StateDatabase::State::kUsable);
    idle();
    EXPECT_FALSE(editor()->isDatabaseLockedElsewhere());
    EXPECT_EQ(database->refreshes(), before + 1);
    idle();
    EXPECT_EQ(database->refreshes(), before + 1);
}

TEST_F(EditorAtWork, TheTrackMenusWaveEntryOpensTheExportForm)
{
    editor()->trackMenuCommand(nullptr, 1, true);
    EXPECT_NE(dynamic_cast<ExportWaveDialog*>(editor()->getModalPage()), nullptr);
    editor()->closeModalPage();
}

TEST_F(EditorAtWorkStandalone, AProjectOpenRequestRunsTheProgramsDialogAtTheNextUpdate)
{
    const size_t before = vendorCalls("load");
    editor()->requestProjectOpen();
    // The request alone must not run the dialog, so a caller can make it from a place where no
    // dialog may open. The next idle makes the call and uses the request up.
    EXPECT_EQ(vendorCalls("load"), before);
    idle();
    EXPECT_EQ(vendorCalls("load"), before + 1);
    idle();
    EXPECT_EQ(vendorCalls("load"), before + 1);
}

TEST_F(EditorAtWork, AProgramChangeFromAHostThreadRebuildsTheViewsInIdle)
{
    std::thread([&] { editor()->onProgramChange(); }).join();
    // Views are not touched from the calling thread: the change is noted there, and the idle that
    // follows does the rebuilding.
    EXPECT_EQ(editor()->viewRebuilds(), 0);
    idle();
    EXPECT_EQ(editor()->viewRebuilds(), 1);
    EXPECT_TRUE(editor()->isBuilt());
}

TEST_F(EditorAtWork, MidiProgramChangesWaitForNoHeldViewAndAreServedWhileTheWindowIsOpen)
{
    // While the user holds a view (a groove dragged), the change is dropped.
    auto* held = new CView(CRect(0, 0, 10, 10));
    editor()->getFrame()->addView(held);
    editor()->getFrame()->setMouseDownView(held);
    instrument()->requestProgram(0);
    ASSERT_EQ(instrument()->pendingProgramNow(), 0);
    idle();
    // The request has been taken, since -1 means that none is pending, but it was not served. It
    // is not held for later, which is why the test asks again after letting go of the view.
    EXPECT_EQ(instrument()->pendingProgramNow(), -1);
    EXPECT_EQ(editor()->programChangesServed(), 0);
    // Otherwise the update carries it out (the instrument's idle leaves it to us).
    editor()->getFrame()->setMouseDownView(nullptr);
    instrument()->requestProgram(0);
    idle();
    EXPECT_EQ(instrument()->pendingProgramNow(), -1);
    EXPECT_EQ(editor()->programChangesServed(), 1);
}

// --- pad hits on the test kit's picture ----------------------------------------------------------

class PadHitsOnKit : public EditorAtWork
{
protected:
    PadHitsOnKit() : EditorAtWork(nullptr, true) {}
    void SetUp() override
    {
        EditorAtWork::SetUp();
        ASSERT_FALSE(editor()->getKitPads().empty());
        // The test kit does not fit the kit-piece catalogue: its alert comes
        // up at the first update and is put away here.
        host.dispatch(effEditIdle);
        editor()->closeModalPage();
    }
    // A piece on the picture has the number of the kit position it shows, and its key is that of
    // the position's first pad. Both at calls throw if the kit has no such pad.
    int32_t keyOfPiece(int32_t piece) const { return instrument()->positionAt(piece)->padEntries.at(0).pad->key(); }
};

TEST_F(PadHitsOnKit, SeventyHitsBetweenTwoUpdatesShowTheLastSixtyThree)
{
    // Serves whatever is waiting first, so that the count taken next is changed by the hits of
    // this test alone.
    host.dispatch(effEditIdle);
    const size_t before = editor()->getPadHitsShown().size();
    const int32_t key = keyOfPiece(0);
    Mrv2Editor* hooks = editor();
    std::thread audio([&] {
        for (int32_t velocity = 1; velocity <= 70; ++velocity)
            hooks->showPadHit(key, velocity);
    });
    audio.join();
    host.dispatch(effEditIdle);
    const std::vector<uint32_t>& shown = editor()->getPadHitsShown();
    // Only 63 of the 70 hits are left and the oldest are lost: 70 - 63 = 7, so the first one shown
    // has the velocity 8 and the last one 70.
    ASSERT_EQ(shown.size() - before, 63u);
    EXPECT_EQ(shown[before] >> 16 & 0xff, 8u);
    EXPECT_EQ(shown.back() >> 16 & 0xff, 70u);
    EXPECT_EQ(shown.back() & 0xff, 0u);   // piece 0
}

TEST_F(PadHitsOnKit, ARingEntryHoldsTheVelocitysLowEightBits)
{
    editor()->showPadHit(1, 2, 0x1ff);
    host.dispatch(effEditIdle);
    ASSERT_FALSE(editor()->getPadHitsShown().empty());
    // An entry packs the piece into bits 0 to 7, the second number into bits 8 to 15 and the
    // velocity from bit 16 on. Of 0x1ff the low eight bits 0xff remain, which gives 0x00ff0201.
    EXPECT_EQ(editor()->getPadHitsShown().back(), 1u | 2u << 8 | 0xffu << 16);
}

TEST_F(PadHitsOnKit, AHitShowsThePadsHitAnimationAfterTheNextUpdate)
{
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    // The centre of the first pad ("Kick"); the drums page starts 25 px down.
    const int x = testkit::padLeft(0) + testkit::kPadSide / 2;
    const int y = 25 + testkit::padTop(0) + testkit::kPadSide / 2;
    host.dispatch(effEditIdle);
    // The resting colour is measured and not taken from a file, so the test compares the pad with
    // itself.
    const CColor resting = window->render()->getPixel(x, y);
    Mrv2Editor* hooks = editor();
    const int32_t key = keyOfPiece(0);
    std::thread([&] { hooks->showPadHit(key, 127); }).join();
    host.dispatch(effEditIdle);
    const auto picture = window->render();
    Headless::keepIfAsked(*picture, "main_editor_pad_hit");
    const CColor hit = picture->getPixel(x, y);
    EXPECT_FALSE(probe::near(hit, resting, 8));
    // The swing ends within its period and the pad rests again.
    for (int i = 0; i < 20; ++i) {
        backend.advance(100);
        host.dispatch(effEditIdle);
    }
    EXPECT_TRUE(probe::near(window->render()->getPixel(x, y), resting, 8));
}

// The snare's samples unloaded: a hit shows the not-loaded picture over it,
// which fades out within 200 ms; the kick, loaded, shows none.
TEST_F(PadHitsOnKit, AHitOnAnUnloadedPieceFlashesItsNotLoadedPictureFor200Milliseconds)
{
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    // The kick must have its samples: the loader may still be at work on a
    // busy machine, and a kick without them rightly flashes too. Every row of
    // the snare is awaited as well, or the loader may load one after they are
    // unloaded below, and the snare rightly does not flash.
    auto loaded = [&](int position, bool everyRow) {
        // The flag any keeps a position without a single row from counting as loaded, since all
        // stays true when the loop finds nothing. The loop condition steps over entries that have
        // no pad.
        bool any = false, all = true;
        for (const PadEntry& entry : instrument()->positionAt(position)->padEntries)
            for (int32_t row = 0; entry.pad && row < entry.pad->rowCount(); ++row) {
                const bool rowLoaded = entry.pad->matrix().rows[row].isLoaded();
                any = any || rowLoaded;
                all = all && rowLoaded;
            }
        return everyRow ? any && all : any;
    };
    auto ready = [&] { return loaded(0, false) && loaded(1, true); };
    // The loader works in real time beside the test, so the injected clock does not help and the
    // thread really sleeps: at most 1000 times 10 ms.
    for (int i = 0; i < 1000 && !ready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(ready()) << "the kick's and snare's samples did not load within ten seconds";
    for (const PadEntry& entry : instrument()->positionAt(1)->padEntries)
        if (entry.pad)
            entry.pad->unloadAll();
    CPict* snareFlash = editor()->kitPieces().pieceViews().notLoadedFlashOf(editor()->kitPieces().pieceViews().getPieceView(1));
    CPict* kickFlash = editor()->kitPieces().pieceViews().notLoadedFlashOf(editor()->kitPieces().pieceViews().getPieceView(0));
    ASSERT_NE(snareFlash, nullptr);
    ASSERT_NE(kickFlash, nullptr);
    // The views lie inside other views, so the centre is turned into frame coordinates before a
    // pixel of the rendered window is read there.
    auto centreOf = [](CView* view) {
        CPoint at = view->getViewSize().getCenter();
        return view->localToFrame(at);
    };
    const CPoint snare = centreOf(snareFlash), kick = centreOf(kickFlash);
    const CColor flash = maineditortest::skinColour("pad_not_loaded_flash.png");
    auto shows = [&](const CPoint& at) { return probe::near(window->render()->getPixel(int(at.x), int(at.y)), flash, 4); };
    host.dispatch(effEditIdle);
    // Unloading alone shows nothing; the picture has to wait for a hit.
    ASSERT_FALSE(shows(snare));

    Mrv2Editor* hooks = editor();
    std::thread([&] {
        hooks->showPadHit(keyOfPiece(1), 100);
        hooks->showPadHit(keyOfPiece(0), 100);
    }).join();
    host.dispatch(effEditIdle);
    Headless::keepIfAsked(*window->render(), "main_editor_not_loaded_flash");
    EXPECT_TRUE(shows(snare));
    EXPECT_FALSE(shows(kick));
    backend.advance(100);
    host.dispatch(effEditIdle);
    // After 100 of the 200 ms the picture is still partly there. Another 150 ms bring the total to
    // 250, past the end, and the alpha value is exactly 0.
    EXPECT_GT(snareFlash->getAlphaValue(), 0.f);
    backend.advance(150);
    host.dispatch(effEditIdle);
    EXPECT_EQ(snareFlash->getAlphaValue(), 0.f);
    EXPECT_FALSE(shows(snare));
}

// --- the track menu on the test kit ------------------------------------------------------------

class TrackMenuOnKit : public PadHitsOnKit
{
protected:
    CIdMenu& trackMenu() const { return *editor()->getSongArea().trackSubmenu; }
    // An id that is not in the menu also gives false, so a false answer alone does not prove that
    // the entry exists.
    bool isChecked(int32_t id) const
    {
        for (int32_t i = 0; i < trackMenu().getNbEntries(); ++i)
            if (trackMenu().getId(i) == id)
                return trackMenu().getEntry(i)->isChecked();
        return false;
    }
    // Calls the command with the menu and the id, as a choice would, without opening a popup;
    // checked is passed on as the new state of the entry.
    void choose(int32_t id, bool checked = false) { editor()->trackMenuCommand(&trackMenu(), id, checked); }
};

TEST_F(TrackMenuOnKit, ImportMidiPlacesTheFilesFirstTrackOnTheSongAndRemembersItsFolder)
{
    // The file is written by mido, not by our MIDI code: kick and snare on
    // the drum channel, 480 ticks per beat.
    testsupport::TempDir files;
    const std::string groove = files.file("Half Time.mid");
    // Four notes of 480 ticks at 480 ticks a beat make a track of four beats. The file name
    // contains a blank, so it has to be quoted for the shell.
    const auto written = testsupport::runCommand(
        "/usr/bin/python3 -c \"import mido,sys\nf=mido.MidiFile(ticks_per_beat=480)\nt=mido.MidiTrack()\n"
        "f.tracks.append(t)\nfor n in (36,38,36,38):\n "
        "t.append(mido.Message('note_on',channel=9,note=n,velocity=100,time=0))\n"
        " t.append(mido.Message('note_off',channel=9,note=n,velocity=0,time=480))\nf.save(sys.argv[1])\" "
        + testsupport::shellQuote(groove));
    ASSERT_EQ(written.exitCode, 0) << written.output;
    testsupport::writeFile(files.file("notes.txt"), "not a groove");
    SongMidiTrack* song = instrument()->songTrack.get();
    const int blocks = song->containerCount();
    // The folder is kept for the whole process and not for an editor, so another test may have
    // left one behind. It is cleared here and again at the end.
    EditorTransport::setLastSongFolder("");   // no folder chosen yet in this process
    const std::string startFolder = EditorTransport::lastSongFolder();
    EXPECT_NE(startFolder, ProductFolders::writeableDocPath()) << "not the instrument's data folder";
    // Searching backwards from position 0 can match at the beginning alone, so this asks whether
    // the folder starts with the home folder.
    EXPECT_EQ(startFolder.rfind(homeFolder(), 0), 0u) << startFolder << " lies in the user's home";

    backend.cancelFileDialog();
    choose(SongArea::kImportMidi);
    ASSERT_FALSE(backend.fileDialogs().empty());
    const auto& dialog = backend.fileDialogs().back();
    EXPECT_EQ(dialog.title, "Import MIDI");
    ASSERT_EQ(dialog.extensions.size(), 3u);
    EXPECT_EQ(dialog.extensions[0].extension, "mid");
    EXPECT_EQ(dialog.extensions[1].extension, "midi");
    EXPECT_EQ(dialog.extensions[2].description, "SMF file");
    EXPECT_EQ(dialog.initialDirectory, startFolder);
    // The dialog's answer is set before the command that opens it. A file that is no MIDI file
    // adds no block and, like the cancelled dialog, leaves the remembered folder alone.
    backend.answerFileDialog({files.file("notes.txt")});
    choose(SongArea::kImportMidi);
    EXPECT_EQ(song->containerCount(), blocks);
    EXPECT_EQ(EditorTransport::lastSongFolder(), startFolder);   // neither changed the folder

    backend.answerFileDialog({groove});
    choose(SongArea::kImportMidi);
    ASSERT_EQ(song->containerCount(), blocks + 1);
    EXPECT_EQ(EditorTransport::lastSongFolder(), files.path());
    backend.answerFileDialog({groove});
    choose(SongArea::kImportMidi);
    // The folder of the last successful import is where the next dialog starts.
    EXPECT_EQ(backend.fileDialogs().back().initialDirectory, files.path());
    EditorTransport::setLastSongFolder("");
}

TEST_F(TrackMenuOnKit, GridFirstBarAndLoopSelectedGoThroughTheSongView)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    choose(SongArea::kShowTriplets);
    // Triplets give a resolution of 24 and straight notes 32. The two entries exclude each other,
    // so choosing one has to take the check mark off the other.
    EXPECT_EQ(song->gridResolution, 24);
    EXPECT_TRUE(isChecked(SongArea::kShowTriplets));
    EXPECT_FALSE(isChecked(SongArea::kShowStraight));
    choose(SongArea::kShowStraight);
    EXPECT_EQ(song->gridResolution, 32);
    EXPECT_TRUE(isChecked(SongArea::kShowStraight));
    EXPECT_FALSE(isChecked(SongArea::kShowTriplets));
    choose(SongArea::kStartAtBarZero, true);
    EXPECT_EQ(song->startNumber, 0);
    choose(SongArea::kStartAtBarZero, false);
    EXPECT_EQ(song->startNumber, 1);
    choose(SongArea::kAlwaysLoopSelected, true);
    EXPECT_TRUE(editor()->isAlwaysLoopSelected());
    // The choice is kept in three places that have to agree: the editor's flag, the stored setting
    // as "1" or "0", and the track that does the looping.
    EXPECT_EQ(instrument()->getSetting("alwaysLoopSelected").value_or(""), "1");
    auto* own = dynamic_cast<MVSongMidiTrack*>(song);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->loopSelectedBlocks);
    choose(SongArea::kAlwaysLoopSelected, false);
    EXPECT_FALSE(own->loopSelectedBlocks);
    EXPECT_EQ(instrument()->getSetting("alwaysLoopSelected").value_or(""), "0");
}

TEST_F(TrackMenuOnKit, SetLengthOpensTheLengthDialogAtTheBlockMenusCorner)
{
    CViewContainer* dialog = editor()->getSongArea().trackLengthDialog;
    ASSERT_NE(dialog, nullptr);
    // The menu the "Track options" button (858, 507), 20 high, pops up.
    ASSERT_EQ(editor()->getSongArea().blockMenu->getViewSize().getTopLeft(), CPoint(858, 527));
    // From the menu's corner at 858 the dialog would reach 858 + 167 = 1025, beyond the window's
    // 900 pixels, so its left edge has to go to 900 - 167 = 733. The entry opens a dialog and must
    // not keep a check mark.
    choose(SongArea::kSetLength, true);
    EXPECT_FALSE(isChecked(SongArea::kSetLength));
    ASSERT_TRUE(dialog->isVisible());
    // There, moved left so that its 167 pixels end at the window's right edge.
    EXPECT_EQ(dialog->getViewSize(), CRect(900 - 167, 527, 900, 527 + 104));
    // The area that takes the mouse has to move along, or the dialog would be drawn in one place
    // and clicked in another.
    EXPECT_EQ(dialog->getMouseableArea(), dialog->getViewSize());
    SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(probe::probePixels(
        *picture,
        {{900 - 167 + 4, 527 + 3, editortest::skinColour("track_length_bg.png"), 1, "the dialog's top-left corner"},
         {900 - 4, 527 + 104 - 3, editortest::skinColour("track_length_bg.png"), 1, "its bottom-right corner"}},
        "track-length-dialog"));
    editor()->hideSongLengthField();
}

TEST_F(TrackMenuOnKit, TheLengthDialogOpensAtItsOwnPlaceAgainAfterSetLengthMovedIt)
{
    CViewContainer* dialog = editor()->getSongArea().trackLengthDialog;
    ASSERT_NE(dialog, nullptr);
    // The place given when the window was built, which the move by the menu must not overwrite.
    const CRect built = dialog->getViewSize();
    ASSERT_EQ(built, CRect(0, 423, 167, 527));
    choose(SongArea::kSetLength, true);
    ASSERT_EQ(dialog->getViewSize().top, 527);   // at the menu's corner
    editor()->hideSongLengthField();
    // This way of opening does not go through the menu, so the dialog belongs at its built place,
    // both for drawing and for the mouse.
    editor()->showTrackLengthDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getViewSize(), built);
    EXPECT_EQ(dialog->getMouseableArea(), built);
    editor()->hideSongLengthField();
}

TEST_F(PadHitsOnKit, TheSecondHitNoteFlashesItsPadOnlyWhereItsPositionHasNothingToPlay)
{
    ASSERT_GE(instrument()->positionCount(), 2);
    const int32_t kick = keyOfPiece(0);
    const int32_t snare = keyOfPiece(1);
    instrument()->setSecondHitNote(snare);
    Mrv2Editor* hooks = editor();
    // Returns the pieces that one hit added to the shown hits, taken from the low eight bits of
    // the entries. The idle in between is what moves a hit from the ring to the list.
    auto hitsAfter = [&](int32_t key, int32_t velocity) {
        const size_t before = editor()->getPadHitsShown().size();
        hooks->showPadHit(key, velocity);
        host.dispatch(effEditIdle);
        const std::vector<uint32_t>& shown = editor()->getPadHitsShown();
        std::vector<uint32_t> pieces;
        for (size_t i = before; i < shown.size(); ++i)
            pieces.push_back(shown[i] & 0xff);
        return pieces;
    };
    EXPECT_EQ(hitsAfter(kick, 90), (std::vector<uint32_t> {0}));   // the snare has layers
    // Without layers the snare's position has nothing to play, so from here on a kick hit flashes
    // the snare as well.
    for (const PadEntry& entry : instrument()->positionAt(1)->padEntries)
        if (entry.pad)
            entry.pad->layerVector().clear();
    EXPECT_EQ(hitsAfter(kick, 90), (std::vector<uint32_t> {0, 1}));
    EXPECT_EQ(hitsAfter(kick, -2), (std::vector<uint32_t> {0}));     // a display-only hit
    EXPECT_EQ(hitsAfter(snare, 90), (std::vector<uint32_t> {}));      // the note itself, layerless
    instrument()->setSecondHitNote(-1);
    EXPECT_EQ(hitsAfter(kick, 90), (std::vector<uint32_t> {0}));
}

TEST_F(PadHitsOnKit, ANotePlayedOnTheHiHatSlidersPieceLetsTheSliderAuditionAgain)
{
    // Moving the slider on piece 0 marks an audition as pending. A hit on piece 1 leaves the mark
    // alone, and one on piece 0 clears it.
    editor()->hiHatSliderMoved(0, 0, 0.5f);
    ASSERT_TRUE(editor()->isHiHatAuditionPending());
    Mrv2Editor* hooks = editor();
    hooks->showPadHit(keyOfPiece(1), 100);   // another piece
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->isHiHatAuditionPending());
    hooks->showPadHit(keyOfPiece(0), 100);
    host.dispatch(effEditIdle);
    EXPECT_FALSE(editor()->isHiHatAuditionPending());
}

TEST_F(PadHitsOnKit, ALibraryNotWorkingAlertNamesTheLibrary)
{
    host.dispatch(effEditIdle);
    editor()->closeModalPage();
    // A current library is needed for the alert, which names it; without one the same request
    // opens the sound prompt page instead.
    ASSERT_GE(instrument()->currentLibrary, 0);
    editor()->requestLibraryPrompt();
    host.dispatch(effEditIdle);
    auto* alert = dynamic_cast<AlertDialog*>(editor()->getModalPage());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), "The '" + instrument()->libraryDisplayName(instrument()->currentLibrary) +
                                       "' sound library is not working correctly, please install the latest update.");
    editor()->closeModalPage();
}

TEST_F(PadHitsOnKit, ALibraryPresetNoticeIsServedOnceWithTheUserPresetCleared)
{
    // A chosen user preset is put in place first, so that its clearing to -1 can be seen. The
    // notice itself just raises a flag, and the update does the work.
    instrument()->userPresetHolder().presets.selected = 0;
    editor()->onInstrumentNotify(3);
    EXPECT_EQ(editor()->libraryPresetChangedFlag(), 1);
    host.dispatch(effEditIdle);
    EXPECT_EQ(editor()->libraryPresetChangedFlag(), 0);
    EXPECT_EQ(instrument()->userPresetHolder().presets.selected, -1);
    EXPECT_EQ(editor()->getPresetMenuLibrary(), instrument()->currentLibrary);
}

TEST_F(PadHitsOnKit, AGroovePreviewThatStartsStopsTheSong)
{
    SongMidiTrack* song = instrument()->songTrack.get();
    editor()->setSongPlaying(true, false);
    ASSERT_TRUE(song->isPlaying());
    host.dispatch(effEditIdle);
    // Nothing to preview: the song plays on.
    editor()->setPreviewPlaying(1);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_TRUE(editor()->isFileSelectionChanged());
    // The loop is what the preview plays. With one in place, starting the preview has to stop the
    // song.
    editor()->loop = std::make_unique<MidiLoop>();
    editor()->setPreviewPlaying(1);
    // Either outcome is accepted, because a stop may stay pending until an audio block has carried
    // it out and isPlaying may still be true until then.
    EXPECT_FALSE(song->isPlaying() && !song->isStopPending());
    editor()->setPreviewPlaying(0);
    EXPECT_EQ(instrument()->previewPlayer()->getPlayState(), MvMidiPlayer::kStopped);
    editor()->loop.reset();
}

TEST_F(PadHitsOnKit, ChoosingAPositionsDrumKeepsItsArticulationsAndRefusesAMissingDrum)
{
    const Position* kick = instrument()->positionAt(0);
    ASSERT_NE(kick, nullptr);
    ASSERT_GE(kick->chosenDrum, 0);
    const size_t articulations = kick->padEntries.size();
    LogCapture log;
    // The index equal to the number of drums is the first one past the end. It is refused, as is
    // position 99, which the kit does not have.
    EXPECT_FALSE(editor()->choosePositionDrum(0, int32_t(kick->drums.size())));
    EXPECT_FALSE(editor()->choosePositionDrum(99, 0));
    EXPECT_NE(log.errors().find("No drum"), std::string::npos);
    // Choosing the drum that is already chosen succeeds, and the number of pad entries must not
    // grow by choosing it again.
    EXPECT_TRUE(editor()->choosePositionDrum(0, kick->chosenDrum));
    EXPECT_EQ(kick->padEntries.size(), articulations);
    EXPECT_EQ(instrument()->frontLockDepthNow(), 0);   // the lock was given back
}

TEST_F(PadHitsOnKit, TriggerTimersFireOnceTheirTimeHasPassed)
{
    // The trigger pads show on the pieces after the kit's positions, which
    // this kit's picture has no pads for: the timer fires and nothing shows.
    const size_t before = editor()->getPadHitsShown().size();
    // The timer holds a point in time on the backend's clock and not a duration: 5 ms from now.
    // The first idle comes too early, the one after 10 ms fires it, and -1 then marks it as unset.
    editor()->setPadTriggerTimer(0, double(backend.now()) + 5.0);
    host.dispatch(effEditIdle);
    EXPECT_GE(editor()->getPadTriggerTimer(0), 0.0);   // not yet
    backend.advance(10);
    host.dispatch(effEditIdle);
    EXPECT_EQ(editor()->getPadTriggerTimer(0), -1.0);
    EXPECT_EQ(editor()->getPadHitsShown().size(), before);
}

}  // namespace
