// Grooves dragged over and dropped on the song track: snapping, gaps, the
// part type from the browser path, the insert line, and the track growing
// while the drag scrolls.
#include "tests/Common/gui/song/SongViewFixture.h"

using namespace songviewtest;

namespace {

// Adds a one-beat grid, a loop factory and a beat-to-point conversion to the shared song view
// frame. Drops go through `box` in container points, drags through `view` in its own points, and
// the results are read from `track`.
class GrooveDrop : public SongViewFrame
{
protected:
    GrooveDrop()
    {
        // 20 pixels per beat: a one-beat grid.
        track.visibleStart = 0;
        // The scale follows from this range: 32.5 beats at 20 pixels each fill 650 pixels.
        track.visibleEnd = 32.5;
        view->attachTrack(&track);
    }
    // A groove of `beats` with a snare on every beat.
    static MidiLoop* groove(int beats)
    {
        // Returned as a raw pointer: the tests give it up to `dropLoopAt`, but keep it in a
        // `unique_ptr` when they pass it to `dragMidiLoop`.
        auto* loop = new MidiLoop(4, 4);
        for (int i = 0; i < beats; ++i)
            songtest::addNote(*loop, i, 38, 90);
        loop->length = beats;
        loop->lengthFinal = 1;
        return loop;
    }
    // A point of the container at a beat of the block row.
    CPoint at(double beat) const
    {
        // Adding 0.5 before the cast rounds to the nearest pixel: beat 2.3 gives 46 + 0.5, cut to
        // 46, even if the product comes out a hair below 46.
        return CPoint(view->getViewSize().left + view->scrollOffset() +
                          static_cast<int>(beat * view->getPixelsPerBeat() + 0.5),
                      50);
    }
    MidiDrumContainer* dropped(double start)
    {
        // A hundredth of a beat past `start` lies inside the block, clear of the edge shared with
        // a neighbour that ends there. The cast yields null for any other kind of container.
        auto* block = dynamic_cast<MidiDrumContainer*>(track.findContainerAt(start + 0.01));
        return block;
    }
};

TEST_F(GrooveDrop, AGrooveLandsOnTheGrid)
{
    // Beat 2.3 snaps back to 2, and with nothing behind it the groove keeps its 4 beats.
    ASSERT_TRUE(box->dropLoopAt(at(2.3), groove(4), "four.mid", "Four", StringList("Grooves/Verse", '/'), true, 1));
    ASSERT_EQ(track.containerCount(), 1);
    MidiDrumContainer* block = track.drumBlockAt(0);
    EXPECT_DOUBLE_EQ(block->getStartPosition(), 2.0);
    EXPECT_DOUBLE_EQ(block->getLength(), 4.0);
    EXPECT_EQ(block->Name, "Four");
    EXPECT_EQ(block->FileName, "four.mid");
    EXPECT_EQ(view->getCurrentBlockIndex(), 0);
    ASSERT_EQ(view->blockRects().size(), 1u);
    // The undo step names the drop.
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Insert MIDI Loop");
}

TEST_F(GrooveDrop, AGrooveLongerThanItsGapIsCutAndAFillKeepsItsEnd)
{
    addBlock(0, 4);
    addBlock(7, 4);
    // The gap from 4 to 7 holds 3 of the 8 beats. Part type 1 loses its tail, so StartTime stays 0
    // and beats 0 to 3 play.
    ASSERT_TRUE(box->dropLoopAt(at(4), groove(8), "a.mid", "Verse", StringList(), true, 1));
    MidiDrumContainer* verse = dropped(4);
    ASSERT_NE(verse, nullptr);
    EXPECT_DOUBLE_EQ(verse->getStartPosition(), 4.0);
    EXPECT_DOUBLE_EQ(verse->getEndPosition(), 7.0);
    EXPECT_DOUBLE_EQ(verse->StartTime, 0.0);

    track.clearAll();
    // Brings the rectangles in line with the emptied track before the same gap is set up again.
    view->createBlockViews(-1, false);
    addBlock(0, 4);
    addBlock(7, 4);
    // Part type 6 is cut at the front instead: 8 beats less the gap of 3 puts StartTime at 5, so
    // the fill still runs into the block at 7.
    ASSERT_TRUE(box->dropLoopAt(at(4), groove(8), "b.mid", "Fill", StringList(), true, 6));
    MidiDrumContainer* fill = dropped(4);
    ASSERT_NE(fill, nullptr);
    EXPECT_DOUBLE_EQ(fill->getStartPosition(), 4.0);
    EXPECT_DOUBLE_EQ(fill->getEndPosition(), 7.0);
    EXPECT_DOUBLE_EQ(fill->StartTime, 5.0);   // its last three beats
}

TEST_F(GrooveDrop, ADroppedGrooveIsTidiedFirst)
{
    // A doubled snare, a crash held to the end, and a pressure curve that
    // chokes the cymbals from beat 2 on.
    MidiLoop* loop = groove(4);
    // The fields run time, first data byte, status, second data byte, so the note number stands
    // before the 0x90 of the note-on.
    loop->events.push_back(MidiMessage{0.0, 38, 0x90, 90});
    loop->events.push_back(MidiMessage{1.5, 49, 0x90, 100});
    // Channel pressure (0xD0) has its value in the first data byte. 20 becomes 0 and 120 becomes
    // 127; the 127 at 2.5 repeats that state and adds nothing.
    for (auto [t, pressure] : {std::pair{1.0, 20}, {2.0, 120}, {2.5, 127}})
        loop->events.push_back(MidiMessage{t, static_cast<uint8_t>(pressure), 0xD0, 0});
    loop->sortEvents();
    ASSERT_TRUE(box->dropLoopAt(at(0), loop, "e.mid", "E", StringList(), true, 1));
    const MidiLoop& kept = *track.drumBlockAt(0)->getGrooveLoop();
    // Six note-ons went in, four snares, the double and the crash; the double at beat 0 is gone.
    EXPECT_EQ(songtest::noteOns(kept).size(), 5u);
    int crashOffs = 0;
    std::vector<int> pressure;
    for (const MidiMessage& e : kept.events)
    {
        // The crash was pushed without a note-off, so one found before the loop's end was put
        // there by the drop.
        crashOffs += e.isNoteOff() && e.data1 == 49 && e.time < kept.length;
        if ((e.status & 0xF0) == 0xD0)
            pressure.push_back(e.data1);
    }
    EXPECT_EQ(crashOffs, 1);
    // Switches, the last one releasing the choke.
    EXPECT_EQ(pressure, (std::vector<int>{0, 127, 0}));
}

TEST_F(GrooveDrop, TypeEightTakesThePartTypeFromTheBrowserPath)
{
    editor.browserPrefix = "Library/";
    ASSERT_TRUE(box->dropLoopAt(at(0), groove(4), "c.mid", "C", StringList("Rock/Chorus", '/'), true, 8));
    MidiDrumContainer* block = track.drumBlockAt(0);
    EXPECT_EQ(block->type, 4);
    EXPECT_EQ(block->browserPathParts, StringList("Library/Rock/Chorus", '/'));
    ASSERT_TRUE(box->dropLoopAt(at(8), groove(4), "d.mid", "D", StringList("Rock/Fills", '/'), true, 8));
    EXPECT_EQ(track.drumBlockAt(1)->type, 6);
}

TEST_F(GrooveDrop, TheInsertLineStandsAtTheSnappedPlaceOverABlock)
{
    addBlock(0, 8);
    std::unique_ptr<MidiLoop> loop(groove(4));
    // `at` gives container points while the view expects its own, hence the subtraction.
    view->dragMidiLoop(at(2.4) - view->getViewSize().getTopLeft(), loop.get(), false);
    ASSERT_TRUE(view->insertLine()->isVisible());
    // Beat 2.4 snaps to 2, which is 40 pixels, although the block from 0 to 8 covers that place.
    EXPECT_EQ(view->insertLine()->getViewSize().left, static_cast<int>(2 * view->getPixelsPerBeat()));
    EXPECT_TRUE(view->dropMarkersShown());
    view->hideDropMarkers();
    EXPECT_FALSE(view->dropMarkersShown());
}

TEST_F(GrooveDrop, ADragNearTheRightEdgeScrollsAndGrowsTheTrack)
{
    const double length = view->trackLength();
    // Shows the last 32.5 beats, so scrolling further right needs a longer track.
    ASSERT_EQ(view->setVisibleArea(length - 32.5, length), 0);
    std::unique_ptr<MidiLoop> loop(groove(4));
    const CPoint nearRight(static_cast<int>(view->getWidth()) - 10, 50);
    view->dragMidiLoop(nearRight, loop.get(), true);
    EXPECT_EQ(view->trackLength(), length + 200);
    EXPECT_GT(view->autoScrollDirectionNow(), 0.f);
    const double start = view->visibleStart();
    // `idle` does the scrolling and goes by the editor's clock: nothing moves at 40, one step is
    // taken at 51, and another 51 later.
    editor.clock = 40;   // not yet a step
    view->idle();
    EXPECT_DOUBLE_EQ(view->visibleStart(), start);
    editor.clock = 51;
    view->idle();
    const double stepped = view->visibleStart();
    // One step is about 1.8% of the visible range, here 0.585 beats.
    EXPECT_NEAR(stepped - start, 32.5 * 0.018, 0.06);
    editor.clock = 102;
    view->idle();
    EXPECT_GT(view->visibleStart(), stepped);
    view->hideDropMarkers();
    view->stopAutoScroll();
}

}  // namespace
