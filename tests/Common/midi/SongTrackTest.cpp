// Song tracks: the row and its insertion modes, the loop area, undo, note
// edits, the track loop for export and the chunk text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoopL.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongMidiTrack.h"
#include "foundation/TextStream.h"

namespace {

// A block of `bars` 4/4 bars at a position, with a kick on every beat.
MidiContainer* barsBlock(double position, int bars, int note = 36)
{
    // The caller gets a raw pointer and hands it to addContainer(). Two bars give eight kicks,
    // each a quarter beat long, and a length of 8 beats.
    auto loop = std::make_unique<MidiLoop>();
    for (int beat = 0; beat < bars * 4; ++beat) {
        loop->events.push_back(on(beat, note));
        loop->events.push_back(off(beat + 0.25, note));
    }
    loop->length = bars * 4.0;
    loop->lengthFinal = 1;
    auto* block = new MidiContainer(loop.release());
    block->setOffset(position);
    return block;
}

// Start and end of each block in row order, so one comparison checks the order, the positions and
// the number of blocks together.
std::vector<std::pair<double, double>> row(const SongMidiTrack& track)
{
    std::vector<std::pair<double, double>> spans;
    for (int i = 0; i < track.containerCount(); ++i)
        spans.emplace_back(track.containerAt(i)->getStartPosition(), track.containerAt(i)->getEndPosition());
    return spans;
}

// With both defaults the whole track is written; an index picks a single block. The tests compare
// these texts as a snapshot of the track's state, before and after undo for instance.
std::string chunkOf(SongMidiTrack& track, int index = -1, int mode = -1)
{
    TextStream out;
    track.writeChunk(out, index, mode);
    return out.text();
}

using Spans = std::vector<std::pair<double, double>>;

}  // namespace

TEST(SongTrack, InsertModesPushOverwriteAndMerge)
{
    ScriptedPlug plug;
    {
        // Each scope starts with an empty row, so the modes are tested independently. Mode 0
        // pushes, mode 1 overwrites and mode 2 merges.
        SongMidiTrack track(&plug);
        track.addContainer(barsBlock(4.0, 1), 0);
        track.addContainer(barsBlock(0.0, 2), 0);   // two bars at 0 push the block at 4 to 8
        EXPECT_EQ(row(track), (Spans{{0, 8}, {8, 12}}));
        EXPECT_DOUBLE_EQ(track.getTrackEnd(), 12.0);
        // 6 lies inside the block from 0 to 8, so the new bar moves to a later place. The spans
        // cannot tell which of the two one-bar blocks stands at 8 and which at 12, since they are
        // equally long.
        track.addContainer(barsBlock(6.0, 1), 0);   // lands behind the block it overlaps
        EXPECT_EQ(row(track), (Spans{{0, 8}, {8, 12}, {12, 16}}));
    }
    {
        SongMidiTrack track(&plug);
        track.addContainer(barsBlock(0.0, 1), 0);
        track.addContainer(barsBlock(4.0, 1), 0);
        track.addContainer(barsBlock(8.0, 1), 0);
        track.addContainer(barsBlock(2.0, 2), 1);   // covers 2..10: trims the first and last, removes the middle
        EXPECT_EQ(row(track), (Spans{{0, 2}, {2, 10}, {10, 12}}));
    }
    {
        SongMidiTrack track(&plug);
        track.addContainer(barsBlock(0.0, 1), 0);
        track.addContainer(barsBlock(4.0, 1), 0);
        track.addContainer(barsBlock(10.0, 1), 0);
        // The new bar covers 2 to 6 and touches the blocks at 0 and 4. Both leave the row, the new
        // block keeps its own span, and the block at 10 is not touched because it does not
        // overlap.
        track.addContainer(barsBlock(2.0, 1), 2);   // the overlapped run goes into the new block
        EXPECT_EQ(row(track), (Spans{{2, 6}, {10, 14}}));
        EXPECT_FALSE(track.addContainer(barsBlock(20.0, 1), 7));   // no such mode
        // A start before the song's beginning is raised to 0.
        track.addContainer(barsBlock(-2.0, 1), 0);
        EXPECT_DOUBLE_EQ(track.containerAt(0)->getStartPosition(), 0.0);
    }
}

