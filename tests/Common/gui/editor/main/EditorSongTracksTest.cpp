// The editor's own song tracks: the instrument hands the editor's track to
// its sequencer and keeps the old one until the audio thread has begun two
// blocks since; the Songwright's second track; the tempo flag of a plug-in
// host; the song views asking the editor (SongViewEditor); the MIDI output
// lamp's hint and the chosen user preset as the window opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/vst2/AudioEffect.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiProvider.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "foundation/PathUtil.h"
#include "gui/editor/main/SongTrackLink.h"
#include "gui/song/SongViewContainer.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

class EditorSongTracks : public ::testing::Test
{
protected:
    explicit EditorSongTracks(testhost::HostOptions options = {}) : host(options) {}
    void SetUp() override { ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error(); }
    void TearDown() override { host.unload(); }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool renderBlocks(int blocks)
    {
        testhost::RenderPlan plan;
        plan.frames = int64_t(blocks) * 512;
        plan.blockSizes = {512};
        testhost::RenderResult result;
        return host.render(plan, result);
    }

    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(EditorSongTracks, TheInstrumentPlaysTheEditorsTrackAndTheSongwrightHasItsOwn)
{
    SongMidiTrack* before = instrument()->songTrack.get();
    ASSERT_EQ(dynamic_cast<MRV2SongMidiTrack*>(before), nullptr);   // the instrument's plain track until it opens
    host.dispatch(effOpen);
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(instrument()->songTrack.get());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(instrument()->songSequencer->getSongTrack(), track);
    EXPECT_EQ(editor()->songTrack, track);
    EXPECT_EQ(track->getEditor(), editor()->getTrackLink());
    ASSERT_NE(editor()->getSongwrightTrack(), nullptr);
    EXPECT_NE(static_cast<SongMidiTrack*>(editor()->getSongwrightTrack()), static_cast<SongMidiTrack*>(track));
    // Before processing starts nothing reads the old track: the next idle frees it.
    host.dispatch(effIdle);
    EXPECT_EQ(instrument()->retiredPending(), 0u);
}

TEST_F(EditorSongTracks, AReplacedTrackIsRetiredAndTheSequencerPlaysTheNewOne)
{
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(renderBlocks(2));
    host.dispatch(effIdle);
    const size_t settled = instrument()->retiredPending();

    instrument()->adoptSongTrack(std::make_unique<SongMidiTrack>(&instrument()->sequencerPlug));
    SongMidiTrack* next = instrument()->songTrack.get();
    EXPECT_EQ(instrument()->songSequencer->getSongTrack(), next);
    // The old track goes through the retirer (two blocks begun since, or no
    // audio thread running), never straight away: ASan watches the blocks.
    ASSERT_TRUE(renderBlocks(2));
    host.dispatch(effIdle);
    EXPECT_EQ(instrument()->retiredPending(), settled);
    ASSERT_TRUE(renderBlocks(2));
    host.stop();
}

TEST_F(EditorSongTracks, APluginHostWithTheTempoSettingStartsTheSongAt120)
{
    instrument()->setSetting("SongTempo120", "1");   // settings outlive the instrument
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    host.dispatch(effOpen);
    EXPECT_EQ(instrument()->hostOptions().tempoFlag, 1);
    EXPECT_DOUBLE_EQ(instrument()->songSequencer->getFixedTempo(), 120.0);

    instrument()->setSetting("SongTempo120", "0");
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    host.dispatch(effOpen);
    EXPECT_EQ(instrument()->hostOptions().tempoFlag, 0);
    EXPECT_DOUBLE_EQ(instrument()->songSequencer->getFixedTempo(), 0.0);
}

class EditorSongTracksInStandalone : public EditorSongTracks
{
protected:
    EditorSongTracksInStandalone() : EditorSongTracks(editortest::hostNamed("Marovia")) {}
};

TEST_F(EditorSongTracksInStandalone, OurOwnProgramIgnoresTheTempoSetting)
{
    instrument()->setSetting("SongTempo120", "1");
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    host.dispatch(effOpen);
    EXPECT_EQ(instrument()->hostOptions().tempoFlag, 0);
    EXPECT_DOUBLE_EQ(instrument()->songSequencer->getFixedTempo(), 0.0);
    EXPECT_FALSE(editor()->songFollowsHost());
    instrument()->setSetting("SongTempo120", "0");
}

TEST_F(EditorSongTracks, TheSongViewInTheWindowAsksTheEditor)
{
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    const SongArea& area = editor()->getSongArea();
    ASSERT_NE(area.songView, nullptr);   // the editor's track is a song view's track
    EXPECT_TRUE(editor()->songFollowsHost());

    // No block selected: the remove menu says so under id 0.
    ASSERT_NE(area.removeNotesMenu, nullptr);
    editor()->fillRemoveNotesMenu(*area.removeNotesMenu);
    ASSERT_EQ(area.removeNotesMenu->getNbEntries(), 1);
    EXPECT_STREQ(area.removeNotesMenu->getEntry(0)->getTitle(), "No block selected");
    EXPECT_TRUE(editor()->piecesUsedBySelection().empty());

    // Play and stop from the view.
    SongMidiTrack* song = instrument()->songTrack.get();
    ASSERT_FALSE(song->isPlaying());
    editor()->startStopPlayback();
    EXPECT_TRUE(song->isPlaying());
    editor()->startStopPlayback();
    EXPECT_TRUE(!song->isPlaying() || song->isStopPending());

    // A position from the view moves the play head.
    editor()->setSongPosition(8.0);
    EXPECT_DOUBLE_EQ(song->getPlayHeadPosition(), 8.0);

    // Grooves keep the portable form of a path in the MIDI library.
    const std::string inLibrary = appendPathComponent(instrument()->getMidiLibraryPath(), "Rock/Verse 1.mid");
    EXPECT_EQ(editor()->browserPath(inLibrary).rfind("_MRV2MIDI_", 0), 0u) << editor()->browserPath(inLibrary);
    EXPECT_EQ(editor()->browserPath("Rock/Verse 1"), "Rock/Verse 1");

    // The database's state as the views see it.
    StateDatabase* database = stateDatabaseOf(editor());
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(editor()->databaseAvailable());
    EXPECT_TRUE(editor()->databaseWritable());
    database->setUserMidiImport(true);
    EXPECT_TRUE(editor()->databaseAvailable());
    EXPECT_FALSE(editor()->databaseWritable());
    database->setUserMidiImport(false);
    database->setState(StateDatabase::State::kLockedElsewhere);
    EXPECT_FALSE(editor()->databaseAvailable());

    // Leaving the edit mode toggles the blocks' editing.
    EXPECT_FALSE(editor()->isBlockEditing());
    editor()->leaveEditMode();
    EXPECT_FALSE(editor()->isBlockEditing());   // nothing was chosen to edit
    editor()->editPlayStyle(0);
    EXPECT_TRUE(editor()->isBlockEditing());
    editor()->leaveEditMode();
    EXPECT_FALSE(editor()->isBlockEditing());
    host.dispatch(effEditClose);
}

TEST_F(EditorSongTracks, TheTrackAsksForALayoutFromAnyThreadAndTheIdleServesIt)
{
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    SongTrackLink* link = editor()->getTrackLink();
    ASSERT_NE(link, nullptr);
    std::thread audio([&] { link->relayoutSongView(); });
    audio.join();
    host.dispatch(effEditIdle);
    EXPECT_FALSE(link->takeRelayout());   // served
    link->stopPlayback();
    EXPECT_FALSE(instrument()->songTrack->isPlaying());
    host.dispatch(effEditClose);

    // After the editor's shutdown the link answers alone.
    editor()->shutdown();
    EXPECT_FALSE(link->songFollowsHost());
    EXPECT_EQ(link->changerSignal(), nullptr);
    EXPECT_EQ(link->portablePath("a/b"), "a/b");
    link->setSongPosition(4.0);
}

TEST_F(EditorSongTracks, TheMidiOutputLampsHintFollowsTheInstrumentAsTheWindowOpens)
{
    host.dispatch(effOpen);
    instrument()->setMidiOutEnabled(true);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_TRUE(editor()->isMidiOutputEnabled());
    host.dispatch(effEditClose);
    instrument()->setMidiOutEnabled(false);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_FALSE(editor()->isMidiOutputEnabled());
    host.dispatch(effEditClose);
}

TEST_F(EditorSongTracks, AChosenUserPresetNamesTheLibraryMenuAtTheNextOpening)
{
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    ASSERT_TRUE(editor()->saveUserPreset("Brushed Room"));
    host.dispatch(effEditClose);
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    CIdMenu* menu = editor()->getLibraryPresetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getDisplayText(), nullptr);
    EXPECT_STREQ(menu->getDisplayText(), "Brushed Room");
    bool checked = false;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->getSubmenu() == editor()->getUserPresetMenu())
            checked = menu->getEntry(i)->isChecked();
    EXPECT_TRUE(checked);
    host.dispatch(effEditClose);
}

}  // namespace
