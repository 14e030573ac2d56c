// The song track view's menu commands, scripted as the menus report them, and
// the edits on the selected blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/Common/gui/song/SongViewFixture.h"

namespace {

using namespace songviewtest;
using Kit = songtest::TestKitListener;

// Each test puts blocks on the fixture's track, selects their views and sends a command through
// valueChanged() or a direct call, then reads the result back from the block's loop, the track's
// undo history or the calls the scripted editor recorded. Times and lengths are in beats.
class TrackViewCommands : public SongViewFrame
{
protected:
    // A 4-beat block with the hits given (beat, note).
    MidiDrumContainer* addHits(double at, std::initializer_list<std::pair<double, int>> hits)
    {
        // The start position is set before the block enters the track, and the views are created
        // last, because select() and rectAt() reach a block through its view. The returned pointer
        // lets a test look into the block after a command has changed it.
        MidiDrumContainer* block = songtest::blockOf(kit, gm.get(), songtest::grooveOf(4.0, hits));
        block->setStartPosition(at);
        track.insertBlock(block, 0);
        block->rebuildLoop();
        view->createBlockViews(-1, false);
        return block;
    }
    // Makes the entry with this id current and reports the menu to the view, as a choice by the
    // user would. If the menu is missing, the ASSERT leaves this helper only: the test that called
    // it runs on.
    void choose(MRV2SongMidiTrackView::MenuTag tag, int id)
    {
        CIdMenu* m = view->menu(tag);
        ASSERT_TRUE(m);
        m->setCurrentById(id);
        view->valueChanged(m);
    }
    // Adds to the selection and clears nothing, so a test that moves on to another block deselects
    // the old one itself.
    void select(std::initializer_list<int> indices)
    {
        for (int i : indices)
            rectAt(i)->setSelected(true);
    }
    // Keeps the order of the loop's events, so comparing the result with a vector checks the order
    // as well as the times.
    std::vector<double> noteOnTimes(const MidiLoop& loop, int note)
    {
        std::vector<double> out;
        for (const auto& e : songtest::noteOns(loop))
            if (e.note == note)
                out.push_back(e.time);
        return out;
    }
};

TEST_F(TrackViewCommands, QuantizeEntriesAndTheirGrids)
{
    // The ids do not run in the order of the grids: 6 is the finest straight grid, and 3 to 5 are
    // the triplets. A hit goes to the nearest multiple of its grid: for id 5, 1.2 / (1/6) = 7.2
    // rounds to 7, giving 7/6; for id 6, 1.2 / 0.125 = 9.6 rounds to 10, giving 1.25.
    const struct
    {
        int id;
        double grid;
        double hit;
        double expected;
    } cases[] = {
        {0, 1.0, 1.4, 1.0},           {1, 0.5, 1.3, 1.5},           {2, 0.25, 1.1, 1.0},
        {6, 0.125, 1.2, 1.25},        {3, 2.0 / 3, 1.2, 4.0 / 3},   {4, 1.0 / 3, 1.2, 4.0 / 3},
        {5, 1.0 / 6, 1.2, 7.0 / 6},
    };
    double at = 0.0;
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MRV2SongMidiTrackView::quantizeGrid(c.id), c.grid);
        MidiDrumContainer* b = addHits(at, {{0.0, 36}, {c.hit, 38}});
        // Selects the new block and deselects those of earlier rounds, which the next grid would
        // otherwise quantize again.
        for (MidiDrumRect* r : view->blockRects())
            r->setSelected(r->container == b);
        choose(MRV2SongMidiTrackView::kTagQuantize, c.id);
        const auto snares = noteOnTimes(*b->getGrooveLoop(), 38);
        ASSERT_EQ(snares.size(), 1u) << c.id;
        // Thirds and sixths have no exact binary form, so the time is compared with a tolerance.
        EXPECT_NEAR(snares[0], c.expected, 1e-9) << c.id;
        at += 8.0;
    }
    // An id with no entry gives grid 0.0, which callers have to tell apart from a real step before
    // dividing by it.
    EXPECT_EQ(MRV2SongMidiTrackView::quantizeGrid(7), 0.0);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Quantize MIDI");
}

