// The editor's Songwright side over a real song track and view: applying a
// structure as one undo step, a structure dropped on the song track, the
// source groove's meter for a structure, the Songwright previews on the
// preview player, saving the track as a structure, and the drag of a
// suggestion out of the window.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/CPosView.h"
#include "gui/widgets/MultiStateButtons.h"
#include "gui/songwright/EditorSongwright.h"
#include "midi/MvMidiPlayer.h"
#include "tests/Common/gui/song/SongViewFixture.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightLists.h"
#include "tests/Common/songwright/SongwrightTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace VSTGUI;

// A preview player that records what it was given.
class RecordingPlayer : public MvMidiPlayer
{
public:
    RecordingPlayer() : MvMidiPlayer(nullptr, nullptr) {}
    // Notes the length at once, with -1 for a null loop, because the loop may be gone when the
    // test looks. The stored pointers serve for comparison and must not be followed.
    void SetMidiLoop(MidiLoop* loop) override
    {
        loops.push_back(loop);
        lengths.push_back(loop ? loop->length : -1.0);
    }
    void setPlaying(int32_t state) override { playState = state; }
    int32_t getPlayState() override { return playState; }

    int32_t playState = kStopped;   // hides the player's own
    std::vector<MidiLoop*> loops;
    std::vector<double> lengths;
};

// A working EditorSongwright whose surroundings are scripted: the song and its view come from the
// fixture, the structure track is its own, and calls to the host, the browser and the searches are
// recorded or ignored. Tests steer it through the public fields, such as source and inside, and
// read the recorded calls back.
class TestSongwright : public EditorSongwright
{
public:
    TestSongwright(std::string home, MRV2SongMidiTrack& song, MRV2SongViewContainer* box, songtest::TestKitListener& kit,
                   PieceVendor* vendor)
        : EditorSongwright(home, home + "/Songs"), songTrack(song), box(box), kit(kit), vendor(vendor),
          structureTrack_(&plug, &kit, &editor)
    {
        structureTrack_.setPieceVendor(vendor);
    }
    // Shut down here while the overrides still exist: in the base class's destructor virtual calls
    // would no longer reach this class. The fixture calls shutdown() before this, so a second call
    // has to be harmless.
    ~TestSongwright() override { shutdown(); }

    // The model's services the editor answers itself.
    std::string fullPathOfRow(const MidiEntityInfo& row) override { return "/lib/" + row.path + row.fileName; }
    bool isDatabaseUsable() override { return true; }
    bool isDatabaseReopening() override { return false; }
    // Builds a new fake over the rows in grooves for each call; the caller owns it.
    std::unique_ptr<SongwrightDatabase> openReadOnlyDatabase() override
    {
        return std::make_unique<swtest::FakeDatabase>(grooves);
    }
    // The panel's searches and browser moves (recorded only).
    bool isDatabaseReady() override { return true; }
    bool canTakeUserMidi() override { return true; }
    bool filePartsExist(const StringList&) override { return true; }
    void showInBrowser(const StringList& parts, const std::string& file) override
    {
        shown.push_back(parts.join('/') + "|" + file);
    }
    void showSearchPage() override {}
    // Writes the path first and the note range after it, so a test can compare the path alone by
    // its length.
    void searchWithTagsOf(const std::string& path, const MidiLoop*, int low, int high) override
    {
        tagSearches.push_back(path + " " + std::to_string(low) + "-" + std::to_string(high));
    }
    void cancelKnockseekSearch() override {}
    void startKnockseekSearch(MidiDrumContainer&) override {}
    void addHeldGrooveToUserMidi() override {}
    void setSongwrightAreaShown(bool show, bool) override { areaShown = show; }

    MRV2SongMidiTrack& structures() { return structureTrack_; }