TEST(SongTrack, QueriesOfTheRow)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    track.addContainer(barsBlock(0.0, 1), 0);
    track.addContainer(barsBlock(4.0, 1), 0);
    track.addContainer(barsBlock(12.0, 1), 0);
    // The row is 0 to 4, 4 to 8 and 12 to 16, with one gap from 8 to 12. A block owns its start
    // but not its end, so position 4 belongs to the second block alone.
    EXPECT_EQ(track.findContainerIndexAt(4.0), 1);   // the block that starts there, not the one ending
    EXPECT_EQ(track.findContainerIndexAt(10.0), -1);
    // From the end of the second block at 8 to the next start at 12 there are 4 beats. Without a
    // block the given position counts, 12 - 9 = 3. With the third block passed as the last
    // argument nothing else follows, and -1 is the answer instead of a length.
    EXPECT_DOUBLE_EQ(track.getFreeSpaceAfter(track.containerAt(1), 0.0, nullptr), 4.0);
    EXPECT_DOUBLE_EQ(track.getFreeSpaceAfter(nullptr, 9.0, nullptr), 3.0);
    EXPECT_DOUBLE_EQ(track.getFreeSpaceAfter(track.containerAt(1), 0.0, track.containerAt(2)), -1.0);
    // The nearest end wins, also across the gap: from 11 it is 3 beats back to 8 and 5 on to 16.
    // For starts, 9 is 3 beats from 12 and 5 from 4.
    EXPECT_DOUBLE_EQ(track.snapToBlockEnd(9.0), 8.0);
    EXPECT_DOUBLE_EQ(track.snapToBlockEnd(11.0), 8.0);
    EXPECT_DOUBLE_EQ(track.snapToBlockEnd(15.0), 16.0);
    EXPECT_DOUBLE_EQ(track.snapToBlockStart(9.0), 12.0);
    EXPECT_DOUBLE_EQ(track.firstBarOffset(false), 0.0);
    EXPECT_EQ(track.containerAt(7), nullptr);
    track.removeContainer(7);   // out of range: ignored
    EXPECT_EQ(track.containerCount(), 3);
}

TEST(SongTrack, LoopAreaIsActiveOnlyWhenItHasALength)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    const struct
    {
        double start, end;
        bool active;
    } cases[] = {{8, 8, false}, {4, 0, false}, {16, 8, false}, {8, 16, true}, {-4, 0, false}, {0, 4, true}};
    for (const auto& c : cases) {
        // Setting an area with a length switches the loop on by itself. setLoopActive(true)
        // afterwards must not switch on an area that is empty or reversed.
        track.setLoopArea(c.start, c.end);
        EXPECT_EQ(track.isLoopActive(), c.active) << c.start << " " << c.end;
        track.setLoopActive(true);
        EXPECT_EQ(track.isLoopActive(), c.active) << c.start << " " << c.end;
    }
    // The text sets the flag before the area, and the area left by the last case was active. The
    // loop must nevertheless be off once the empty area has been read.
    track.readState("LoopActive 1\nLoopArea 0 0\n");
    EXPECT_FALSE(track.isLoopActive());
}