TEST_F(TrackViewCommands, QuantizingOnlySelectedPiecesLeavesTheOthers)
{
    MidiDrumContainer* b = addHits(0.0, {{0.1, 36}, {1.1, 38}});
    select({0});
    editor.selectedPieces = {Kit::kSnare};
    // The snare at 1.1 goes to 1.0 (1.1 / 0.5 = 2.2, rounded to 2). The kick at 0.1 would land on
    // 0.0 if it took part, so its unchanged time shows that the piece selection was respected.
    view->quantizeSelection(0.5, true);
    EXPECT_EQ(noteOnTimes(*b->getGrooveLoop(), 38), (std::vector<double> {1.0}));
    EXPECT_EQ(noteOnTimes(*b->getGrooveLoop(), 36), (std::vector<double> {0.1}));
}

TEST_F(TrackViewCommands, TempoEntriesScaleTheContentAndKeepTheBlock)
{
    // The factor multiplies the times of the hits: above 1 the content spreads out and plays
    // slower. An unknown id gives 0.0, not 1.0, so it can't pass for an entry that leaves the
    // content as it is.
    EXPECT_EQ(MRV2SongMidiTrackView::tempoFactor(0), 2.0);
    EXPECT_EQ(MRV2SongMidiTrackView::tempoFactor(1), 0.5);
    EXPECT_EQ(MRV2SongMidiTrackView::tempoFactor(2), 1.5);
    EXPECT_DOUBLE_EQ(MRV2SongMidiTrackView::tempoFactor(3), 2.0 / 3);
    EXPECT_EQ(MRV2SongMidiTrackView::tempoFactor(4), 0.0);
    MidiDrumContainer* half = addHits(0.0, {{0.0, 36}, {1.0, 38}});
    MidiDrumContainer* sixEight = addHits(8.0, {{0.0, 36}, {1.0, 38}});
    select({0});
    choose(MRV2SongMidiTrackView::kTagTempo, 0);
    EXPECT_EQ(noteOnTimes(*half->getGrooveLoop(), 38), (std::vector<double> {2.0}));
    // The snare moved from beat 1 to beat 2, yet the block still covers its 4 beats: scaling the
    // content must not push into the blocks that follow.
    EXPECT_DOUBLE_EQ(half->getLength(), 4.0);
    // Without this the first block would still be selected and would be scaled a second time, by
    // 1.5.
    rectAt(0)->setSelected(false);
    select({1});
    choose(MRV2SongMidiTrackView::kTagTempo, 2);
    EXPECT_EQ(noteOnTimes(*sixEight->getGrooveLoop(), 38), (std::vector<double> {1.5}));
}

TEST_F(TrackViewCommands, TrackMenuGridAndFirstBarNumber)
{
    CIdMenu* m = view->menu(MRV2SongMidiTrackView::kTagTrackMenu);
    ASSERT_TRUE(m);
    choose(MRV2SongMidiTrackView::kTagTrackMenu, 1);
    EXPECT_EQ(track.gridResolution, 24);
    choose(MRV2SongMidiTrackView::kTagTrackMenu, 0);
    EXPECT_EQ(track.gridResolution, 32);
    // The kit toggles the multiple-check entry before it reports.
    for (const bool checkedNow : {true, false, true}) {
        // The check mark is set by hand because no popup is opened here. The view turns a checked
        // entry into first bar number 0 and an unchecked one into 1; going on, off and on again
        // covers both directions.
        m->setCurrentById(2);
        m->checkEntryById(2, checkedNow);
        view->valueChanged(m);
        EXPECT_EQ(track.startNumber, checkedNow ? 0 : 1);
    }
}

TEST_F(TrackViewCommands, MergingTwoBlocksTakesEveryBlockBetween)
{
    for (int i = 0; i < 7; ++i)
        addHits(i * 4.0, {{0.0, 36}, {2.0, 38}});
    // Blocks 2 and 5 cover beats 8 to 12 and 20 to 24. The merge also takes the unselected blocks
    // 3 and 4, so four blocks become one from 8 to 24 and 7 - 4 + 1 = 4 remain.
    select({2, 5});
    choose(MRV2SongMidiTrackView::kTagBlockMenu, 3);
    ASSERT_EQ(track.containerCount(), 4);
    MidiDrumContainer* merged = track.drumBlockAt(2);
    EXPECT_DOUBLE_EQ(merged->getStartPosition(), 8.0);
    EXPECT_DOUBLE_EQ(merged->getEndPosition(), 24.0);
    // One snare from each of the four merged blocks: none is lost or doubled at the joins.
    EXPECT_EQ(noteOnTimes(*merged->getPlayingLoop(), 38).size(), 4u);
    // The block after the merged range moves from index 6 to index 3 but keeps its place in the
    // song.
    EXPECT_DOUBLE_EQ(track.drumBlockAt(3)->getStartPosition(), 24.0);
    EXPECT_TRUE(rectAt(2)->isSelected());
}