    swtest::FakeGrooves grooves;
    RecordingPlayer playerObject;
    int32_t source = kNoSource;
    bool inside = true;
    int hostDrags = 0;
    int songStops = 0;
    bool areaShown = false;
    std::vector<std::string> reads;
    std::vector<std::string> tagSearches;
    std::vector<std::string> shown;
    // Holds copies, because the loop handed to the search is a reference that is good for the call
    // only.
    struct Searched
    {
        double length;
        std::vector<double> onsets;
        std::string path;
        std::string name;
    };
    std::vector<Searched> knockseek;

protected:
    PieceVendor* kitVendor() override { return vendor; }
    MidiDrumContainerListener* kitListener() override { return &kit; }
    MRV2SongMidiTrack* song() override { return &songTrack; }
    MRV2SongMidiTrack* structure() override { return &structureTrack_; }
    MRV2SongViewContainer* songContainer() override { return box; }
    MidiPlayer* player() override { return &playerObject; }
    void stopSong() override { ++songStops; }
    int songHostTempo() override { return 120; }
    void adoptTempoAndMeter(double, int, int) override {}
    void showArea(bool show, bool) override { areaShown = show; }
    // Any path gives a new 4-beat groove at tempo 100, so no file has to exist. The tempo pointer
    // may be null.
    MidiLoop* readMidiLoop(std::string& path, float* tempo) override
    {
        reads.push_back(path);
        if (tempo)
            *tempo = 100.f;
        return songtest::grooveOf(4.0, {{0.0, 36}, {1.0, 38}});
    }
    std::string fromPortable(const std::string& path) override { return path; }
    // Takes off the "/lib/" that fullPathOfRow() puts in front: "/lib/S/a.mid" becomes "S/a.mid".
    // A path outside that folder stays as it is.
    std::string toPortable(const std::string& path) override
    {
        return path.rfind("/lib/", 0) == 0 ? path.substr(5) : path;
    }
    int32_t activeSource() override { return source; }
    void setActiveSource(int32_t s) override { source = s; }
    // The answer comes from the field and not from the point, so a test sets inside to false to
    // have a drag leave the window.
    bool insideWindow(const CPoint&) override { return inside; }
    void showDragFeedback(const CPoint&) override {}
    void dragGrooveToHost(bool) override { ++hostDrags; }
    void searchKnockseekWithLoop(const MidiLoop& loop, const std::string& path, const std::string& name) override
    {
        Searched s {loop.length, {}, path, name};
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn())
                s.onsets.push_back(e.time);
        knockseek.push_back(s);
    }

private:
    MRV2SongMidiTrack& songTrack;
    MRV2SongViewContainer* box;
    songtest::TestKitListener& kit;
    PieceVendor* vendor;
    // plug and editor are declared ahead of structureTrack_, whose constructor receives their
    // addresses. Members are destroyed in reverse order, so both outlive the track.
    ScriptedPlug plug;
    songtest::ScriptedEditor editor;
    MRV2SongMidiTrack structureTrack_;
};

class EditorSongwrightTest : public songviewtest::SongViewFrame
{
protected:
    EditorSongwrightTest()
    {
        // The user folder has to exist before a test saves structures or writes files into it.
        std::filesystem::create_directories(songwright.getStructures().userFolder());
        songwright.grooves.fallback = songwright.grooves.add("end", "CORE/90@Endings/", "Variation_01.mid", 40);
    }
    // Runs before the members and the base fixture are destroyed, so the song track, its view and
    // the kit still exist while the Songwright side shuts down.
    ~EditorSongwrightTest() override { songwright.shutdown(); }

    // A structure of blocks (start, length, part type) saved in the user folder.
    void userStructure(std::initializer_list<std::tuple<double, double, int>> blocks)
    {
        MRV2SongMidiTrack& s = songwright.structures();
        for (const auto& [at, beats, type] : blocks) {
            MidiDrumContainer* block = songtest::blockOf(kit, gm.get(), songtest::grooveOf(beats, {{0.0, 36}}));
            block->setStartPosition(at);
            block->type = type;
            s.insertBlock(block, 0);
        }
        // Saving returns an empty string when it fails. The structure track serves as the
        // workplace here and is cleared afterwards, so blocks found on it later come from the call
        // under test.
        ASSERT_FALSE(songwright.getStructures().saveTrackAsStructure(s).empty());
        s.clearAll();
    }
    // Sets the source groove and waits until the loader has delivered. The thread is stopped
    // before the results are taken, so nothing more arrives while the test runs. Returns false if
    // the groove is refused or the results don't come; callers assert on it.
    bool setSource()
    {
        std::unique_ptr<MidiLoop> loop = swtest::sourceGroove();
        if (!songwright.getModel().setSourceGroove(loop.get(), 120.0, "/lib/S/source.mid", "source", true))
            return false;
        const bool done = swtest::waitForResults(songwright.getModel());
        songwright.getModel().stopLoaderThread();
        songwright.getModel().takeResults();
        return done;
    }
    // Lists the starts in track order without sorting, so a comparison also shows whether the
    // blocks are kept in order.
    std::vector<double> startsOf(MRV2SongMidiTrack& t)
    {
        std::vector<double> out;
        for (int i = 0; i < t.containerCount(); ++i)
            out.push_back(t.containerAt(i)->getStartPosition());
        return out;
    }

