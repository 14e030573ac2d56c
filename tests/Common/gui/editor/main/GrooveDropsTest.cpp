// Files dropped onto the window, scripted as drop lists: MIDI files land on
// the song track in list order, other files are ignored, track information
// wins over the MIDI data, the song takes the meter (and tempo) of the only
// block, a Cakewalk host gets whole bars, a drop on a user folder writes a
// new file, and temporary files are deleted only when they are our own.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/main/SongArea.h"
#include "gui/widgets/DropItems.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "gui/widgets/LabelSelector.h"

#include <unistd.h>
#include "foundation/FileSystem.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiProvider.h"
#include "gui/song/SongViewContainer.h"
#include "gui/editor/main/TransferState.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

// Writes a one-track MIDI file holding the notes of beatGroove, 4/4 at 120 BPM unless told
// otherwise. Tempo and meter are set on the track itself, so a test can check whether the song
// takes them over from a dropped file.
void writeGrooveFile(const std::string& path, double beats, int note, int numerator = 4, int denominator = 4,
                     double tempo = 120.0)
{
    MidiFile file;
    MidiTrack& track = *file[0];
    track.tempo = tempo;
    track.numerator = numerator;
    track.denominator = denominator;
    // The loop is given to the track together with this file's own division, so the note times fit
    // the resolution the file is written with.
    track.setFromMidiLoop(*beatGroove(beats, note, numerator, denominator), file.division);
    // Write answers 1 on success. An ASSERT in a helper leaves only the helper: the calling test
    // runs on, already marked as failed.
    ASSERT_EQ(file.Write(path.c_str()), 1);
}

// Builds the list a drop hands to the editor, in the order given. The kind says whether a file is
// an ordinary one or one to delete after use.
DropItemList dropList(std::initializer_list<std::pair<std::string, int32_t>> items)
{
    DropItemList list;
    for (const auto& [path, kind] : items)
        list.append(DropItem {path, 0, 0, kind});
    return list;
}

// Shared ground for the drop tests: a song track to aim at and a way to read back which blocks
// landed. The derived fixtures differ in the host name the editor sees.
class Drops : public TransferEditor
{
protected:
    explicit Drops(testhost::HostOptions options = {}) : TransferEditor(std::move(options)) {}
    // A frame point on the song track.
    CPoint onSongTrack(int x = 20) const
    {
        // The x is counted in the track view's own pixels, and localToFrame rewrites the point in
        // place as a frame point, which is what the editor's drop calls take. Tests pick another x
        // to drop at another time.
        CView* view = editor()->getSongArea().songTrackView;
        CPoint at(x, 20);
        view->localToFrame(at);
        return at;
    }
    std::vector<std::string> blockNames() const
    {
        // The names come in the track's index order, which follows the blocks' start times and not
        // the order of insertion: a block added first at beat 32 is listed after two dropped
        // before it later.
        std::vector<std::string> names;
        for (int i = 0; i < song().containerCount(); ++i)
            names.push_back(song().containerAt(i)->Name);
        return names;
    }
};

// The result of dropItems tells whether the list held anything usable: a text file beside a MIDI
// file still gives true, a text file alone gives false and leaves the song as it was.
TEST_F(Drops, MidiFilesLandOnTheSongTrackInListOrderAndOtherFilesAreIgnored)
{
    for (const char* name : {"A", "B", "C"})
        writeGrooveFile(temp.file(std::string(name) + ".mid"), 4, 36);
    testsupport::writeFile(temp.file("notes.txt"), "hello");
    EXPECT_TRUE(editor()->dropItems(onSongTrack(), dropList({{temp.file("A.mid"), DropItem::kPlainFile},
                                                             {temp.file("B.mid"), DropItem::kPlainFile},
                                                             {temp.file("C.mid"), DropItem::kPlainFile}})));
    ASSERT_EQ(song().containerCount(), 3);
    EXPECT_EQ(blockNames(), std::vector<std::string>({"A", "B", "C"}));
    // Only the distance between blocks is checked, since the start of the first depends on the
    // time under the drop point. A is 4 beats long, so B begins 4 beats after it.
    EXPECT_DOUBLE_EQ(song().containerAt(1)->getStartPosition(), song().containerAt(0)->getStartPosition() + 4.0);

    EXPECT_TRUE(editor()->dropItems(onSongTrack(400), dropList({{temp.file("notes.txt"), DropItem::kPlainFile},
                                                                {temp.file("A.mid"), DropItem::kPlainFile}})));
    EXPECT_EQ(song().containerCount(), 4);
    EXPECT_FALSE(editor()->dropItems(onSongTrack(600), dropList({{temp.file("notes.txt"), DropItem::kPlainFile}})));
    EXPECT_EQ(song().containerCount(), 4);
    EXPECT_TRUE(fileExists(temp.file("notes.txt")));
}