TEST_F(TrackViewCommands, HitCountLeavesTheAccentOutUnlessAsked)
{
    MidiDrumContainer* b = addHits(0.0, {{3.0, 49}, {1.0, 38}, {2.0, 38}, {2.01, 38}});
    select({0});
    editor.selectedPieces = {Kit::kSnare, Kit::kCrash};
    // The snare at 1.0, the pair at 2.0 and 2.01 as one, and the crash at 3.0 make three.
    EXPECT_EQ(view->countHitsOfSelectedPieces(false), 3);   // two snares in one eighth count once
    view->setAccentsOnSelection(true, true);
    ASSERT_FALSE(b->accents.empty());
    EXPECT_TRUE(b->accentsOn);
    EXPECT_EQ(b->accents[0].note, 49);
    // The total is taken from the view and not written as a number; what matters is that leaving
    // the accent out lowers it by exactly one.
    const int with = view->countHitsOfSelectedPieces(true);
    EXPECT_EQ(view->countHitsOfSelectedPieces(false), with - 1);
    editor.selectedPieces = {Kit::kSnare};
    // The accent sits on the crash, so with only the snare selected the flag makes no difference.
    EXPECT_EQ(view->countHitsOfSelectedPieces(false), view->countHitsOfSelectedPieces(true));
    editor.selectedPieces = {};
    EXPECT_EQ(view->countHitsOfSelectedPieces(true), 0);
    // Removing the accents of the crash.
    editor.selectedPieces = {Kit::kCrash};
    // Returns true when it took accents away. Once the list is empty the block's accent switch
    // goes off too, and a second call finds nothing and returns false.
    EXPECT_TRUE(view->removeAccentsOfSelectedPieces());
    EXPECT_TRUE(b->accents.empty());
    EXPECT_FALSE(b->accentsOn);
    EXPECT_FALSE(view->removeAccentsOfSelectedPieces());
}

TEST_F(TrackViewCommands, PasteIntoSelectedBlocksKeepsALoopThatFollowedTheSelection)
{
    addHits(0.0, {{0.0, 36}});
    addHits(4.0, {{1.0, 38}});
    addHits(8.0, {{2.0, 42}});
    select({0});
    view->copySelectedBlocks();
    // The copied block is deselected, or it would be a target of the paste as well.
    rectAt(0)->setSelected(false);
    track.loopSelectedBlocks = true;
    // The loop covers exactly the two blocks about to be selected, 4 to 8 and 8 to 12. Replacing
    // their content must not make the loop lose this range, although it is set to follow the
    // selection.
    track.setLoopArea(4.0, 12.0);
    track.setLoopActive(true);
    select({1, 2});
    choose(MRV2SongMidiTrackView::kTagPaste, 7);
    EXPECT_DOUBLE_EQ(track.getLoopStart(), 4.0);
    EXPECT_DOUBLE_EQ(track.getLoopEnd(), 12.0);
    for (int i : {1, 2})
        EXPECT_EQ(noteOnTimes(*track.drumBlockAt(i)->getPlayingLoop(), 36), (std::vector<double> {0.0})) << i;
    // The whole vector is compared: the editor got one solo call, and it was false.
    EXPECT_EQ(editor.soloCalls, (std::vector<bool> {false}));
}

TEST_F(TrackViewCommands, NoteHighlightMarksTheSelectedPiecesNotes)
{
    addHits(0.0, {{0.0, 36}});
    editor.selectedPieces = {Kit::kHiHat};
    view->setNoteHighlight(true);
    const auto& table = view->noteHighlightTable();
    // One entry for each MIDI note number. Both hi-hat notes, 42 and 46, get image 7, while the
    // kick, which is not selected, keeps image 0.
    ASSERT_EQ(table.size(), 128u);
    EXPECT_EQ(table[42], view->noteImageList()[7]);
    EXPECT_EQ(table[46], view->noteImageList()[7]);
    EXPECT_EQ(table[36], view->noteImageList()[0]);
    EXPECT_TRUE(view->isNoteTableChanged());
    view->setNoteHighlight(false);
    EXPECT_TRUE(view->noteHighlightTable().empty());
}