    testsupport::TempDir home;
    // Declared after home, whose path it is given, so it is destroyed before the temporary folder.
    TestSongwright songwright {home.path(), track, box, kit, gm.get()};
};

TEST_F(EditorSongwrightTest, ApplyingAStructureReplacesTheSongInOneUndoStep)
{
    addBlock(0, 4, 1);
    addBlock(4, 4, 4);
    userStructure({{0, 8, 0}, {8, 8, 1}, {16, 8, 4}});
    songwright.refreshUserSongStructures();
    ASSERT_EQ(songwright.userStructureList().size(), 1u);
    const int undoBefore = plug.undoCount;

    // A group of -1 means the user's own structures, and 0 is the first row among them, the one
    // just saved.
    songwright.applySongStructure(-1, 0);
    EXPECT_EQ(startsOf(track), (std::vector<double>{0, 8, 16}));
    EXPECT_EQ(track.containerAt(2)->type, 4);
    // Two blocks went and three came, yet the plug-in counts one undo step. Undoing it must bring
    // back both old blocks with their part types.
    EXPECT_EQ(plug.undoCount, undoBefore + 1);
    EXPECT_EQ(view->blockRects().size(), 3u);

    track.undo();
    EXPECT_EQ(startsOf(track), (std::vector<double>{0, 4}));
    EXPECT_EQ(track.containerAt(1)->type, 4);
}