TEST_F(Drops, OnlyOurOwnTemporaryFilesAreDeletedAndTheirBlocksKeepNoPath)
{
    // A second folder outside the one the program counts as its own. Both files below carry the
    // same delete-after-use mark, so only the folder they lie in can decide which of them is
    // deleted.
    testsupport::TempDir theirs;
    writeGrooveFile(theirs.file("Theirs.mid"), 4, 36);
    writeGrooveFile(temp.file("Ours.mid"), 4, 38);   // the temporary folder is ours
    EXPECT_TRUE(editor()->dropItems(onSongTrack(), dropList({{theirs.file("Theirs.mid"), DropItem::kDeleteAfterUse},
                                                             {temp.file("Ours.mid"), DropItem::kDeleteAfterUse}})));
    EXPECT_TRUE(fileExists(theirs.file("Theirs.mid")));
    EXPECT_FALSE(fileExists(temp.file("Ours.mid")));
    ASSERT_EQ(song().containerCount(), 2);
    // Neither block keeps a path, not even the one whose file is still there: the delete-after-use
    // mark settles this, not whether the file was really deleted.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(song().containerAt(i)->FileName, "");
}

TEST_F(Drops, TrackInformationWinsOverTheMidiDataOnTheSongTrackOnly)
{
    addBlock(16.0, 4.0, "Verse", true);
    addBlock(20.0, 2.0, "Fill", true);
    // Only selected blocks are written, hence the two added as selected. The track information is
    // written along with the MIDI file, and that is what brings back the names Verse and Fill.
    const std::string path = editor()->writeSelectionAsMidi(temp.path() + "/");
    ASSERT_FALSE(path.empty());
    testsupport::writeFile(path, "not a MIDI file");   // never read when the information is there
    // The track is emptied first, so that the two names found afterwards can come only from the
    // drop.
    song().clearAll();
    EXPECT_TRUE(editor()->dropItems(onSongTrack(), dropList({{path, DropItem::kPlainFile}})));
    EXPECT_EQ(blockNames(), std::vector<std::string>({"Verse", "Fill"}));
    // Elsewhere the file is read as MIDI, and this one is none.
    EXPECT_FALSE(editor()->dropMidiFile(CPoint(450, 100), path, false));
}

TEST_F(Drops, ADropWhileTheSettingsViewIsShownIsRefusedButHidesTheMarkers)
{
    writeGrooveFile(temp.file("A.mid"), 4, 36);
    peers->settingsShown = true;
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(view, nullptr);
    // Markers are put up by hand first; without them the check that they are hidden would pass
    // even if nothing had hidden them.
    view->placeDropMarkers(CPoint(30, 10));
    EXPECT_FALSE(editor()->dropItems(onSongTrack(), dropList({{temp.file("A.mid"), DropItem::kPlainFile}})));
    editor()->prepareDropFeedback();
    EXPECT_FALSE(view->dropMarkersShown());
    EXPECT_EQ(song().containerCount(), 0);
}