TEST(SongTrackChunk, WriteReadWriteGivesTheSameText)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    MidiContainer* first = barsBlock(0.0, 2);
    // The quotes inside the name have to survive a format that itself puts names in quotes.
    first->Name = "Intro \"soft\"";
    first->Transpose = -2;
    track.addContainer(first, 0);
    MidiContainer* second = barsBlock(8.0, 1, 38);
    second->resizeStart(9.0);
    second->Velocity = 12;
    track.addContainer(second, 0);
    track.numerator = 6;
    track.denominator = 8;
    track.setLoopArea(8.0, 16.5);
    const std::string text = chunkOf(track);
    // rfind() with position 0 matches at the very start of the text or not at all. The half beat
    // in 16.5 must be written in full, while whole numbers appear without a decimal point.
    EXPECT_EQ(text.rfind("ClearTrackFirst\nTimeSig 6 8\nGridRes 16\nLoopArea 8 16.5\nLoopActive 1\nStartNumber 1\n", 0), 0u);

    SongMidiTrack copy(&plug);
    copy.readState(text);
    // Equal texts alone would also result if a field were left out of the writing, so name,
    // transpose, velocity and spans are compared one by one as well.
    EXPECT_EQ(chunkOf(copy), text);
    EXPECT_EQ(copy.containerAt(0)->Name, "Intro \"soft\"");
    EXPECT_EQ(copy.containerAt(0)->Transpose, -2);
    EXPECT_EQ(copy.containerAt(1)->Velocity, 12);
    EXPECT_EQ(row(copy), row(track));
    EXPECT_TRUE(copy.isLoopActive());
}

TEST(SongTrackChunk, MissingBlocksAreCreatedAndHugeNumbersRefused)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    track.addContainer(barsBlock(0.0, 1), 0);
    EXPECT_EQ(chunkOf(track, 3, -1), "MidiLoop 3 LoopEmpty\n");
    // The track has one block; index 3 makes the reader fill the row up to four.
    track.readState("MidiLoop 3 LoopEmpty\n");
    EXPECT_EQ(track.containerCount(), 4);
    // Neither a huge nor a negative index may create blocks. The first also has a body in braces,
    // which must be passed over without disturbing the line that follows.
    track.readState("MidiLoop 2000000000 {\nName \"x\"\n}\nMidiLoop -1 LoopEmpty\n");
    EXPECT_EQ(track.containerCount(), 4);
}

TEST(SongTrackUndo, AStepOfThreeEntriesUndoesAndRedoesAsOne)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    for (int i = 0; i < 3; ++i)
        track.addContainer(barsBlock(i * 4.0, 1), 0);
    const std::string before = chunkOf(track);
    for (int i = 0; i < 3; ++i) {
        // The entry is added before the change, so that it holds the state to return to. The first
        // entry opens a step and the flag i > 0 joins the other two to it.
        track.addUndoStep(SongTrack::undoKind(i, -1), i > 0, "Transpose");
        track.containerAt(i)->setTranspose(i + 1);
    }
    const std::string after = chunkOf(track);
    // The plug's counts are of entries, not steps: one undo() moves all three entries over to the
    // redo side, and one redo() brings them back.
    EXPECT_EQ(plug.undoCount, 3);
    track.undo();
    EXPECT_EQ(chunkOf(track), before);
    EXPECT_EQ(plug.undoCount, 0);
    EXPECT_EQ(plug.redoCount, 3);
    track.redo();
    EXPECT_EQ(chunkOf(track), after);
    EXPECT_EQ(plug.undoCount, 3);
    EXPECT_EQ(plug.redoCount, 0);
}

TEST(SongTrackUndo, TracksOfMoreThan127BlocksAreRestoredBlockForBlock)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    for (int i = 0; i < 140; ++i)
        track.addContainer(barsBlock(i * 4.0, 1), 0);
    // Block 130 is beyond what an undo kind can name, as the checks of undoKindIndex() below show:
    // 126 survives, 200 comes back as -1. Undo must still restore the right block and leave all
    // 140 in place.
    track.addUndoStep(SongTrack::undoKind(130, -1), false, "Velocity");
    track.containerAt(130)->Velocity = 40;
    track.addUndoStep(SongTrack::undoKind(2, -1), false, "Velocity");
    track.containerAt(2)->Velocity = 30;
    // The steps come off in reverse order, block 2 first and then block 130, each back to the
    // velocity of 0 it had before.
    track.undo();
    track.undo();
    EXPECT_EQ(track.containerAt(2)->Velocity, 0);
    EXPECT_EQ(track.containerAt(130)->Velocity, 0);
    EXPECT_EQ(track.containerCount(), 140);
    EXPECT_EQ(SongTrack::undoKindIndex(SongTrack::undoKind(200, 1)), -1);
    EXPECT_EQ(SongTrack::undoKindIndex(SongTrack::undoKind(126, 1)), 126);
    EXPECT_EQ(SongTrack::undoKindMode(SongTrack::undoKind(5, 1)), 1);

    // At most 100 steps are kept.
    for (int i = 0; i < 120; ++i)
        track.addUndoStep(SongTrack::undoKind(0, -1), false, "Step");
    EXPECT_EQ(plug.undoCount, 100);
}

