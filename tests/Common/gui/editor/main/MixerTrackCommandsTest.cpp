// The mixer's mix presets stepped by commands 33 and 34, the
// strips' second-input bypass, the track menu's song export as a MIDI file
// (read back with mido) and the Songwright button.
#include <gtest/gtest.h>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "mixer/MixChannel.h"
#include "mixer/Mixer.h"
#include "midi/MidiProvider.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/main/SongArea.h"
#include "gui/songwright/SongwrightGUI.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// The test kit (microphones Kick, Snare, OH and Room, four mixer strips)
// loaded; the window opened by each test.
class MixerPageOnKit : public ::testing::Test
{
protected:
    // A failed start aborts the test body, but GoogleTest still runs TearDown. The window stays
    // closed here so that a test can change the editor's settings before its first open().
    void SetUp() override
    {
        ASSERT_TRUE(editortest::startMainEditorOnTestKit(host, root.path()));
    }
    void TearDown() override
    {
        // Some tests have already closed the window themselves, so this effEditClose can also
        // arrive with no window open.
        host.dispatch(effEditClose);
        host.unload();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    // Plays the part of a control in the window. valueChanged carries no value of its own, so the
    // editor has to read it from the control, and setValue must come first. With no listener set,
    // the editor hears of the change through the explicit call alone. The frame takes over the
    // control, so it is not deleted here; the window must be open, or there is no frame to add it
    // to.
    void report(int32_t command, int32_t index, float value)
    {
        auto* made = new CControl(CRect(0, 0, 4, 4), nullptr, makeTag(command, index), nullptr);
        editor()->getFrame()->addView(made);
        made->setValue(value);
        editor()->valueChanged(made, command, index, 0, 0);
    }

    // Members are destroyed in reverse order: the host goes first, while the backend it draws with
    // and the kit's folder still exist.
    testsupport::TempDir root;
    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(MixerPageOnKit, CommandsThirtyThreeAndThirtyFourStepTheBuildersMixPresetMenuOnTheirRelease)
{
    // Three mixes of the kick's fader: "Default" (1.0), then 0.5 and 0.25.
    Mixer& mixer = instrument()->getMixer();
    OutChannel* kick = mixer.getChannel(0);
    ASSERT_NE(kick, nullptr);
    // The number of presets before storing is also the index the next one gets. If only "Default"
    // exists, first is 1: "Default" is 0, "Half" 1 and "Quarter" 2.
    const int first = mixer.presets.size();
    kick->volume = 0.5f;
    mixer.storeCurrent("Half");
    kick->volume = 0.25f;
    mixer.storeCurrent("Quarter");
    // Storing left the fader at 0.25. Going back to "Default" gives the steps below a known start,
    // with a preset ahead of it to step to.
    mixer.applyPreset(first - 1);
    ASSERT_EQ(kick->volume, 1.0f);

    // Without the preset builder there is no mix preset menu: the steps do nothing.
    editor()->setConveniences(false);
    ASSERT_TRUE(open());
    EXPECT_EQ(editor()->getMixPresetMenu(), nullptr);
    // The value 0 is a release, the event that does step once the menu exists, so an unchanged
    // selection here is due to the missing menu.
    report(34, 0, 0.f);
    EXPECT_EQ(mixer.presets.selected, first - 1);
    host.dispatch(effEditClose);

    // Set between closing and reopening, so that the next opening builds the window with the
    // preset builder.
    editor()->setConveniences(true);
    ASSERT_TRUE(open());
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    auto* menu = dynamic_cast<CMixPresetMenuSuspending*>(editor()->getMixPresetMenu());
    ASSERT_NE(menu, nullptr) << "the preset builder holds the mix preset menu";
    EXPECT_EQ(&menu->getHolder(), static_cast<MixPresetUser*>(&mixer));
    EXPECT_EQ(menu->getParentView(), static_cast<CViewContainer*>(editor()->getPresetBuilder()));
    // Read while "Default" holds the fader at 1.0. The later check asks just for a lower reading,
    // so it does not depend on how the field scales the volume.
    const float fieldAtFullScale = editor()->getMixerView()->stripControl(1, 0)->getValue();

    // The press alone does nothing: the step comes with the release.
    report(34, 0, 1.f);
    EXPECT_EQ(mixer.presets.selected, first - 1);
    // One release and the state expected after it: the selected preset and the kick's fader.
    struct Step
    {
        int32_t command;
        int selected;
        float volume;
    };
    // Each step starts where the one before ended: from first - 1 to first, to first + 1, no
    // further and no wrapping round, then back to first. The run must end on "Half", because the
    // checks of the field and the menu's text below rely on it.
    for (const Step& s : {Step {34, first, 0.5f}, Step {34, first + 1, 0.25f},
                          Step {34, first + 1, 0.25f},   // the last: nothing
                          Step {33, first, 0.5f}}) {
        report(s.command, 0, 0.f);
        EXPECT_EQ(mixer.presets.selected, s.selected) << s.command;
        EXPECT_FLOAT_EQ(kick->volume, s.volume) << s.command;
    }
    // The load reported the mix change: the kick strip's field shows the new volume.
    ASSERT_NE(editor()->getMixerView(), nullptr);
    EXPECT_LT(editor()->getMixerView()->stripControl(1, 0)->getValue(), fieldAtFullScale);
    EXPECT_EQ(instrument()->editorLink().presetLoading, 0);   // the load's mark is lowered again
    ASSERT_NE(menu->getDisplayText(), nullptr);
    EXPECT_STREQ(menu->getDisplayText(), "Half");

    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getMixPresetMenu(), nullptr);
}

TEST_F(MixerPageOnKit, TheSecondInputBypassLeavesOutTheStripsBleedAndOnlyOnMicStrips)
{
    ASSERT_TRUE(open());
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    CMixer* page = editor()->getMixerView();
    ASSERT_NE(page, nullptr);
    // Strips 0 and 1 are indexed directly below.
    ASSERT_GE(page->stripCount(), 2);
    auto* snare = dynamic_cast<MixChannel*>(page->strips()[1].leftMic);
    auto* kick = dynamic_cast<MixChannel*>(page->strips()[0].leftMic);
    ASSERT_NE(snare, nullptr);
    ASSERT_NE(kick, nullptr);
    ASSERT_EQ(snare->noBleed, 0);

    // The switch and the flag run opposite ways: value 0 sets noBleed to 1, value 1 sets it back
    // to 0.
    report(36, 1, 0.f);   // the switch off: the bleed is left out
    EXPECT_EQ(snare->noBleed, 1);
    EXPECT_EQ(kick->noBleed, 0) << "only the reporting strip";
    report(36, 1, 1.f);
    EXPECT_EQ(snare->noBleed, 0);
    // No such strip: nothing, and no fault.
    report(36, page->stripCount() + 3, 0.f);
    // A value of 0 would have set noBleed on any strip it reached, so two flags still at 0 show
    // that the report was dropped.
    EXPECT_EQ(kick->noBleed, 0);
    EXPECT_EQ(snare->noBleed, 0);
    // Without the mixer page nothing can be reached.
    host.dispatch(effEditClose);
    // Called directly because report() needs the frame, which is gone after closing. The page
    // pointer must not be used any more either.
    EXPECT_FALSE(editor()->setSecondInputBypass(1, 0.f));
    EXPECT_EQ(snare->noBleed, 0);
}

// --- the track menu's MIDI export and the time signature -------------------------------------------

class SongExportByMenu : public transfertest::TransferEditor
{
protected:
    // Hands the editor the menu's command directly, without popping up the menu.
    void exportByMenu() { editor()->trackMenuCommand(editor()->getSongArea().trackSubmenu, SongArea::kExportMidi, false); }
};

TEST_F(SongExportByMenu, TheWholeSongGoesIntoTheChosenFileWithItsTempoAndMeter)
{
    // Dialogs are counted from here, so earlier ones do not matter.
    const size_t dialogs = backend.fileDialogs().size();
    exportByMenu();
    EXPECT_EQ(backend.fileDialogs().size(), dialogs) << "an empty song opens no dialog";

    // Positions and lengths are in beats, with one note per beat: four of note 36 from beat 0,
    // then two of note 38 from beat 4.
    addBlock(0.0, 4.0, "Verse", false, false, 36);
    addBlock(4.0, 2.0, "Fill", true, false, 38);
    song().numerator = 3;
    song().denominator = 4;
    // MIDI stores tempo as microseconds per quarter note: 60,000,000 / 100 = 600,000, the figure
    // expected in the file.
    instrument()->songSequencer->setFixedTempo(100.0);
    const std::string startFolder = EditorTransport::lastSongFolder();

    // The reply is queued before the export, since the dialog opens and is answered within that
    // call.
    backend.cancelFileDialog();
    exportByMenu();
    ASSERT_EQ(backend.fileDialogs().size(), dialogs + 1);
    const VSTGUI::Headless::FileDialogRecord& dialog = backend.fileDialogs().back();
    EXPECT_EQ(dialog.title, "Save As");
    EXPECT_EQ(dialog.style, CFileSelector::kSelectSaveFile);
    ASSERT_EQ(dialog.extensions.size(), 1u);
    EXPECT_EQ(dialog.extensions[0].description, "MIDI file");
    EXPECT_EQ(dialog.extensions[0].extension, "mid");
    EXPECT_EQ(dialog.initialDirectory, startFolder);
    EXPECT_EQ(EditorTransport::lastSongFolder(), startFolder) << "a cancelled dialog changes nothing";

    testsupport::TempDir out;
    const std::string path = out.file("Song.mid");
    backend.answerFileDialog({path});
    exportByMenu();
    EXPECT_EQ(EditorTransport::lastSongFolder(), out.path());
    // Read by mido: every block (the selection plays no part), in beats.
    const std::string text = transfertest::pythonOutputFor(
        "import mido,sys\n"
        "f=mido.MidiFile(sys.argv[1])\n"
        "ons=[];offs=[];meta=[]\n"
        "for t in f.tracks:\n"
        " now=0\n"
        " for m in t:\n"
        "  now+=m.time\n"
        "  b='%g'%(now/f.ticks_per_beat)\n"
        "  if m.type=='set_tempo': meta.append('tempo %d'%m.tempo)\n"
        "  elif m.type=='time_signature': meta.append('meter %d/%d'%(m.numerator,m.denominator))\n"
        "  elif m.type=='note_on' and m.velocity>0: ons.append(b+':'+str(m.note))\n"
        "  elif m.type in ('note_on','note_off'): offs.append(b+':'+str(m.note))\n"
        "print(' '.join(meta)+'|'+' '.join(ons)+'|'+' '.join(offs))\n",
        path);
    // Each note lasts a quarter of a beat, so the note at 1 ends at 1.25. The 3/4 meter does not
    // move the notes, as positions are counted in quarter notes.
    EXPECT_EQ(text, "tempo 600000 meter 3/4|0:36 1:36 2:36 3:36 4:38 5:38|0.25:36 1.25:36 2.25:36 3.25:36 4.25:38 5.25:38");
    // The WAVE export's dialog starts in the same folder.
    backend.cancelFileDialog();
    // The dialog is cancelled, so no WAVE file is written; the folder it opened in is all that
    // counts.
    editor()->exportSongAsWave(16);
    EXPECT_EQ(backend.fileDialogs().back().initialDirectory, out.path());
    // The folder is static state that outlives this test, and it now points into the test's
    // temporary directory.
    EditorTransport::setLastSongFolder("");
}

// --- the Songwright button ---------------------------------------------------------------------------

TEST_F(SongExportByMenu, TheSongwrightButtonShowsThePanelInTheRoomOfTheCollapsedBrowser)
{
    // Starts with the browser expanded, so that its collapse below can be put down to the button.
    editor()->setBrowserCollapsed(false, false);
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);
    CView* panel = editor()->getSongArea().songwrightPanel;
    ASSERT_NE(panel, nullptr);
    CView* search = editor()->getPageView(Mrv2MainEditor::kSearchPage);
    Animation::Animator* animator = editor()->getFrame()->getAnimator();

    button->setValue(1.f);
    editor()->valueChanged(button, 157, 0, 0, 0);
    EXPECT_TRUE(editor()->isSongwrightOpen());
    EXPECT_TRUE(editor()->isBrowserCollapsed());
    // Must be asked before the clock is advanced, while the animation is still running.
    EXPECT_TRUE(animator->hasAnimation(panel, "Expand Songwright")) << "the panel opens animated";
    backend.advance(400);
    EXPECT_EQ(panel->getViewSize(), editor()->getArrangerRect());
    EXPECT_EQ(search->getViewSize(), editor()->getBrowserRectShort());
    // Y grows downwards, so the browser's bottom edge at or above the panel's top edge means they
    // do not overlap.
    EXPECT_LE(search->getViewSize().bottom, panel->getViewSize().top) << "the browser leaves the panel its room";

    button->setValue(0.f);
    editor()->valueChanged(button, 157, 0, 0, 0);
    // The rectangles are compared after the closing animation has run its course.
    backend.advance(400);
    EXPECT_FALSE(editor()->isSongwrightOpen());
    EXPECT_EQ(panel->getViewSize(), editor()->getArrangerRectClosed());
    EXPECT_EQ(search->getViewSize(), editor()->getBrowserRectFull());
}

}  // namespace