TEST_F(TrackViewCommands, SelectAllStopsTheChangersAndMakesTheLastBlockCurrent)
{
    addHits(0.0, {{0.0, 36}});
    addHits(4.0, {{0.0, 36}});
    addHits(8.0, {{0.0, 36}});
    // Read after the blocks are added, so stops made while building them don't count towards the
    // command.
    const int stops = editor.changerStops;
    choose(MRV2SongMidiTrackView::kTagEmptyAreaMenu, 1);
    EXPECT_GT(editor.changerStops, stops);
    EXPECT_EQ(view->countSelectedBlocks(), 3);
    EXPECT_EQ(view->getCurrentBlockIndex(), 2);
}

TEST_F(TrackViewCommands, RemoveAndSongPartFromTheBlockMenu)
{
    addHits(0.0, {{0.0, 36}});
    addHits(4.0, {{0.0, 36}});
    select({1});
    // The menu id goes into the block's type unchanged. The block stays selected, so the remove
    // command below acts on the same one.
    choose(MRV2SongMidiTrackView::kTagSongPart, 4);
    EXPECT_EQ(track.drumBlockAt(1)->type, 4);
    EXPECT_EQ(track.drumBlockAt(0)->type, 1);
    choose(MRV2SongMidiTrackView::kTagBlockMenu, 4);
    EXPECT_EQ(track.containerCount(), 1);
    EXPECT_EQ(editor.blockEditingResets, 1);
}

// Every command that changes blocks stops the changer threads first (they
// would otherwise hand back results computed on the old blocks).
TEST_F(TrackViewCommands, EveryCommandThatChangesBlocksStopsTheChangersFirst)
{
    // The hit at 1.1 lies off the grid of the quantize entry (0.25), so that command has something
    // to change.
    addHits(0.0, {{0.0, 36}, {1.1, 38}});
    addHits(4.0, {{0.0, 36}, {1.1, 38}});
    addHits(8.0, {{0.0, 36}, {1.1, 38}});
    const struct
    {
        const char* what;
        MRV2SongMidiTrackView::MenuTag tag;
        int id;
    } commands[] = {
        {"quantize", MRV2SongMidiTrackView::kTagQuantize, 2},  {"paste", MRV2SongMidiTrackView::kTagPaste, 7},
        {"song part", MRV2SongMidiTrackView::kTagSongPart, 3}, {"tempo", MRV2SongMidiTrackView::kTagTempo, 2},
        {"remove notes", MRV2SongMidiTrackView::kTagRemoveNotes, 1},
        {"mute", MRV2SongMidiTrackView::kTagBlockMenu, 11},    {"merge", MRV2SongMidiTrackView::kTagBlockMenu, 3},
        {"remove", MRV2SongMidiTrackView::kTagBlockMenu, 4},
    };
    for (const auto& c : commands) {
        select({0});
        // The commands run on the same track one after the other, and merging reduces the number
        // of blocks, so the second is selected only while there is one. Remove comes last because
        // it takes away blocks the others need.
        if (view->blockRects().size() > 1)
            select({1});
        const int stops = editor.changerStops;
        choose(c.tag, c.id);
        EXPECT_GT(editor.changerStops, stops) << c.what;
    }
}