TEST_F(Drops, ADropOnAUserFolderWritesANewFileEachTimeAndTheKnockseekZoneSearches)
{
    writeGrooveFile(temp.file("Funk.mid"), 4, 36);
    testsupport::TempDir userFolder;
    // The same source is added twice. The second copy must not replace the first, so it gets the
    // next free name, and its track information file follows that new name. The source stays where
    // it is and is used again below.
    EXPECT_TRUE(editor()->addToFolder(0, userFolder.path(), temp.file("Funk.mid")));
    EXPECT_TRUE(editor()->addToFolder(0, userFolder.path(), temp.file("Funk.mid")));
    EXPECT_TRUE(fileExists(userFolder.file("Funk.mid")));
    EXPECT_TRUE(fileExists(userFolder.file("Funk(1).mid")));
    EXPECT_TRUE(fileExists(userFolder.file("Funk(1).midtrackinfo")));

    // The zone spans 400 to 500 across and 100 to 200 down, so a drop at (450, 150) falls inside
    // it and starts a search instead of adding a block.
    peers->dropZone = CRect(400, 100, 500, 200);
    EXPECT_TRUE(editor()->dropMidiFile(CPoint(450, 150), temp.file("Funk.mid"), false));
    ASSERT_EQ(peers->knockseekSearches.size(), 1u);
    EXPECT_EQ(peers->knockseekSearches[0].first, temp.file("Funk.mid"));
    EXPECT_EQ(peers->knockseekSearches[0].second, 8);   // four hits and their releases
}

TEST_F(Drops, ThreeSelectedUserFilesLandOneAfterAnotherAsOneAddLoopsStepAndStaySelected)
{
    const std::string root = editor()->getUserMidiFolder();
    // These files go into the user's MIDI folder and not into the test's temporary one, so the
    // process id in the name keeps test processes running at the same time from touching each
    // other's files.
    const std::string stem = "drop-" + std::to_string(::getpid()) + "-";
    for (const char* name : {"A", "B", "C"})
        writeGrooveFile(root + "/" + stem + name + ".mid", 4, 36);
    FileSelector list(editor(), 0, nullptr, CRect(0, 0, 200, 100), 2, FileSelectorStyle(), nullptr, nullptr, nullptr,
                      "");
    list.setMulti(true);
    list.setClearAllOnSelect(false);
    std::vector<FSEntry*> rows;
    for (const char* name : {"A", "B", "C"}) {
        // The label is just the letter while the file name carries the full stem. addEntry takes
        // over the entry and hands back a plain pointer, so the pointers in rows are good only as
        // long as the list keeps its entries.
        std::unique_ptr<FSEntry> entry = list.createEntry(name);
        entry->setFileName((stem + name + ".mid").c_str());
        rows.push_back(static_cast<FSEntry*>(list.addEntry(std::move(entry))));
    }
    list.attachView(editor()->getFrame(), CRect(0, 0, 200, 100));
    list.select(rows[0]);
    // Clicks with the Control key add to the selection, so all three rows are selected when the
    // drop comes.
    list.rowClicked(rows[1]->getLabel(), true, kLButton | kControl);
    list.rowClicked(rows[2]->getLabel(), true, kLButton | kControl);
    editor()->setBrowserLists(nullptr, &list);
    // The current groove is only the first of the three files. With the drag marked as coming from
    // the user files, the drop takes every selected row of the list and not just this groove.
    editor()->current.path = root + "/" + stem + "A.mid";
    editor()->loop = beatGroove(4.0);
    editor()->transferState().dragFromUserFiles = true;

    // Counted before the drop, because the check is on the difference: three blocks must add one
    // undo step, so that a single undo takes them all back.
    const size_t stepsBefore = song().undoHistory().undoCount();
    EXPECT_TRUE(editor()->dropGroove(onSongTrack(), kLButton));
    ASSERT_EQ(song().containerCount(), 3);
    EXPECT_EQ(blockNames(), std::vector<std::string>({stem + "A", stem + "B", stem + "C"}));
    const double start = song().containerAt(0)->getStartPosition();
    for (int i = 0; i < 3; ++i) {
        // Each file is 4 beats long, so the blocks start 0, 4 and 8 beats after the first.
        EXPECT_DOUBLE_EQ(song().containerAt(i)->getStartPosition(), start + 4.0 * i);
        EXPECT_TRUE(song().containerAt(i)->isSelected());
    }
    EXPECT_EQ(song().undoHistory().undoCount(), stepsBefore + 1);
    EXPECT_EQ(song().undoHistory().lastEntryName(), "Add Loops");

    // The editor holds only a pointer to the list, which is a local of this test, so it has to let
    // go of it before the list is destroyed.
    editor()->setBrowserLists(nullptr, nullptr);
    list.removeView();
    for (const char* name : {"A", "B", "C"})
        deleteFile(root + "/" + stem + name + ".mid");
}

