// Containers resizing their children by the autosize bits, and the dirty
// region the frame repaints at idle.
#include <gtest/gtest.h>

#include "tests/platform/vstgui/view/KitFixture.h"

namespace kittest {
namespace {

// Checks the rectangles children get when their container is resized, first case by case in a lone
// container, then through a panel nested in a frame, and last which areas the frame paints again.
// Layout is done by the time the size call returns, so rectangles can be compared right after it.
// Painting waits for idle, which the backend's clock triggers, so the repaint test advances the
// clock before it reads pixels that should have changed.
TEST(Autosize, ChildrenFollowTheirBitsWhenTheContainerResizes)
{
    struct Case
    {
        int32_t flags;
        CRect before;   // in a 400 x 300 container
        CRect after;    // once it is 800 x 500
    };
    // The container grows by 400 across and 200 down. An edge tied to the far side moves by that
    // much: right alone takes 100..150 to 500..550, while left with right stretches it to
    // 100..550. A kept centre scales instead: 125 of 400 becomes 250 of 800, so a child 50 px wide
    // lands on 225..275.
    const Case cases[] = {
        {kAutosizeNone, CRect(100, 20, 150, 40), CRect(100, 20, 150, 40)},
        {kAutosizeLeft | kAutosizeTop, CRect(100, 20, 150, 40), CRect(100, 20, 150, 40)},
        {kAutosizeKeepHorizontalCentre, CRect(100, 20, 150, 40), CRect(225, 20, 275, 40)},
        {kAutosizeLeft | kAutosizeRight, CRect(100, 20, 150, 40), CRect(100, 20, 550, 40)},
        {kAutosizeRight, CRect(100, 20, 150, 40), CRect(500, 20, 550, 40)},          // sticks to the right
        {kAutosizeKeepVerticalCentre, CRect(0, 100, 10, 150), CRect(0, 183, 10, 233)},   // centre 125 of 300 -> 208.3 of 500
        {kAutosizeTop | kAutosizeBottom, CRect(0, 100, 10, 150), CRect(0, 100, 10, 350)},
        {kAutosizeBottom, CRect(0, 100, 10, 150), CRect(0, 300, 10, 350)},
        {kAutosizeKeepHorizontalCentre | kAutosizeKeepVerticalCentre, CRect(100, 100, 150, 150),
         CRect(225, 183, 275, 233)},
        {kAutosizeAll, CRect(10, 10, 390, 290), CRect(10, 10, 790, 490)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto* container = new CViewContainer(CRect(0, 0, 400, 300));
        auto* child = new CView(c.before);
        child->setAutosizeFlags(c.flags);
        container->addView(child);
        container->setViewSize(CRect(0, 0, 800, 500));
        EXPECT_EQ(child->getViewSize(), c.after);
        // The mouse area has to follow the view, or presses would still be taken at the old place.
        EXPECT_EQ(child->getMouseableArea(), c.after);
        container->forget();
    }
}

TEST(Autosize, NestedContainersPassTheResizeOnAndAFrameResizeStartsIt)
{
    Headless::Backend backend;
    auto* frame = new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr);
    auto* panel = new CViewContainer(CRect(0, 0, 400, 300));
    panel->setAutosizeFlags(kAutosizeAll);
    auto* button = new CView(CRect(350, 250, 390, 290));
    button->setAutosizeFlags(kAutosizeRight | kAutosizeBottom);
    panel->addView(button);
    frame->addView(panel);
    ASSERT_TRUE(frame->setSize(600, 400));
    EXPECT_EQ(panel->getViewSize(), CRect(0, 0, 600, 400));
    // The frame grew by 200 and 100 and the panel passes the same growth on, so 350 becomes 550
    // and 250 becomes 350.
    EXPECT_EQ(button->getViewSize(), CRect(550, 350, 590, 390));
    EXPECT_EQ(Headless::Backend::of(frame)->surface().getWidth(), 600);
    frame->forget();
}

class Repaint : public KitTest
{
};

TEST_F(Repaint, DirtyViewsAreRepaintedAtIdleInTheirRectanglesOnly)
{
    auto* a = new CViewContainer(CRect(10, 10, 60, 60));
    a->setBackgroundColor(kRedCColor);
    auto* b = new CViewContainer(CRect(200, 100, 260, 140));
    b->setBackgroundColor(kBlueCColor);
    frame->addView(a);
    frame->addView(b);
    // Advancing by zero runs the idle without moving the time on. It gets the first paint done, so
    // that the list cleared next holds nothing but later repaints.
    backend.advance(0);
    window->clearPaintedRects();
    EXPECT_EQ(window->surface().getPixel(30, 30), kRedCColor);

    b->setBackgroundColor(kGreenCColor);   // marks it dirty; nothing paints yet
    EXPECT_EQ(window->surface().getPixel(230, 120), kBlueCColor);
    backend.advance(0);
    EXPECT_EQ(window->paintedRects(), std::vector<CRect> {CRect(200, 100, 260, 140)});
    EXPECT_EQ(window->surface().getPixel(230, 120), kGreenCColor);

    // Moving a view repaints where it was and where it is.
    window->clearPaintedRects();
    a->setViewSize(CRect(100, 10, 150, 60));
    backend.advance(0);
    // No other view lies at the old place, so erasing it leaves the pixel transparent.
    EXPECT_EQ(window->surface().getPixel(30, 30).alpha, 0);
    EXPECT_EQ(window->surface().getPixel(120, 30), kRedCColor);
    EXPECT_EQ(window->paintedRects().size(), 2u);
}

}  // namespace
}  // namespace kittest