TEST_F(TrackViewCommands, BlockMenuHandOversNameTheirBlock)
{
    MidiDrumContainer* a = addHits(0.0, {{0.0, 36}});
    addHits(4.0, {{0.0, 36}});
    addHits(8.0, {{0.0, 36}});
    a->browserPathParts = StringList("Rock/Verse 1", '/');
    editor.browserPrefix = "browser:";
    // A press on the first block makes it the current and context block.
    view->selectBlock(0, false);
    MidiDrumRect* first = rectAt(0);
    CPoint inside(first->getViewSize().left + 5, first->getViewSize().top + 5);
    view->onRectMouseDown(CButtonState(kRButton), *first, inside);
    // The selection is widened after the press, so the commands below see three selected blocks
    // and the first one as the context block.
    select({0, 1, 2});
    choose(MRV2SongMidiTrackView::kTagBlockMenu, 10);   // "Add to User MIDI"
    ASSERT_EQ(editor.userMidiAdds.size(), 1u);           // one file for the three blocks
    EXPECT_TRUE(editor.userMidiAdds[0].several);
    // The path is the editor's browser prefix followed by the block's browser parts, joined with
    // slashes.
    EXPECT_EQ(editor.userMidiAdds[0].path, "browser:Rock/Verse 1");
    EXPECT_FALSE(view->isSeveralBlocksExport());         // the export mode ends with the call
    choose(MRV2SongMidiTrackView::kTagBlockMenu, 8);     // "Use with Songwright"
    ASSERT_EQ(editor.songwrightSources.size(), 1u);
    // Three blocks are selected, but this command hands over the context block alone.
    EXPECT_EQ(editor.songwrightSources[0], a);
    choose(MRV2SongMidiTrackView::kTagFind, 1);          // "Search with Knockseek"
    ASSERT_EQ(editor.searches.size(), 1u);
    EXPECT_EQ(editor.searches[0], std::make_pair(int32_t(1), a));
}

TEST_F(TrackViewCommands, TheRecordSwitchRecordsAtThePlayPosition)
{
    addHits(0.0, {{0.0, 36}});
    addHits(4.0, {{0.0, 36}});
    view->setPlayMarker(9.5);
    // A bare control with the record switch's tag is enough, since the view is told about it
    // directly. It is not added to a frame, so draw() has nothing to do.
    struct Switch : CControl
    {
        Switch() : CControl(CRect(), nullptr, MRV2SongMidiTrackView::kTagRecordSwitch) {}
        void draw(CDrawContext*) override {}
        CLASS_METHODS(Switch, CControl)
    } recordSwitch;
    recordSwitch.setValue(0.f);
    view->valueChanged(&recordSwitch);
    // The play position (the track reduces it to its bar), not the number of blocks.
    ASSERT_EQ(track.recordPositions.size(), 1u);
    // Compared with the view's own play head and not with 9.5, so the test doesn't depend on how
    // the view stores the marker.
    EXPECT_DOUBLE_EQ(track.recordPositions[0], view->currentPlayHead());
    EXPECT_NE(track.recordPositions[0], 2.0);
}

}  // namespace

#include "gui/song/InstrumentMidiEdits.h"

