// The accent sign dragged along the current block: snapped to the grid,
// kept inside the block, hit only where its picture is not transparent.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/song/AccentSignHost.h"
#include "gui/song/MidiTrackAccentSign.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// A view scrolled to pixel 20 at 40 pixels per beat with a quarter-beat grid;
// the current block lies from beat 1 to beat 4 (pixels 60..180).
class ViewStandIn : public AccentSignHost
{
public:
    int scrollOriginX() override { return 20; }
    double pixelsPerBeat() override { return 40.0; }
    double snapToGrid(double beats) override { return std::round(beats * 4.0) / 4.0; }
    double snapDownToGrid(double beats) override { return std::floor(beats * 4.0) / 4.0; }
    CRect currentBlockRect() override { return CRect(60, 10, 180, 50); }
    double currentBlockEnd() override { return 4.0; }
    void setAccentSignGrab(double offset) override { grab = offset; }
    void accentSignReleased() override { ++releases; }

    double grab = -1.0;
    int releases = 0;
};

TEST_F(WidgetFrame, AccentSignSnapsToTheGridInsideTheBlock)
{
    ViewStandIn view;
    auto* sign = new MidiTrackAccentSign(CRect(60, 10, 76, 30), &view, image(MidiTrackAccentSign::kImageName));
    frame->addView(sign);
    window->mouseDown(CPoint(68, 20));
    EXPECT_EQ(view.grab, 8.0);
    // Pointer at beat (131 - 20) / 40 = 2.775: snapped to 2.75 = pixel 130.
    window->mouseMove(CPoint(131, 20), kLButton);
    EXPECT_EQ(sign->getViewSize(), CRect(130, 10, 146, 30));
    // Past the end: held at the last grid step before end - 0.125 (3.75 = pixel 170).
    window->mouseMove(CPoint(390, 20), kLButton);
    EXPECT_EQ(sign->getViewSize().left, 170);
    // Before the block: held at its left edge.
    window->mouseMove(CPoint(5, 20), kLButton);
    EXPECT_EQ(sign->getViewSize().left, 60);
    EXPECT_EQ(sign->getMouseableArea(), sign->getViewSize());
    window->mouseUp(CPoint(5, 20));
    EXPECT_EQ(view.releases, 1);
}

TEST_F(WidgetFrame, AccentSignIsHitOnlyOnItsPicture)
{
    ViewStandIn view;
    auto* sign = new MidiTrackAccentSign(CRect(60, 10, 76, 30), &view, image(MidiTrackAccentSign::kImageName));
    frame->addView(sign);
    EXPECT_TRUE(sign->hitTest(CPoint(68, 20)));
    EXPECT_FALSE(sign->hitTest(CPoint(60, 10)));   // the picture's transparent corner
    EXPECT_FALSE(sign->hitTest(CPoint(100, 20)));
}

}  // namespace