TEST(SongTrack, NoteEditsOfTheCurrentBlock)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    track.addNote(38, 100, 1.0, 0.25, 9);   // no current block: nothing
    track.addContainer(barsBlock(4.0, 1), 0);
    track.selectContainer(0);
    MidiContainer* block = track.containerAt(0);
    block->FileName = "kick.mid";
    // The note's time is a song position. The block starts at 4, so 5.0 is stored as 1.0 in the
    // loop, with the note-off at 1.25.
    track.addNote(38, 100, 5.0, 0.25, 9);
    EXPECT_TRUE(block->FileName.empty());
    // This refers to the loop's own vector, so it shows later edits. Iterators into it may not
    // outlive an edit, which is why each check searches again.
    const auto& events = block->getLoop()->events;
    EXPECT_NE(std::find(events.begin(), events.end(), on(1.0, 38, 100, 9)), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), off(1.25, 38, 9)), events.end());
    // A note beyond the loop grows it by whole bars.
    track.addNote(38, 90, 8.5, 0.25, 9);
    // 8.5 is 4.5 beats into a block whose loop is 4 long. Growing by one whole bar gives a length
    // of 8 and an end at 12.
    EXPECT_DOUBLE_EQ(block->getLoop()->length, 8.0);
    EXPECT_DOUBLE_EQ(block->getEndPosition(), 12.0);
    track.eraseNote(38, 5.0, 0.25, 9);
    EXPECT_EQ(std::find(events.begin(), events.end(), on(1.0, 38, 100, 9)), events.end());
}

TEST(SongTrack, TheTrackLoopPlaysAsTheBlocksDo)
{
    ScriptedPlug plug;
    SongMidiTrack track(&plug);
    MidiContainer* a = barsBlock(0.0, 1);
    a->Transpose = 1;
    track.addContainer(a, 0);
    MidiContainer* muted = barsBlock(4.0, 1, 40);
    muted->mute = true;
    track.addContainer(muted, 0);
    MidiContainer* c = new MidiContainer(makeLoop({on(0.0, 42, 100, 9), off(0.5, 42, 9)}, 4.0, 1).release());
    c->setOffset(8.0);
    c->Velocity = 10;
    c->setSelected(true);
    track.addContainer(c, 0);

    std::unique_ptr<MidiLoopL> whole = track.buildTrackLoop(-1, false);
    MidiLoop flat(*whole);
    // Four kicks and one hi-hat, each with its note-off, make ten events. The muted block adds
    // none but keeps its time, so the hi-hat's note-off stays at 8 + 0.5.
    ASSERT_EQ(flat.events.size(), 10u);   // four kicks of the first block, the hi-hat; the muted block not
    // The block's transpose of 1 is applied to the events themselves, turning 36 into 37.
    EXPECT_EQ(flat.events[0], on(0.0, 37));
    EXPECT_EQ(flat.events.back(), off(8.5, 42));   // channel 1 throughout
    EXPECT_DOUBLE_EQ(whole->length, 12.0);

    std::unique_ptr<MidiLoopL> selected = track.buildTrackLoop(-1, true);
    // Copying into a MidiLoop gives events that can be reached by index. The selection counts from
    // its own first block, so the hi-hat moves from 8 to 0; its velocity is 100 plus the block's
    // 10.
    MidiLoop onlySelected(*selected);
    ASSERT_EQ(onlySelected.events.size(), 2u);
    EXPECT_EQ(onlySelected.events[0], on(0.0, 42, 110));
}