// The drag track's blocks land at the time under the point, one step, and
// they alone are selected afterwards (a block selected before the drop is
// not); while the song track records nothing lands, the markers still go.
TEST_F(Drops, DraggedBlocksLandUnderThePointAsOneStepAndAloneAreSelected)
{
    MidiDrumContainer* earlier = addBlock(32.0, 4.0, "Earlier", true);
    // Fills the editor's drag track with Verse at 0 for 4 beats and Fill at 4 for 2 beats. It is
    // called once for both drops below: the drop refused during recording must leave these blocks
    // in place for the second one.
    auto fillDragTrack = [&] {
        MRV2SongMidiTrack* drag = editor()->dropTrack();
        ASSERT_NE(drag, nullptr);
        drag->clearAll();
        double at = 0.0;
        for (const auto& [name, beats] : {std::pair {"Verse", 4.0}, std::pair {"Fill", 2.0}}) {
            std::unique_ptr<MidiLoop> groove = beatGroove(beats);
            // A block is made from two loops, a copy to play and the original. release() gives up
            // the unique_ptr's hold on the original, so that it is not freed when groove goes out
            // of scope.
            auto* playing = new MidiLoop(4, 4);
            playing->copyFrom(*groove);
            auto* block = new MidiDrumContainer(drag->getListener(), playing, groove.release(), drag->getPieceVendor());
            block->setName(name);
            block->setOffset(at);
            block->RealEndTime = block->EndTime = beats;
            block->resizeEnd = beats;
            drag->insertBlock(block, 0);
            at += beats;
        }
    };
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(view, nullptr);
    view->createBlockViews(-1, false);

    fillDragTrack();
    song().setRecording(true);
    view->placeDropMarkers(CPoint(30, 10));
    // The call answers true although nothing lands, so the result alone does not tell whether
    // blocks were inserted; the names and the markers do.
    EXPECT_TRUE(editor()->insertDraggedBlocksAt(onSongTrack()));
    EXPECT_EQ(blockNames(), std::vector<std::string>({"Earlier"}));
    EXPECT_FALSE(view->dropMarkersShown());
    song().setRecording(false);

    // onSongTrack gives a frame point, but timeAtPixel wants the view's own x, so the point is
    // turned back before asking which time lies under it.
    CPoint local = onSongTrack();
    view->frameToLocal(local);
    const double expected = view->timeAtPixel(int32_t(local.x));
    // Verse and Fill together take 6 beats. They must end before Earlier begins at 32, or the
    // order and the starts checked below would not hold.
    ASSERT_LT(expected + 6.0, 32.0);
    const size_t stepsBefore = song().undoHistory().undoCount();
    view->placeDropMarkers(CPoint(30, 10));
    EXPECT_TRUE(editor()->insertDraggedBlocksAt(onSongTrack()));
    ASSERT_EQ(blockNames(), std::vector<std::string>({"Verse", "Fill", "Earlier"}));
    EXPECT_DOUBLE_EQ(song().containerAt(0)->getStartPosition(), expected);
    // The gap between the dragged blocks is kept: Fill stood 4 beats after Verse on the drag track
    // and does so again here.
    EXPECT_DOUBLE_EQ(song().containerAt(1)->getStartPosition(), expected + 4.0);
    EXPECT_TRUE(song().containerAt(0)->isSelected());
    EXPECT_TRUE(song().containerAt(1)->isSelected());
    EXPECT_FALSE(earlier->isSelected());
    EXPECT_EQ(view->firstSelectedBlockIndex(), 0);
    EXPECT_EQ(editor()->dropTrack()->containerCount(), 0);   // moved, not copied
    EXPECT_EQ(song().undoHistory().undoCount(), stepsBefore + 1);
    EXPECT_EQ(song().undoHistory().lastEntryName(), "Add Loops");
    EXPECT_FALSE(view->dropMarkersShown());
}

