// The track view's handling of the time bar, scripted with the mouse: play
// head, loop switch, loop edges, whole-loop drags, new ranges, double clicks
// and the time-bar menu.
#include "tests/Common/gui/song/SongViewFixture.h"

using namespace songviewtest;

namespace {

// Mouse tests on a scroll view of 650 pixels over 32.5 beats, so every beat is 20 pixels wide and
// whole beats are snap points.
class TimeBarHandling : public SongViewFrame
{
protected:
    TimeBarHandling()
    {
        // 20 pixels per beat: a one-beat grid.
        track.visibleStart = 0;
        track.visibleEnd = 32.5;
        // Attaching reads the visible range from the track, so both ends must be set before it.
        view->attachTrack(&track);
    }
    // A point on the time bar at a beat: in the loop strip or below it.
    CPoint strip(double beat) const { return CPoint(frameX(beat), kTop + 3); }
    CPoint ruler(double beat) const { return CPoint(frameX(beat), kTop + 18); }
    // Sets the range twice because the time bar keeps its own copy, which would otherwise follow
    // only at the next idle(). Presses right after this call then meet the same loop in both
    // places.
    void loop(double start, double end, bool on)
    {
        track.setLoopArea(start, end);
        track.setLoopActive(on);
        view->getTimeBar()->setLoopRange(start, end);
    }
};

TEST_F(TimeBarHandling, AClickInsideTheLoopWithoutMovingTogglesIt)
{
    loop(8, 16, true);
    window->click(strip(12));
    EXPECT_FALSE(track.isLoopActive());
    window->click(strip(12));
    EXPECT_TRUE(track.isLoopActive());
    EXPECT_DOUBLE_EQ(track.getLoopStart(), 8.0);
    EXPECT_DOUBLE_EQ(track.getLoopEnd(), 16.0);
    EXPECT_GE(editor.loopButtonUpdates, 2);
}

TEST_F(TimeBarHandling, DraggingTheLoopEndPastItsStartSwapsTheEnds)
{
    loop(8, 16, true);
    // Exactly on the end edge, so the drag moves that edge alone; a press further inside would
    // take the whole loop.
    window->mouseDown(strip(16));
    window->mouseMove(strip(12), kLButton);
    window->mouseMove(strip(5), kLButton);
    window->mouseUp(strip(5));
    // The start at 8 stayed fixed while the dragged edge went to 5, so the old start is now the
    // end.
    EXPECT_DOUBLE_EQ(track.getLoopStart(), 5.0);
    EXPECT_DOUBLE_EQ(track.getLoopEnd(), 8.0);
}

TEST_F(TimeBarHandling, DraggingTheWholeLoopLeftStopsAtZero)
{
    loop(8, 16, true);
    window->mouseDown(strip(10));
    window->mouseMove(strip(9), kLButton);
    window->mouseMove(strip(6), kLButton);
    // This is 15 beats left of the press, which would put the start at 8 - 15 = -7. The loop stops
    // at 0 and keeps its 8 beats instead of being cut off to 0..1.
    window->mouseMove(strip(-5), kLButton);
    window->mouseUp(strip(-5));
    EXPECT_DOUBLE_EQ(track.getLoopStart(), 0.0);
    EXPECT_DOUBLE_EQ(track.getLoopEnd(), 8.0);
}

TEST_F(TimeBarHandling, WithTheLoopOffADragDrawsANewRangeFromTheSnappedPress)
{
    loop(0, 0, false);
    window->mouseDown(strip(3.3));
    window->mouseMove(strip(7.8), kLButton);
    window->mouseUp(strip(7.8));
    // Both ends go to the nearest beat: the press at 3.3 down to 3, the release at 7.8 up to 8.
    EXPECT_DOUBLE_EQ(track.getLoopStart(), 3.0);
    EXPECT_DOUBLE_EQ(track.getLoopEnd(), 8.0);
}

TEST_F(TimeBarHandling, ADoubleClickStartsAndStopsPlayback)
{
    window->click(ruler(4));
    window->click(ruler(4));
    // Two clicks make one double click and so one call. The count runs on, so the 2 below means
    // one more call, this time from inside the loop strip.
    EXPECT_EQ(editor.startStops, 1);
    loop(8, 16, true);
    window->click(strip(12));
    window->click(strip(12));
    EXPECT_EQ(editor.startStops, 2);
}

TEST_F(TimeBarHandling, ARightClickOpensTheMenuWithTheGridChecked)
{
    // Two grids in turn show that the check mark moves from one entry to the other and does not
    // stay on both.
    for (int grid : {24, 32})
    {
        view->setGridResolution(grid);
        window->click(ruler(4), kRButton);
        CIdMenu* menu = view->menu(MRV2SongMidiTrackView::kTagTrackMenu);
        EXPECT_EQ(menu->getEntry(1)->isChecked(), grid == 24) << grid;   // "Show Triplets"
        EXPECT_EQ(menu->getEntry(0)->isChecked(), grid == 32) << grid;   // "Show Straight"
        EXPECT_STREQ(menu->getEntry(1)->getTitle(), "Show Triplets");
    }
    ASSERT_FALSE(backend.popups().empty());
    EXPECT_EQ(backend.popups().back().titles.front(), "Show Straight");
}

TEST_F(TimeBarHandling, ALeftClickMovesThePlayHeadAndTheReturnPosition)
{
    // The grid step is in pixels; dividing by the zoom gives beats. A step of one beat is what
    // takes the click at 6.2 to 6.
    ASSERT_DOUBLE_EQ(view->getTimeBar()->getGridStep() / view->getPixelsPerBeat(), 1.0);
    window->click(ruler(6.2));
    EXPECT_DOUBLE_EQ(track.getPlayHeadPosition(), 6.0);
    ASSERT_FALSE(editor.songPositions.empty());
    EXPECT_DOUBLE_EQ(editor.songPositions.back(), 6.0);
    EXPECT_DOUBLE_EQ(view->playStart(), 6.0);
    track.setPlaying(true);
    // Carries the play head away from 6 during playback, so that the return below has to use the
    // remembered position.
    track.setPlayHeadPosition(20);
    view->idle();
    track.setPlaying(false);
    view->returnToStart(false);
    EXPECT_DOUBLE_EQ(track.getPlayHeadPosition(), 6.0);
}

}  // namespace
