// Drag values and point editors, driven through the frame.
#include <gtest/gtest.h>

#include "gui/widgets/DragValues.h"
#include "gui/widgets/CPictView.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

TEST_F(WidgetFrame, AVerticalDragValueReportsOneAtTheTopAndZeroAtTheBottom)
{
    // A 20 x 10 handle on a vertical track from y 0 to 110 inside a box at (10, 10).
    auto* handle = new CPictView(CRect(0, 0, 20, 10));
    auto* shown = new CControl(CRect(0, 0, 20, 10), &listener, 9);
    auto* drag = new CDragValue(CRect(10, 10, 50, 130), CRect(0, 0, 0, 110), handle, shown);
    frame->addView(drag);
    drag->setValue(0.f);
    EXPECT_EQ(handle->getViewSize().top, 100);
    window->mouseDown(CPoint(20, 115));
    window->mouseMove(CPoint(20, -200), kLButton);   // far above the track
    window->mouseUp(CPoint(20, -200));
    EXPECT_FLOAT_EQ(drag->getValue(), 1.f);
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_FLOAT_EQ(listener.reports.back().value, 1.f);
    window->mouseDown(CPoint(20, 15));
    window->mouseMove(CPoint(20, 400), kLButton);
    window->mouseUp(CPoint(20, 400));
    EXPECT_FLOAT_EQ(drag->getValue(), 0.f);
    EXPECT_FLOAT_EQ(listener.reports.back().value, 0.f);

    auto* strip = new CVerticalDragStrip(CRect(100, 10, 110, 110), &listener, 4);
    frame->addView(strip);
    window->click(CPoint(105, 10));
    EXPECT_FLOAT_EQ(strip->getValue(), 1.f);
}

TEST_F(WidgetFrame, PointsMoveATenthWithShiftAndStopAtTheirRange)
{
    auto* xy = new CMultiXYSlider(CRect(10, 10, 210, 110), &listener, 3, nullptr);
    xy->addPoint(CRect(0, 0, 100, 50), 0.f, 1.f);
    frame->addView(xy);
    window->mouseDown(CPoint(10, 10));
    window->mouseMove(CPoint(60, 10), kLButton | kShift);   // 50 px with shift: 5
    EXPECT_EQ(xy->point(0).offsetX, 5);
    window->mouseMove(CPoint(400, 300), kLButton);
    window->mouseUp(CPoint(400, 300));
    EXPECT_EQ(xy->point(0).offsetX, 100);
    EXPECT_EQ(xy->point(0).offsetY, 50);
    // Control-click: back to the default (x 0, y measured from the top as 1 - 1).
    window->click(CPoint(110, 60), kLButton | kControl);
    EXPECT_EQ(xy->point(0).offsetX, 0);
    EXPECT_EQ(xy->point(0).offsetY, 0);
}

TEST_F(WidgetFrame, LinesGainPointsOnlyNearTheLineAndBelowTheMaximum)
{
    // Inner area (3, 3)-(197, 97) of a box at (0, 100): the line runs at y 150.
    auto* lines = new CLinesPoints(CRect(0, 100, 200, 200), &listener, 2, nullptr, 3);
    frame->addView(lines);
    ASSERT_EQ(lines->pointCount(), 1u);
    window->click(CPoint(100, 155));   // 5 px off the line
    EXPECT_EQ(lines->pointCount(), 1u);
    window->click(CPoint(100, 153));
    EXPECT_EQ(lines->pointCount(), 2u);
    window->click(CPoint(150, 152));
    EXPECT_EQ(lines->pointCount(), 3u);
    window->click(CPoint(170, 152));   // at the maximum
    EXPECT_EQ(lines->pointCount(), 3u);
}

}  // namespace