// Where inserted blocks are selected: a block whose loop starts after its
// first beat may read its start back a rounding step later than placed.
TEST_F(Drops, BlocksAreSelectedAtTheStartsTheyWerePlacedAt)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(view, nullptr);
    MidiDrumContainer* later = addBlock(8.0, 4.0, "Later");
    MidiDrumContainer* trimmed = addBlock(4.0, 4.0, "Trimmed");
    trimmed->StartTime = 0.3;
    trimmed->setStartPosition(0.9);
    // Makes sure the rounding case really occurs. If the start were read back as exactly 0.9, a
    // plain comparison for equality would pass this test as well.
    ASSERT_GT(trimmed->getStartPosition(), 0.9);
    // Selected beforehand, to show that selecting by start times replaces the old selection
    // instead of adding to it.
    MidiDrumContainer* other = addBlock(20.0, 4.0, "Other", true);
    view->createBlockViews(-1, false);

    view->selectBlocksStartingAt({0.9, 8.0});
    EXPECT_TRUE(trimmed->isSelected());
    EXPECT_TRUE(later->isSelected());
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(view->firstSelectedBlockIndex(), 0);
    // A start without a block is passed over; the first found one stands alone.
    view->selectBlocksStartingAt({6.0, 8.0, 20.0});
    EXPECT_FALSE(trimmed->isSelected());
    EXPECT_TRUE(later->isSelected());
    EXPECT_TRUE(other->isSelected());
}

TEST_F(Drops, AGrooveDroppedLeftOfTheSongAreaLandsAtItsLeftEdge)
{
    editor()->loop = beatGroove(4.0);
    editor()->current.name = "Left";
    const CRect songRect = editor()->frameRectOf(editor()->getSongArea().songView);
    CPoint at = onSongTrack();
    // Only x is moved, 40 pixels left of the song area, while y stays at the height of the song
    // track. The time is held at 0 instead of becoming negative.
    at.x = songRect.left - 40;
    EXPECT_TRUE(editor()->dropGroove(at, kLButton));
    ASSERT_EQ(song().containerCount(), 1);
    EXPECT_DOUBLE_EQ(song().containerAt(0)->getStartPosition(), 0.0);
}

// Runs the editor in a host named as the standalone program, where a new song tempo is reported to
// the host, so the recorded calls can be checked.
class DropsStandalone : public Drops
{
protected:
    DropsStandalone() : Drops(editortest::hostNamed("Marovia")) {}
    // The tempo values the editor sent to the standalone program.
    std::vector<float> tempoCalls() const
    {
        // Picks out the vendor-specific calls tagged "temp", whose opt field carries the tempo.
        // The host's record keeps growing, so tests compare with a count taken earlier.
        std::vector<float> values;
        for (const testhost::RecordedCall& call : host.recordedCalls())
            if (call.opcode == audioMasterVendorSpecific && call.value == vstFourCC("temp"))
                values.push_back(call.opt);
        return values;
    }
};