TEST_F(EditorSongwrightTest, AStructureDroppedLeftOfTheSongStartLandsAtZeroWithItsBlocksSelected)
{
    // Lies well beyond the 12 beats of the structure, so the drop has no reason to move it.
    addBlock(40, 4, 1);
    userStructure({{0, 4, 0}, {4, 4, 1}, {8, 4, 7}});
    songwright.refreshUserSongStructures();
    ASSERT_TRUE(setSource());
    songwright.selectSongStructure(-1, 0);
    ASSERT_EQ(songwright.structures().containerCount(), 3);

    // A drag of kind 7 over the window, dropped on the container left of the track's start.
    const CPoint left(box->getViewSize().left + 2, box->getViewSize().top + 50);
    // Checks that the chosen point really lies left of the view; otherwise the drop would not test
    // a position before beat 0.
    ASSERT_LT(left.x, view->getViewSize().left);
    songwright.dragSongwrightItem(left, SongWizardView::kDragKind, kLButton);
    EXPECT_TRUE(songwright.isDragging());
    const int undoBefore = plug.undoCount;
    songwright.dropSongwrightItem(left);
    EXPECT_FALSE(songwright.isDragging());
    EXPECT_EQ(plug.undoCount, undoBefore + 1);
    ASSERT_EQ(track.containerCount(), 4);
    // The position before the start is raised to 0 and the structure keeps its inner spacing: 0,
    // 4, 8. The old block at 40 stays, and it alone is left unselected below.
    EXPECT_EQ(startsOf(track), (std::vector<double>{0, 4, 8, 40}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(track.containerAt(i)->isSelected(), i < 3) << i;

    // While recording a structure is not dragged.
    track.setRecording(true);
    songwright.dragSongwrightItem(left, SongWizardView::kDragKind, kLButton);
    EXPECT_FALSE(songwright.isDragging());
    track.setRecording(false);
}

TEST_F(EditorSongwrightTest, AStructureTakesTheSourcesMeterFromItsDatabaseRow)
{
    int numerator = 0;
    int denominator = 0;
    EXPECT_FALSE(songwright.sourceMeter(numerator, denominator)) << "no source, no meter";
    // Folder and file name make "/lib/S/source.mid" through fullPathOfRow(), the same path
    // setSource() gives its groove. That match is how the row's 6/8 is found although the loop
    // itself is in 4/4.
    songwright.grooves.add("src", "S/", "source.mid", 20).timeSigName = "6/8";
    ASSERT_TRUE(setSource());
    ASSERT_TRUE(songwright.sourceMeter(numerator, denominator));
    EXPECT_EQ(numerator, 6);
    EXPECT_EQ(denominator, 8);

    // Unknown to the database: the source loop's own meter.
    songwright.grooves.rows.clear();
    ASSERT_TRUE(songwright.sourceMeter(numerator, denominator));
    EXPECT_EQ(numerator, 4);
    EXPECT_EQ(denominator, 4);

    // A loaded structure is filled and takes the meter.
    userStructure({{0, 8, 1}});
    songwright.refreshUserSongStructures();
    songwright.loadSongStructure(-1, 0);
    EXPECT_TRUE(songwright.getStructures().structurePrepared);
    // The rows are still cleared, so the meter comes from the source loop and not from the 6/8
    // seen earlier.
    EXPECT_EQ(songwright.structures().numerator, 4);
}

TEST_F(EditorSongwrightTest, SongwrightPreviewsPlayTheirOwnCopyAndStopOnlyTheirOwnSource)
{
    ASSERT_TRUE(setSource());
    songwright.getModel().setPreviewLoop(SongwrightModel::kVerse, 0,
                                         std::unique_ptr<MidiLoop>(songtest::grooveOf(8.0, {{0.0, 36}})));
    songwright.previewSongPart(true);
    EXPECT_EQ(songwright.source, EditorSongwright::kSourceSongParts);
    EXPECT_TRUE(songwright.isPreviewingSongParts());
    ASSERT_FALSE(songwright.playerObject.loops.empty());
    // The player must get its own copy: the model may replace its preview loop while the player is
    // still using the one it was given.
    EXPECT_NE(songwright.playerObject.loops.back(), songwright.getModel().getPreviewLoop());
    EXPECT_DOUBLE_EQ(songwright.previewLoopLength(), 8.0);
    EXPECT_EQ(songwright.songStops, 1);

    // A new preview loop reaches the playing player.
    songwright.getModel().setPreviewLoop(SongwrightModel::kVerse, 1,
                                         std::unique_ptr<MidiLoop>(songtest::grooveOf(4.0, {{0.0, 36}})));
    // No second previewSongPart() call is needed: while the preview is running, setting a loop in
    // the model is enough to reach the player.
    EXPECT_DOUBLE_EQ(songwright.playerObject.lengths.back(), 4.0);

    songwright.stopSongwrightPreview();
    EXPECT_EQ(songwright.playerObject.playState, MvMidiPlayer::kStopped);
    // Stopping also takes the loop away from the player, so the last recorded entry is null.
    EXPECT_EQ(songwright.playerObject.loops.back(), nullptr);
    EXPECT_EQ(songwright.source, EditorSongwright::kNoSource);

    // Another panel's preview is left alone.
    songwright.source = 1;
    songwright.playerObject.playState = MvMidiPlayer::kPlaying;
    const size_t given = songwright.playerObject.loops.size();
    songwright.stopSongwrightPreview();
    songwright.refreshSongwrightPreview();
    EXPECT_EQ(songwright.playerObject.playState, MvMidiPlayer::kPlaying);
    EXPECT_EQ(songwright.playerObject.loops.size(), given);

    // The source groove plays as source 3.
    songwright.previewSongwrightGroove(true);
    EXPECT_EQ(songwright.source, EditorSongwright::kSourceSongwrightGroove);
    EXPECT_DOUBLE_EQ(songwright.playerObject.lengths.back(), 4.0);
}

TEST_F(EditorSongwrightTest, SavingTheTrackMakesTheNextNewStructureSelectsItAndOpensItsRename)
{
    const std::string folder = songwright.getStructures().userFolder();
    // The plain name and number 1 are taken, so the next free name is "New Structure(2)".
    testsupport::writeFile(folder + "/New Structure.mvs", "TrackName \"New Structure\"\n");
    testsupport::writeFile(folder + "/New Structure(1).mvs", "TrackName \"New Structure(1)\"\n");
    BitmapCache images;
    auto* panel = new SongwrightGUI(CRect(6, 382, 882, 496), frame, songwright, songwright.getModel(), images, true);
    frame->addView(panel);
    songwright.setPanel(panel);
    songwright.saveTrackAsStructure();
    EXPECT_FALSE(std::filesystem::exists(folder + "/New Structure(2).mvs")) << "an empty track saves nothing";

    addBlock(0, 4, 1);
    songwright.saveTrackAsStructure();
    EXPECT_TRUE(std::filesystem::exists(folder + "/New Structure(2).mvs"));
    EXPECT_EQ(track.trackName, "New Structure(2)");
    ASSERT_NE(panel->structureList()->selectedStructure(), nullptr);
    EXPECT_EQ(panel->structureList()->selectedStructure()->getText(), "New Structure(2)");
    // The rename dialog is looked for after an update() of the panel, not straight after the save.
    panel->update();
    ASSERT_NE(panel->renameDialog(), nullptr);
    EXPECT_TRUE(panel->renameDialog()->isVisible());
    // The panel has to leave the frame before images goes out of scope, as it was built with that
    // cache. The songwright then drops its pointer to the removed panel.
    frame->removeView(panel, true);
    songwright.setPanel(nullptr);
}

TEST_F(EditorSongwrightTest, ASuggestionDraggedOutOfTheWindowGoesToTheHostAndEndsTheDrag)
{
    songwright.dragSongwrightItem(CPoint(10, 10), 1, kLButton);
    EXPECT_FALSE(songwright.isDragging()) << "without a source nothing is dragged";
    ASSERT_TRUE(setSource());
    songwright.inside = false;
    songwright.dragSongwrightItem(CPoint(-5, 10), 1, kLButton);
    // The move outside the window hands the groove to the host at once, without a drop. The
    // window's own drag ends with it and the kind goes back to -1.
    EXPECT_EQ(songwright.hostDrags, 1);
    EXPECT_FALSE(songwright.isDragging());
    EXPECT_EQ(songwright.getDragKind(), -1);
}

TEST_F(EditorSongwrightTest, BlockSearchesUseTheFavouritePathAndTheShownPartOfTheGroove)
{
    // A 16-beat groove with a kick on every beat, showing beats 4 to 12 (bars 2 and 3).
    MidiDrumContainer* block = addBlock(0, 16, 1);
    block->StartTime = 4;
    block->EndTime = 12;
    block->setBrowserPathParts(StringList("Lib/Rock/a.mid", '/'));
    songwright.searchFromBlock(1, *block);
    ASSERT_EQ(songwright.knockseek.size(), 1u);
    EXPECT_DOUBLE_EQ(songwright.knockseek[0].length, 8.0);
    // Beats 4 to 11 are moved to start at 0. The kick on beat 12 lies on the end of the shown part
    // and is left out, which gives eight onsets for 8 beats.
    EXPECT_EQ(songwright.knockseek[0].onsets, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(songwright.knockseek[0].path, "Lib/Rock/a.mid");

    // The block now has both paths, and the search by tags below has to take the favourite one.
    block->setFavoritePathParts(StringList("MRV2_FAVORITES/Mine/a.mid", '/'));
    songwright.searchFromBlock(0, *block);
    ASSERT_EQ(songwright.tagSearches.size(), 1u);
    // The favourite path is 25 characters long; the note range after it is left out of the
    // comparison.
    EXPECT_EQ(songwright.tagSearches[0].substr(0, 25), "MRV2_FAVORITES/Mine/a.mid");

    // "Show in Browser": the browser parts with the file name, then the favourite parts.
    block->setFileName("a.mid");
    songwright.searchFromBlock(2, *block);
    // Two calls in this order: the browser parts with the file name, then the favourite parts with
    // an empty file name.
    EXPECT_EQ(songwright.shown, (std::vector<std::string>{"Lib/Rock/a.mid|a.mid", "MRV2_FAVORITES/Mine/a.mid|"}));
    // Neither parts nor file name: nothing to show but the favourites.
    songwright.shown.clear();
    block->setBrowserPathParts(StringList());
    block->setFileName("");
    block->setFavoritePathParts(StringList());
    songwright.searchFromBlock(2, *block);
    EXPECT_TRUE(songwright.shown.empty());
}

TEST_F(EditorSongwrightTest, AnUnnamedKnockseekPatternDroppedOnTheTrackIsNamedKnockseekMidi)
{
    std::unique_ptr<MidiLoop> pattern(songtest::grooveOf(8.0, {{0.0, 36}, {2.0, 38}}));
    // The point is taken from the view and its container, so it lies on the track wherever the
    // fixture places them.
    const CPoint onTrack(view->getViewSize().left + 40, box->getViewSize().top + 50);
    ASSERT_TRUE(songwright.dropKnockseekPattern(onTrack, *pattern, "", StringList()));
    ASSERT_EQ(track.containerCount(), 1);
    EXPECT_EQ(track.containerAt(0)->Name, EditorSongwright::kKnockseekName);
    // Far from every target nothing takes it.
    EXPECT_FALSE(songwright.dropKnockseekPattern(CPoint(2, 2), *pattern, "Taps", StringList()));
}

TEST_F(EditorSongwrightTest, HeldGroovesAndPlayStatesFollowTheSongwrightsOwnSources)
{
    EditorSongwright::HeldGroove none;
    // With no drag and no source the call returns false and leaves the struct at its defaults: no
    // loop and tempo 120.
    EXPECT_FALSE(songwright.heldGroove(none));
    EXPECT_EQ(none.loop, nullptr);
    EXPECT_DOUBLE_EQ(none.tempo, 120.0);

    BitmapCache images;
    auto* panel = new SongwrightGUI(CRect(6, 0, 882, 114), frame, songwright, songwright.getModel(), images, true);
    frame->addView(panel);
    songwright.setPanel(panel);
    ASSERT_TRUE(setSource());
    // Three parallel lists, one item for each row: the shown name, the full path and the parts of
    // the portable path.
    panel->partList(SongwrightModel::kVerse)->fill({"Steady"}, {"/lib/S/VERSE/steady.mid"},
                                                   {StringList("S/VERSE/steady.mid", '/')});
    SongPartView* verses = panel->partList(SongwrightModel::kVerse);
    verses->list().selectByIndex(0);
    // selectByIndex() is followed by the notification a click would bring, and the model must then
    // have a preview loop, which the drag below needs.
    verses->entrySelected(verses->list().entryAt(0));
    ASSERT_NE(songwright.getModel().getPreviewLoop(), nullptr);

    // A suggestion dragged inside the window is the held groove.
    songwright.dragSongwrightItem(CPoint(100, 100), SongwrightModel::kVerse, kLButton);
    EditorSongwright::HeldGroove held;
    ASSERT_TRUE(songwright.heldGroove(held));
    // The held path is the portable one: the "/lib/" of the row's full path is gone.
    EXPECT_EQ(held.path, "S/VERSE/steady.mid");
    EXPECT_EQ(held.name, "Steady");
    ASSERT_NE(held.loop, nullptr);
    EXPECT_NE(held.loop.get(), songwright.getModel().getPreviewLoop()) << "a copy for the caller";
    EXPECT_EQ(panel->getSelectedKindType(), 1);
    // Nothing takes a drop at this point, but the suggestion must be let go all the same.
    songwright.dropSongwrightItem(CPoint(2, 2));
    EXPECT_FALSE(panel->isSuggestionHeld());

    // Playing states: a suggestion and the source; another source clears both.
    songwright.previewSongPart(true);
    verses->showSelectedPlaying(true);
    panel->showPlayState(true, true);
    songwright.followPreviewPosition(0.5);
    EXPECT_FLOAT_EQ(panel->playMarker()->getValue(), 0.5f);
    // Going from the suggestion to the source groove stays within the Songwright's own sources, so
    // the suggestion's play button is still on. The change to no source switches it off, hides the
    // marker and resets the source's button.
    songwright.previewSourceChanged(EditorSongwright::kSourceSongwrightGroove);
    EXPECT_TRUE(verses->selectedLabel()->playButton->isOn());
    songwright.previewSourceChanged(EditorSongwright::kNoSource);
    EXPECT_FALSE(verses->selectedLabel()->playButton->isOn());
    EXPECT_FALSE(panel->playMarker()->isVisible());
    EXPECT_EQ(panel->sourcePlayButton()->getValue(), 0.f);
    frame->removeView(panel, true);
    songwright.setPanel(nullptr);
}

}  // namespace

// The structures of the library carry their own grooves: without a source
// groove one still loads, previews, goes onto the track from its menu and
// is dragged onto the track.
TEST_F(EditorSongwrightTest, AStructureWithItsOwnGroovesLoadsPlaysAndDragsWithoutASource)
{
    userStructure({{0, 8, 0}, {8, 8, 1}});
    auto* panel = new SongwrightGUI(CRect(6, 300, 882, 414), frame, songwright, songwright.getModel(), skin, true);
    frame->addView(panel);
    songwright.setPanel(panel);
    // Cleans up in its destructor because a failed ASSERT returns from the test early. The
    // songwright lets go of the panel before the frame removes it, so it is not left with a
    // dangling pointer.
    struct Remove
    {
        CFrame* frame;
        EditorSongwright& songwright;
        SongwrightGUI* panel;
        ~Remove()
        {
            songwright.setPanel(nullptr);
            frame->removeView(panel, true);
        }
    } remove {frame, songwright, panel};
    panel->update();
    SongWizardView* list = panel->structureList();
    ASSERT_EQ(list->list().entryCount(), 2u);   // the user header and the structure
    auto* entry = static_cast<SongPartEntry*>(list->list().entryAt(1));
    SongPartLabel* row = entry->partLabel();
    ASSERT_NE(row, nullptr);
    // The window's mouse calls take frame coordinates, while a view's size is relative to its
    // parent. The top left corner is converted, and width and height are added to it unchanged.
    const auto frameRect = [](const CView* v) {
        CRect r = v->getViewSize();
        CPoint corner = r.getTopLeft();
        v->localToFrame(corner);
        return CRect(corner.x, corner.y, corner.x + r.width(), corner.y + r.height());
    };
    const CRect rowRect = frameRect(row);
    const CPoint onRow(rowRect.left + 30, rowRect.top + 5);

    window->click(onRow);
    ASSERT_TRUE(row->isSelectedRow());
    // A click on the row is enough to load both blocks onto the structure track, with no source
    // groove set.
    ASSERT_EQ(songwright.structures().containerCount(), 2);
    ASSERT_NE(row->playButton, nullptr);
    ASSERT_TRUE(row->playButton->isVisible()) << "the row is enabled";
    window->click(CPoint((frameRect(row->playButton).left + frameRect(row->playButton).right) / 2,
                         (frameRect(row->playButton).top + frameRect(row->playButton).bottom) / 2));
    EXPECT_EQ(songwright.playerObject.playState, MvMidiPlayer::kPlaying);
    ASSERT_FALSE(songwright.playerObject.lengths.empty());
    // The preview plays the whole structure: two blocks of 8 beats make 16.
    EXPECT_DOUBLE_EQ(songwright.playerObject.lengths.back(), 16.0);

    // "Load Structure onto Track" from the row's menu.
    CIdMenu* menu = panel->structureEntryMenu();
    // The popup is answered with an entry's index and not its id, so the index is looked up first.
    // It stays -1 if the entry is missing, which the ASSERT catches before it is used.
    int32_t load = -1;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getId(i) == 3 /* "Load Structure onto Track" */)
            load = i;
    ASSERT_GE(load, 0);
    // The answer is prepared before the right click because the popup asks for it during that
    // click.
    backend.answerPopup(load);
    window->click(onRow, kRButton);
    EXPECT_TRUE(menu->getEntry(load)->isEnabled());
    ASSERT_EQ(startsOf(track), (std::vector<double>{0, 8}));
    EXPECT_FALSE(track.containerAt(0)->getLoop()->events.empty()) << "the block plays the structure's groove";

    // Dragged from its row onto the track at beat 20.
    const CPoint onSong = rowPoint(20.0);
    window->mouseDown(onRow);
    // The first move leaves the row so that the drag begins there; the second carries it over the
    // track.
    window->mouseMove(CPoint(onRow.x + 10, onRow.y + 40), kLButton);
    window->mouseMove(onSong, kLButton);
    window->mouseUp(onSong);
    // The structure lands with its first block at 20 and its second 8 beats later, at 28. The two
    // blocks loaded from the menu stay where they are: a drop adds and doesn't replace.
    EXPECT_EQ(startsOf(track), (std::vector<double>{0, 8, 20, 28}));
}
