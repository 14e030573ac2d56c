// The song track view's time line: zoom, visible area, snapping, track
// length, growth while playing, the wheel and the loop found among blocks.
#include "tests/Common/gui/song/SongViewFixture.h"

#include <cmath>

using namespace songviewtest;

namespace {

using Geometry = SongViewFrame;

TEST(SongTrackViewAlone, AFreshViewHasTenPixelsPerBeat)
{
    MRV2SongMidiTrackView view(CRect(0, 0, 655, 81), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(view.getPixelsPerBeat(), 10.0);
}

TEST_F(Geometry, AttachingATrackFitsItsVisibleAreaToTheView)
{
    ASSERT_EQ(view->getScrollView()->getWidth(), 650);
    track.visibleStart = 0;
    track.visibleEnd = 65;
    view->attachTrack(&track);
    EXPECT_DOUBLE_EQ(view->getPixelsPerBeat(), 10.0);
    // 13 beats on the same view: 50 pixels per beat, scrolled to beat 2.
    ASSERT_EQ(view->setVisibleArea(2, 15), 0);
    EXPECT_DOUBLE_EQ(view->getPixelsPerBeat(), 50.0);
    EXPECT_EQ(view->scrollOffset(), -100);
    // A range past the track's end is refused without change.
    EXPECT_LT(view->setVisibleArea(790, 900), 0);
    EXPECT_DOUBLE_EQ(view->getPixelsPerBeat(), 50.0);
}

TEST_F(Geometry, SnapTimeModesOnAQuarterBeatGrid)
{
    // 80 pixels per beat at 4/4 and 16 units per whole note: one unit per tick.
    ASSERT_EQ(view->setVisibleArea(0, 650.0 / 80.0), 0);
    ASSERT_DOUBLE_EQ(view->getTimeBar()->getGridStep() / view->getPixelsPerBeat(), 0.25);
    struct Case
    {
        double time;
        int mode;
        double snapped;
    };
    for (const Case& c : {Case{1.1, 0, 1.0}, Case{1.1, 1, 1.0}, Case{1.1, 2, 1.25}, Case{1.0, 2, 1.0},
                          Case{1.2, 0, 1.25}, Case{1.24, 1, 1.0}})
        EXPECT_DOUBLE_EQ(view->snapTime(c.time, c.mode), c.snapped) << c.time << " mode " << c.mode;
}

TEST_F(Geometry, TrackLengthIsClampedAndKeepsTheSong)
{
    view->setTrackLength(100);
    EXPECT_EQ(view->trackLength(), 200);
    view->setTrackLength(50000);
    EXPECT_EQ(view->trackLength(), 40000);
    addBlock(296, 4);
    view->setTrackLength(250);
    EXPECT_EQ(view->trackLength(), 340);
    // The container follows the length at the view's zoom.
    EXPECT_EQ(view->container()->getContainerSize().getWidth(),
              static_cast<int>(340 * view->getPixelsPerBeat() + 0.5));
}

TEST_F(Geometry, APlayHeadNearTheEndGrowsTheTrackWhileUnfollowed)
{
    editor.followsHost = false;
    const double length = view->trackLength();
    track.setPlaying(true);
    track.setPlayHeadPosition(length - 3);
    view->idle();
    EXPECT_EQ(view->trackLength(), length + 200);
    // Following the host, the same play head leaves the length alone.
    editor.followsHost = true;
    track.setPlayHeadPosition(view->trackLength() - 3);
    view->idle();
    EXPECT_EQ(view->trackLength(), length + 200);
    track.setPlaying(false);
}

TEST_F(Geometry, AHorizontalWheelOfTwoScrollsSixtyPixels)
{
    ASSERT_EQ(view->setVisibleArea(20, 85), 0);
    const int before = view->scrollOffset();
    view->onMouseWheel(CPoint(300, 50), kMouseWheelAxisX, 2.f, 0);
    EXPECT_EQ(view->scrollOffset() - before, 60);
    EXPECT_DOUBLE_EQ(view->visibleStart(), 14.0);
}

TEST_F(Geometry, TheLoopIsFoundAmongTheBlocksInView)
{
    struct Case
    {
        std::vector<std::pair<double, double>> blocks;   // start, length
        double visibleStart, visibleEnd;
        double loopStart, loopEnd;
    };
    const Case cases[] = {
        {{{0, 4}, {4, 4}}, 0, 65, 0, 8},
        {{{0, 4}, {4, 4}, {8, 4}}, 2, 10, 4, 8},
        // Nothing in view: the middle three quarters, snapped to the one-beat grid.
        {{}, 0, 64, 8, 56},
    };
    for (const Case& c : cases)
    {
        track.clearAll();
        view->createBlockViews(-1, false);
        for (const auto& [start, length] : c.blocks)
            addBlock(start, length);
        ASSERT_EQ(view->setVisibleArea(c.visibleStart, c.visibleEnd), 0);
        // Ten pixels per beat on a one-beat grid for the empty case.
        if (c.blocks.empty())
        {
            ASSERT_EQ(view->setVisibleArea(0, 65), 0);
            track.visibleEnd = 64;
        }
        track.setLoopArea(0, 0);
        view->MVSongMidiTrackView::setLoopOn(true);
        EXPECT_DOUBLE_EQ(track.getLoopStart(), c.loopStart) << c.blocks.size() << " blocks";
        EXPECT_DOUBLE_EQ(track.getLoopEnd(), c.loopEnd) << c.blocks.size() << " blocks";
        EXPECT_TRUE(track.isLoopActive());
    }
}

TEST_F(Geometry, TheLoopOfSelectedBlocksRunsFromTheFirstToTheLast)
{
    for (double start : {0.0, 4.0, 8.0, 12.0, 16.0})
        addBlock(start, 4);
    track.loopSelectedBlocks = true;
    track.setLoopArea(0, 0);
    for (int i : {2, 3, 4})
        rectAt(i)->setSelected(true);
    view->setLoopOn(true);
    EXPECT_DOUBLE_EQ(track.getLoopStart(), 8.0);
    EXPECT_DOUBLE_EQ(track.getLoopEnd(), 20.0);
    // The time bar shows it at the next periodic update.
    view->idle();
    EXPECT_DOUBLE_EQ(view->getTimeBar()->getLoopStart(), 8.0);
    EXPECT_DOUBLE_EQ(view->getTimeBar()->getLoopEnd(), 20.0);
}

TEST_F(Geometry, ReturnToStartGoesToThePlayStartThenTheLoopStart)
{
    track.setLoopArea(4, 12);
    track.setLoopActive(true);
    track.setPlayHeadPosition(6);
    view->onPlayStateChanged(true);
    track.setPlayHeadPosition(10);
    view->idle();
    view->returnToStart(false);
    EXPECT_DOUBLE_EQ(track.getPlayHeadPosition(), 6.0);
    view->returnToStart(false);
    EXPECT_DOUBLE_EQ(track.getPlayHeadPosition(), 4.0);
}

}  // namespace