// What counts is how many blocks the song held before the drop: with one, the dropped file still
// sets the meter; with two, it no longer does. The tempo follows the same rule but also needs
// OrgTempoPreview switched on.
TEST_F(DropsStandalone, TheOnlyBlockGivesTheSongItsMeterAndWithOrgTempoPreviewItsTempo)
{
    writeGrooveFile(temp.file("Waltz.mid"), 6, 36, 3, 4, 90.0);
    addBlock(0.0, 4.0, "Verse");
    const size_t calls = tempoCalls().size();
    // The setting is stored with the instrument; the editor takes it up when loadEditorSettings is
    // called, so the two calls belong together.
    instrument()->setSetting("OrgTempoPreview", "0");
    editor()->loadEditorSettings();
    EXPECT_TRUE(editor()->dropItems(onSongTrack(), dropList({{temp.file("Waltz.mid"), DropItem::kPlainFile}})));
    EXPECT_EQ(song().numerator, 3);
    EXPECT_EQ(tempoCalls().size(), calls);

    // The meter goes back to 4/4 the way the menu sets it, so that the time
    // bar's grid (and with it where a drop snaps to) follows.
    song().clearAll();
    editor()->setSongTimeSignature(4, 4);
    addBlock(8.0, 4.0, "Verse");
    instrument()->setSetting("OrgTempoPreview", "1");
    editor()->loadEditorSettings();
    EXPECT_TRUE(editor()->dropItems(onSongTrack(), dropList({{temp.file("Waltz.mid"), DropItem::kPlainFile}})));
    EXPECT_EQ(song().numerator, 3);
    // The standalone program keeps the tempo: it is told.
    ASSERT_EQ(tempoCalls().size(), calls + 1);
    EXPECT_NEAR(tempoCalls().back(), 90.f, 1e-3);
    // With two blocks the song keeps its own.
    ASSERT_EQ(blockNames(), std::vector<std::string>({"Waltz", "Verse"}));
    // The song is put back to 4/4 so that a change would show: had the 3/4 file set the meter
    // again, the numerator would read 3 and not 4.
    editor()->setSongTimeSignature(4, 4);
    EXPECT_TRUE(editor()->dropItems(onSongTrack(400), dropList({{temp.file("Waltz.mid"), DropItem::kPlainFile}})));
    EXPECT_EQ(song().numerator, 4);
    EXPECT_EQ(tempoCalls().size(), calls + 1);
    instrument()->setSetting("OrgTempoPreview", "0");

    // The time bar follows every meter the song takes; one it refuses (13/8)
    // leaves the bar as it was.
    auto* view = dynamic_cast<MVSongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_TRUE(view && view->getTimeBar());
    for (const auto& [numerator, denominator] : {std::pair {3, 4}, std::pair {7, 8}}) {
        // The denominator comes first in this call and the numerator second, so the later call
        // with 8 and 13 asks for 13/8.
        editor()->setSongTimeSignature(denominator, numerator);
        EXPECT_EQ(view->getTimeBar()->getNumerator(), numerator);
        EXPECT_EQ(view->getTimeBar()->getDenominator(), denominator);
    }
    editor()->setSongTimeSignature(8, 13);
    // The last meter accepted in the loop was 7/8, so both the bar and the song still read 7 after
    // the refusal.
    EXPECT_EQ(view->getTimeBar()->getNumerator(), 7);
    EXPECT_EQ(song().numerator, 7);
}

class DropsInCakewalk : public Drops
{
protected:
    // The host's name is the only difference from the plain fixture; it is what makes the editor
    // lengthen dropped grooves to whole bars.
    DropsInCakewalk() : Drops(editortest::hostNamed("Cakewalk Sonar")) {}
};

TEST_F(DropsInCakewalk, AGrooveEndingInItsFourthBarIsFourBarsLong)
{
    // The last event at beat 13.5.
    MidiFile file;
    auto groove = beatGroove(14, 36);
    // Drops the last release so that the final hit is at the end of the list. That hit is moved to
    // 13.5 and given a new release at the same time, which leaves no event later than 13.5.
    groove->events.pop_back();
    groove->events.back().time = 13.5;
    MidiMessage off = groove->events.back();
    // 0x80 is the note-off status on the first MIDI channel; the copy keeps the note number of the
    // hit, so it ends that same note.
    off.status = 0x80;
    off.data2 = 0;
    groove->events.push_back(off);
    groove->length = 13.5;
    file[0]->setFromMidiLoop(*groove, file.division);
    ASSERT_EQ(file.Write(temp.file("Long.mid").c_str()), 1);
    EXPECT_TRUE(editor()->dropItems(onSongTrack(), dropList({{temp.file("Long.mid"), DropItem::kPlainFile}})));
    ASSERT_EQ(song().containerCount(), 1);
    // In 4/4 a length of 13.5 beats is 3.375 bars, which is rounded up to 4 bars, or 16 beats.
    EXPECT_DOUBLE_EQ(song().containerAt(0)->getLength(), 16.0);
}

}  // namespace
