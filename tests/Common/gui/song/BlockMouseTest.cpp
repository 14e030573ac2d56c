// The mouse on the song track's blocks: edge zones and resizes, neighbours
// covered by a resize, moves and copies, the hand-over to an external drag,
// shift-click ranges and the rubber band.
#include "tests/Common/gui/song/SongViewFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace songviewtest;

namespace {

// Sends presses, moves and releases to the song track view and checks what they leave behind:
// block positions, undo names, selection flags and the calls the editor recorded. Where a press
// lands decides what follows, since an edge starts a resize, the body of a block a move, and empty
// ground a rubber band. Points are given in beats and turned into pixels through the visible
// range, so that range also fixes the grid a drag snaps to.
class BlockMouse : public SongViewFrame
{
protected:
    BlockMouse()
    {
        // 20 pixels per beat: a one-beat grid.
        track.visibleStart = 0;
        // The row is 650 pixels wide: 650 / 32.5 = 20 pixels per beat. The range is set before the
        // track is attached, so the view starts out with it.
        track.visibleEnd = 32.5;
        view->attachTrack(&track);
    }
    void drag(const CPoint& from, const CPoint& to, CButtonState buttons = kLButton)
    {
        window->mouseDown(from, buttons);
        // A stop half way makes the drag pass through a point between press and target instead of
        // jumping. Modifiers travel in the buttons through all the steps.
        const CPoint half((from.x + to.x) / 2, (from.y + to.y) / 2);
        window->mouseMove(half, buttons);
        window->mouseMove(to, buttons);
        window->mouseUp(to, buttons);
    }
};

// Width 30 gives 30 / 5 = 6. Width 100 would give 20 and is held at 8, and width 4 gives 0 in
// whole numbers and is raised to 1.
TEST(BlockEdges, ZoneIsAFifthOfTheWidthWithinOneToEightPixels)
{
    struct Case
    {
        int width, zone;
    };
    for (const Case& c : {Case{30, 6}, Case{100, 8}, Case{4, 1}, Case{40, 8}, Case{1, 1}})
        EXPECT_EQ(MRV2SongMidiTrackView::edgeZone(c.width), c.zone) << c.width;
}

TEST_F(BlockMouse, AStartResizeKeepsTheShortestBlock)
{
    // 650 / 80 = 8.125 visible beats make 80 pixels per beat, finer than the range of the fixture.
    ASSERT_EQ(view->setVisibleArea(0, 650.0 / 80.0), 0);   // a quarter-beat grid
    MidiDrumContainer* block = addBlock(0, 4);
    // Beat 0.01 is less than a pixel from the left edge and so inside the edge zone, which makes
    // this a resize and not a move.
    window->mouseDown(rowPoint(0.01));
    window->mouseMove(rowPoint(3.8), kLButton);
    window->mouseMove(rowPoint(3.99), kLButton);   // would leave nothing: refused
    window->mouseUp(rowPoint(3.99));
    EXPECT_DOUBLE_EQ(block->getEndPosition(), 4.0);
    EXPECT_GE(block->getLength(), MRV2SongMidiTrackView::kShortestBlock);
    // The move to 3.8 snapped to 3.75 and left a quarter beat. That result stays when the next
    // move is refused.
    EXPECT_DOUBLE_EQ(block->getStartPosition(), 3.75);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Change loop start time");
    track.undo();
    EXPECT_DOUBLE_EQ(track.drumBlockAt(0)->getStartPosition(), 0.0);
}

TEST_F(BlockMouse, AResizeOverAWholeNeighbourRemovesIt)
{
    MidiDrumContainer* first = addBlock(0, 8);
    // The block is made 8 beats long and then cut back to 4, which leaves it material to be
    // stretched over again.
    first->setEndTime(4);
    first->rebuildLoop();
    addBlock(4, 2);
    addBlock(6, 4);
    // The blocks were changed directly on the track, so the view has to build its rectangles anew
    // before the mouse can find the edge.
    view->createBlockViews(-1, false);
    ASSERT_EQ(track.containerCount(), 3);
    // Beat 3.8 is 4 pixels before the end, within the 8-pixel zone of an 80-pixel block.
    drag(rowPoint(3.8), rowPoint(8));
    ASSERT_EQ(track.containerCount(), 2);
    EXPECT_DOUBLE_EQ(track.drumBlockAt(0)->getEndPosition(), 8.0);
    // The third block starts inside the resized one: it now starts at its end.
    EXPECT_DOUBLE_EQ(track.drumBlockAt(1)->getStartPosition(), 8.0);
    bool removed = false;
    // The removal is one of several entries the drag may leave, so the whole list is searched and
    // not just the last name.
    for (const UndoEntry& e : track.undoHistory().undoEntries())
        removed |= e.description == "Remove loop";
    EXPECT_TRUE(removed);
    EXPECT_EQ(view->blockRects().size(), 2u);
}

TEST_F(BlockMouse, AResizeOverANeighbourWaitsForTheRunningChanger)
{
    MidiDrumContainer* first = addBlock(0, 8);
    first->setEndTime(4);
    first->rebuildLoop();
    addBlock(4, 2);
    view->createBlockViews(-1, false);
    // A changer thread is editing blocks; it finishes a little later.
    std::atomic<bool> changerDone{false};
    std::atomic<bool> released{false};
    // Begun on the test's own thread, so the changer already counts as running when the first
    // mouse event arrives.
    trackEditor.changer.begin();
    std::thread changer([&] {
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set before end(), so that whoever waits for the changer to end is certain to see it as
        // true.
        changerDone = true;
        trackEditor.changer.end();
    });
    window->mouseDown(rowPoint(3.8));
    window->mouseMove(rowPoint(6), kLButton);
    window->mouseMove(rowPoint(8), kLButton);
    // The moves came through while the changer was still held back. Had one of them waited for it,
    // the test would hang here.
    EXPECT_FALSE(changerDone);
    // The changer ends 50 ms after the release begins, however slow the moves were.
    released = true;
    window->mouseUp(rowPoint(8));
    // The neighbour was removed only after the changer had finished.
    EXPECT_TRUE(changerDone);
    EXPECT_EQ(track.containerCount(), 1);
    // The thread uses local variables by reference and must be joined before they go out of scope.
    changer.join();
}

TEST_F(BlockMouse, LeavingTheTrackLeftHandsTheDragToTheEditor)
{
    addBlock(0, 4);
    const CPoint body = rowPoint(2);
    const int left = view->getViewSize().left;
    window->mouseDown(body);
    window->mouseMove(CPoint(left - 5, body.y), kLButton);
    EXPECT_TRUE(editor.externalDrags.empty());
    // Five pixels beyond the left edge still belong to the track's own drag, and the sixth hands
    // it over.
    window->mouseMove(CPoint(left - 6, body.y), kLButton);
    ASSERT_EQ(editor.externalDrags.size(), 1u);
    EXPECT_EQ(editor.externalDrags[0], CPoint(left - 6, body.y));
    window->mouseUp(CPoint(left - 6, body.y));
    EXPECT_EQ(track.containerCount(), 1);
    EXPECT_DOUBLE_EQ(track.drumBlockAt(0)->getStartPosition(), 0.0);
}

TEST_F(BlockMouse, BlocksReleasedOutsideTheTrackAreDroppedThroughTheEditorAndStayWhereTheyWere)
{
    editor.acceptExternalDrag = false;   // the point stays inside the window
    addBlock(0, 4);
    const CPoint below(frameX(6), kTop + 140 + 60);
    drag(rowPoint(2), below);
    ASSERT_EQ(editor.blockDrops.size(), 1u);
    EXPECT_EQ(editor.blockDrops[0], below);
    EXPECT_DOUBLE_EQ(track.drumBlockAt(0)->getStartPosition(), 0.0);
    EXPECT_FALSE(view->isDraggingOut());

    // Out and back onto the track: a move, no drop (pressed elsewhere: no double click).
    window->mouseDown(rowPoint(2.5));
    window->mouseMove(below, kLButton);
    window->mouseMove(rowPoint(10.5), kLButton);
    window->mouseUp(rowPoint(10.5));
    EXPECT_EQ(editor.blockDrops.size(), 1u);
    // The pointer went from beat 2.5 to 10.5, so the block moved by 8 beats from 0.
    EXPECT_DOUBLE_EQ(track.drumBlockAt(0)->getStartPosition(), 8.0);
}

TEST_F(BlockMouse, AControlDragCopiesTheBlock)
{
    addBlock(0, 4);
    drag(rowPoint(2), rowPoint(10), kLButton | kControl);
    ASSERT_EQ(track.containerCount(), 2);
    EXPECT_DOUBLE_EQ(track.drumBlockAt(0)->getStartPosition(), 0.0);
    EXPECT_DOUBLE_EQ(track.drumBlockAt(1)->getStartPosition(), 8.0);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Copy Loop(s)");
    // A plain drag moves it.
    drag(rowPoint(10), rowPoint(14));
    // The drag takes hold of the copy, which lies from 8 to 12, and shifts it by 4 beats.
    EXPECT_DOUBLE_EQ(track.drumBlockAt(1)->getStartPosition(), 12.0);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Move Loop(s)");
}

TEST_F(BlockMouse, ADropNearerTheOldStartLeavesTheBlock)
{
    MidiDrumContainer* block = addBlock(4.3, 4);
    const size_t steps = track.undoHistory().undoCount();
    // The start would become 4.4, which is 0.1 from the old start but 0.4 from the grid line at 4,
    // so the old start wins. No undo step may be left behind.
    drag(rowPoint(6), rowPoint(6.1));
    EXPECT_DOUBLE_EQ(block->getStartPosition(), 4.3);
    EXPECT_EQ(track.undoHistory().undoCount(), steps);
}

TEST_F(BlockMouse, ShiftClickSelectsTheRangeFromTheAnchor)
{
    for (double start : {0.0, 4.0, 8.0, 12.0})
        addBlock(start, 4);
    window->click(rowPoint(2));
    window->click(rowPoint(10), kLButton | kShift);
    std::vector<bool> selected;
    for (MidiDrumRect* r : view->blockRects())
        selected.push_back(r->isSelected());
    EXPECT_EQ(selected, (std::vector<bool>{true, true, true, false}));
    // The shift-click extends the selection but leaves the anchor at the block clicked first.
    EXPECT_EQ(view->getSelectionAnchor(), 0);
}

TEST_F(BlockMouse, ARubberBandTouchingAnEdgeSelectsTheBlock)
{
    addBlock(0, 4);
    addBlock(6, 4);
    addBlock(12, 4);
    // From beat 5 (empty) to the first block's right edge, pixel 80.
    const CPoint from = rowPoint(5);
    // The band spans pixels 80 to 100, so it meets the first block only at its edge, 4 beats of 20
    // pixels.
    const CPoint to(view->getViewSize().left + 80, from.y + 5);
    window->mouseDown(from);
    window->mouseMove(to, kLButton);
    EXPECT_TRUE(view->hasRubberBand());
    window->mouseUp(to);
    std::vector<bool> selected;
    for (MidiDrumRect* r : view->blockRects())
        selected.push_back(r->isSelected());
    EXPECT_EQ(selected, (std::vector<bool>{true, false, false}));
    // The whole gesture reports a single selection change to the editor.
    EXPECT_EQ(editor.selectionChanges, 1);
}

}  // namespace