namespace {

// Builds a selection over nine pieces, so indices must lie in 0 to 8: a larger one would write
// past the end of the vector.
instrumentmidi::Selection selectionOf(std::initializer_list<int> pieces)
{
    instrumentmidi::Selection s;
    s.selected.assign(9, false);
    for (int p : pieces)
        s.selected[size_t(p)] = true;
    s.drumViews = 6;
    // The instrument's documented pad codes: 21 steps per articulation.
    s.decodeVelocity = [](int32_t code) {
        const int32_t step = code % 21;
        return step == 0 ? 0 : step == 20 ? 127 : int32_t((step - 0.5) * 6.35 + 0.5);
    };
    s.encodeFirstArticulation = [](int32_t velocity) {
        return velocity >= 127 ? 20 : int32_t(velocity / 6.35) + 1;
    };
    return s;
}

TEST_F(TrackViewCommands, CopyKeepsOnlyTheSelectedInstruments)
{
    MidiDrumContainer* b = addHits(0.0, {{0.0, 36}, {1.0, 38}, {1.5, 42}});
    b->addAccent(Accent(1.0, -1, 38, 100));
    b->setAccentsOn(true);
    b->rebuildLoop();
    select({0});
    // With nothing selected the copy still puts one block on the clipboard, but without any note
    // events. Each copy replaces the one before, so the size stays 1.
    instrumentmidi::copySelectedInstrumentsMidi(*view, track, selectionOf({}));
    ASSERT_EQ(track.clipboard.size(), 1u);
    EXPECT_TRUE(songtest::noteEvents(*track.clipboard[0]->getPlayingLoop()).empty());
    instrumentmidi::copySelectedInstrumentsMidi(*view, track, selectionOf({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(track.clipboard.size(), 1u);
    const MidiDrumContainer& held = *track.clipboard[0];
    EXPECT_EQ(songtest::noteOns(*held.getPlayingLoop()).size(), 3u);
    // The source block has an accent and its switch on; the copy takes over neither, even with all
    // pieces selected.
    EXPECT_TRUE(held.accents.empty());
    EXPECT_FALSE(held.accentsOn);
    instrumentmidi::copySelectedInstrumentsMidi(*view, track, selectionOf({Kit::kSnare}));
    EXPECT_EQ(noteOnTimes(*track.clipboard[0]->getPlayingLoop(), 38), (std::vector<double> {1.0}));
    EXPECT_TRUE(noteOnTimes(*track.clipboard[0]->getPlayingLoop(), 36).empty());
}

TEST_F(TrackViewCommands, PasteWritesEveryClipboardHitOntoEachSelectedInstrument)
{
    addHits(0.0, {{0.0, 36}, {1.0, 36}, {2.5, 38}});
    MidiDrumContainer* target = addHits(4.0, {{0.5, 38}, {3.0, 42}});
    select({0});
    view->copySelectedBlocks();
    rectAt(0)->setSelected(false);
    select({1});
    // The last argument, -1, means no filter: all three clipboard hits, kicks and snare alike,
    // become snare hits and tom hits. The target's own snare at 0.5 is replaced, while the hi-hat
    // at 3.0 stays because its piece is not selected.
    instrumentmidi::pasteSelectedInstrumentsMidi(*view, track, selectionOf({Kit::kSnare, Kit::kTom}), -1);
    EXPECT_EQ(noteOnTimes(*target->getGrooveLoop(), 38), (std::vector<double> {0.0, 1.0, 2.5}));
    EXPECT_EQ(noteOnTimes(*target->getGrooveLoop(), 45), (std::vector<double> {0.0, 1.0, 2.5}));
    EXPECT_EQ(noteOnTimes(*target->getGrooveLoop(), 42), (std::vector<double> {3.0}));
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Paste Loop(s)");
    // A catalogue filter keeps only that piece's hits (the GM layout's "Kick").
    const int kickPiece = gm.get()->indexOfPieceByName("Kick");
    // With the kick as filter the hits at 0.0 and 1.0 pass and the snare at 2.5 does not. The
    // three snares of the first paste are replaced, not added to.
    instrumentmidi::pasteSelectedInstrumentsMidi(*view, track, selectionOf({Kit::kSnare}), kickPiece);
    EXPECT_EQ(noteOnTimes(*target->getGrooveLoop(), 38), (std::vector<double> {0.0, 1.0}));
}

}  // namespace

namespace {

TEST_F(TrackViewCommands, RemoveMidiSwitchesPercussionOffAtOnceAndKeepsItsUndoName)
{
    std::vector<std::string> order;
    // The callbacks write into one shared list, so the checks cover the order of the steps as well
    // as which of them ran.
    instrumentmidi::RemoveSteps steps;
    steps.switchPercussionOff = [&](int32_t p) { order.push_back("off " + std::to_string(p)); };
    steps.clearDrums = [&](const std::vector<int32_t>& drums) {
        order.push_back("drums " + std::to_string(drums.size()));
        track.addUndoStep(0, false, "Amount");   // what the popup records
    };
    steps.reselect = [&](int32_t p) { order.push_back("select " + std::to_string(p)); };
    instrumentmidi::removeMidiOfSelectedPieces(track, {Kit::kShaker}, 6, steps);
    EXPECT_EQ(order, (std::vector<std::string> {"off 7", "select 7"}));
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Remove MIDI");
    order.clear();
    // Of the three pieces the shaker, 7, lies beyond the 6 drum views and counts as percussion. It
    // is switched off first although it stands in the middle of the list; the two drums follow in
    // one call.
    instrumentmidi::removeMidiOfSelectedPieces(track, {Kit::kKick, Kit::kShaker, Kit::kSnare}, 6, steps);
    EXPECT_EQ(order, (std::vector<std::string> {"off 7", "drums 2", "select 7"}));
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Remove MIDI");
    // One undo step for each call: the "Amount" step recorded by clearDrums ends up under the name
    // "Remove MIDI" and is not left as an extra one.
    EXPECT_EQ(track.undoHistory().undoCount(), 2u);
}

}  // namespace
