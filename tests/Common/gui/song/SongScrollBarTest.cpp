// The song scroll bar: miniature bars, zoom, jumps beside the handle, end
// drags and the narrow mode of a long song.
#include "tests/Common/gui/song/SongViewFixture.h"

using namespace songviewtest;

namespace {

using ScrollBar = SongViewFrame;

TEST_F(ScrollBar, ABlockNarrowerThanThreePixelsGetsAThreePixelBar)
{
    addBlock(0, 1);
    addBlock(100, 16);
    ASSERT_EQ(bar->miniBars().size(), 2u);
    // Pixels per song beat in the miniature. The assertion after it proves that one beat scales to
    // under 3 pixels, so the width of 3 below can only come from the minimum.
    const double q = bar->scale();
    ASSERT_LT(q * 1, 3.0);
    EXPECT_EQ(bar->miniBars()[0]->getViewSize().getWidth(), 3);
    // The second bar lies at the block's scaled place (margin 5).
    EXPECT_EQ(bar->miniBars()[1]->getViewSize().left, static_cast<int>(100 * q + 5));
    // The right edge comes from the block's end, 100 + 16 = 116 beats, and not from the left edge
    // plus a rounded width.
    EXPECT_EQ(bar->miniBars()[1]->getViewSize().right, static_cast<int>(116 * q + 5) + 1);
}

TEST_F(ScrollBar, ZoomStepsKeepTheRangeInsideTheSong)
{
    struct Case
    {
        double start, end;   // visible before
        bool in;
        double centre, amount;
        double newStart, newEnd;
    };
    // A centre of -1 with amount 0 keeps the middle: 0..40 steps in by 40 / 2 / 5 = 4 on both
    // sides. With centre 2 the new length of 32 would start at -14, so the range is shifted to
    // 0..32. Zooming out of 10..50 adds the same 4 per side.
    for (const Case& c : {Case{0, 40, true, -1, 0, 4, 36},   // one step: a fifth of half the length
                          Case{0, 40, true, 2, 0, 0, 32},    // near 0: never before it
                          Case{4, 7, true, 5, 1, 4, 6},      // under 2 beats: 2 beats around the centre
                          Case{10, 50, false, -1, 0, 6, 54}})
    {
        ASSERT_EQ(view->setVisibleArea(c.start, c.end), 0);
        bar->zoom(c.in, c.centre, c.amount);
        EXPECT_NEAR(view->visibleStart(), c.newStart, 1e-9) << c.start << ".." << c.end;
        EXPECT_NEAR(view->visibleEnd(), c.newEnd, 1e-9) << c.start << ".." << c.end;
    }
}

TEST_F(ScrollBar, AClickLeftOfTheHandleCentresItThere)
{
    ASSERT_EQ(view->setVisibleArea(300, 365), 0);
    bar->rebuild();
    const CRect before = bar->getHandle()->getViewSize();
    // Guarantees that the click at 60 below lands left of the handle and not on it.
    ASSERT_GT(before.left, 100);
    const CPoint click(bar->getViewSize().left + 60, kTop + bar->getViewSize().top + 12);
    window->mouseDown(click);
    window->mouseUp(click);
    const CRect after = bar->getHandle()->getViewSize();
    EXPECT_EQ(after.getWidth(), before.getWidth());
    EXPECT_NEAR((after.left + after.right) / 2.0, 60, 1);
    EXPECT_LT(view->visibleStart(), 300);
    EXPECT_NEAR(view->visibleEnd() - view->visibleStart(), 65, 1);
}

TEST_F(ScrollBar, TheLeftEndStopsTwentyPixelsBeforeTheRight)
{
    ASSERT_EQ(view->setVisibleArea(0, 400), 0);
    bar->rebuild();
    const CRect handle = bar->getHandle()->getViewSize();
    const int y = kTop + bar->getViewSize().top + 12;
    window->mouseDown(CPoint(handle.left + 1, y));
    // The target lies 50 pixels beyond the right end, so without a stop the handle would turn
    // inside out.
    window->mouseMove(CPoint(handle.right + 50, y), kLButton);
    window->mouseUp(CPoint(handle.right + 50, y));
    const CRect after = bar->getHandle()->getViewSize();
    EXPECT_EQ(after.right, handle.right);
    EXPECT_EQ(after.getWidth(), SongScrollBar::kMinHandleWidth);
}

TEST_F(ScrollBar, NarrowModeMovesAnEighthOfTheRangePerStep)
{
    // At this length 64 beats scale to about one pixel, far below the smallest handle, which
    // forces the narrow mode.
    view->setTrackLength(40000);
    ASSERT_EQ(view->setVisibleArea(0, 64), 0);
    bar->rebuild();
    ASSERT_TRUE(bar->isNarrow());
    EXPECT_EQ(bar->getHandle()->getViewSize().getWidth(), SongScrollBar::kMinHandleWidth);
    const CRect handle = bar->getHandle()->getViewSize();
    const int y = kTop + bar->getViewSize().top + 12;
    const int x = (handle.left + handle.right) / 2;
    window->mouseDown(CPoint(x, y));
    window->mouseMove(CPoint(x + 3, y), kLButton);
    // An eighth of 64 beats is 8. The distance moved does not count: 3 pixels here and 6 in the
    // next move give one step each.
    EXPECT_DOUBLE_EQ(view->visibleStart(), 8.0);
    window->mouseMove(CPoint(x + 9, y), kLButton);
    EXPECT_DOUBLE_EQ(view->visibleStart(), 16.0);
    // Still right of the press, yet the range steps back: the direction is taken from the previous
    // mouse position, not from where the button went down.
    window->mouseMove(CPoint(x + 2, y), kLButton);
    EXPECT_DOUBLE_EQ(view->visibleStart(), 8.0);
    window->mouseUp(CPoint(x + 2, y));
}

}  // namespace
