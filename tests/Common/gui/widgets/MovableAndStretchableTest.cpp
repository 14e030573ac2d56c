// Movable containers and controls, the follow timer, the drag symbol,
// pictures with opacity, and the stretchable bars drawn on the skin.
#include <gtest/gtest.h>

#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/MovableViews.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/DragSymbol.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/widgets/StretchableRect.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// The pointer takes hold 10 px inside the container, so the left edge is the pointer's x minus 10:
// 200 gives 190 and 295 gives 285. The limit applies to the pointer and not to the container,
// which may stick out of its 300 px parent, here to 335.
TEST_F(WidgetFrame, ADraggedContainerStopsWhereThePointerLeftTheMargin)
{
    auto* parent = new CViewContainer(CRect(0, 0, 300, 200));
    frame->addView(parent);
    auto* movable = new CMovableViewContainer(CRect(10, 10, 60, 40), parent, nullptr, 1);
    parent->addView(movable);
    window->mouseDown(CPoint(20, 20));
    window->mouseMove(CPoint(200, 50), kLButton);   // horizontal only: y stays
    EXPECT_EQ(movable->getViewSize(), CRect(190, 10, 240, 40));
    window->mouseMove(CPoint(295, 20), kLButton);   // kept at 300 - 5
    window->mouseMove(CPoint(380, 20), kLButton);
    EXPECT_EQ(movable->getViewSize(), CRect(285, 10, 335, 40));
    window->mouseUp(CPoint(380, 20));
    EXPECT_FALSE(movable->isDragging());
    // The mouse area must move along with the view, or the next press would be looked for at the
    // old place.
    EXPECT_EQ(movable->getMouseableArea(), movable->getViewSize());
}

// The button's rectangle is relative to the container, so in the frame it covers 15 to 45 by 15 to
// 35, and the press at (20, 20) lands on it. The container must leave that press to its child and
// stay put for the rest of the gesture, even when the pointer moves outside it.
TEST_F(WidgetFrame, APressOnAChildButtonReachesItAndDoesNotDrag)
{
    auto* movable = new CMovableViewContainer(CRect(10, 10, 110, 60), frame, nullptr, 0);
    frame->addView(movable);
    auto* button = new CDelKickButton(CRect(5, 5, 35, 25), &listener, 4, 20, image("kit_test_kick.png"));
    movable->addView(button);
    window->mouseDown(CPoint(20, 20));
    EXPECT_FALSE(movable->isDragging());
    window->mouseMove(CPoint(90, 90), kLButton);
    window->mouseUp(CPoint(90, 90));
    EXPECT_EQ(movable->getViewSize(), CRect(10, 10, 110, 60));
    ASSERT_EQ(listener.reports.size(), 2u);
}

// In follow mode a mouse move only sets the target, and the timer moves the view. The target is
// the pointer minus the grip point: (255, 5) - (5, 5) = (250, 0).
TEST_F(WidgetFrame, FollowModeClosesInAtAHundredPixelsATick)
{
    auto* movable = new CMovableViewContainer(CRect(0, 0, 20, 20), frame, nullptr, 1);
    movable->setFollowMode(true);
    frame->addView(movable);
    window->mouseDown(CPoint(5, 5));
    window->mouseMove(CPoint(255, 5), kLButton);
    EXPECT_EQ(movable->getTarget(), CPoint(250, 0));
    std::vector<int> lefts;
    for (int tick = 0; tick < 4; ++tick) {
        backend.advance(50);
        lefts.push_back(movable->getViewSize().left);
    }
    // Two full steps of 100 leave 50, so the third tick covers just the rest, and the fourth finds
    // the view at its target and does not overshoot.
    EXPECT_EQ(lefts, std::vector<int>({100, 200, 250, 250}));
    window->mouseUp(CPoint(255, 5));
    // The release clears the target to the marker value, which ends the chase.
    EXPECT_EQ(movable->getTarget(), CPoint(CMovableViewContainer::kNoTarget, CMovableViewContainer::kNoTarget));
}

// The press is at (15, 15) in the parent, 5 px inside the control. Unlike the dragged container,
// the control as a whole is held inside its parent, on both axes.
TEST_F(WidgetFrame, AMovableControlStaysInsideItsParent)
{
    auto* parent = new CViewContainer(CRect(50, 50, 250, 150));
    frame->addView(parent);
    auto* control = new CMovableControl(CRect(10, 10, 30, 30), &listener, 1);
    parent->addView(control);
    window->mouseDown(CPoint(65, 65));
    EXPECT_TRUE(control->isDragging());
    window->mouseMove(CPoint(400, 65), kLButton);
    // The pointer asks for a left edge of 345, but the parent is 200 wide and the control 20, so
    // it stops at 180. The y of the pointer has not changed, so the top stays at 10.
    EXPECT_EQ(control->getViewSize(), CRect(180, 10, 200, 30));
    window->mouseMove(CPoint(0, 0), kLButton);
    // Here the pointer asks for -55 on both axes, and each is held at 0.
    EXPECT_EQ(control->getViewSize(), CRect(0, 0, 20, 20));
    window->mouseUp(CPoint(0, 0));
    EXPECT_FALSE(control->isDragging());
}

TEST_F(WidgetFrame, AFrontContainerComesUpWhenPressed)
{
    auto* first = new CMovableAutoFrontViewContainer(CRect(0, 0, 100, 100), frame, nullptr);
    auto* second = new CMovableAutoFrontViewContainer(CRect(50, 50, 150, 150), frame, nullptr);
    frame->addView(first);
    frame->addView(second);
    // This point lies only in the first container, which starts below the second because it was
    // added earlier.
    window->click(CPoint(10, 10));
    EXPECT_EQ(frame->getView(frame->getNbViews() - 1), first);
    EXPECT_EQ(CMovableAutoFrontViewContainer::front(), first);
    frame->removeView(first, true);
    // The front container is remembered in a static, so removing that view has to clear it;
    // otherwise the pointer would outlive the view.
    EXPECT_EQ(CMovableAutoFrontViewContainer::front(), nullptr);
}

TEST_F(WidgetFrame, ADragSymbolFollowsThePointerOnTop)
{
    auto* symbol = new DragSymbol(CRect(0, 0, 30, 40), frame, image("kit_test_kick.png"));
    frame->addView(symbol);
    // This view is added later and covers the symbol, so the symbol has to raise itself to the end
    // of the view list when it moves.
    frame->addView(new CView(CRect(0, 0, 400, 300)));
    symbol->setVisible(false);
    CPoint to(120, 80);
    symbol->onMouseMoved(to, kLButton);
    EXPECT_TRUE(symbol->isVisible());
    // The top left corner goes to the pointer and the size stays 30 x 40.
    EXPECT_EQ(symbol->getViewSize(), CRect(120, 80, 150, 120));
    EXPECT_EQ(frame->getView(frame->getNbViews() - 1), symbol);
    // An empty mouse area keeps the symbol from catching the events meant for the views beneath
    // it.
    EXPECT_TRUE(symbol->getMouseableArea().isEmpty());
}

TEST_F(WidgetFrame, APictureDrawsAtItsOpacityAndNotAtValueZero)
{
    CBitmap* picture = image("kit_test_background.png");
    auto* pict = new CPict(CRect(10, 10, 210, 170), picture);
    frame->addView(pict);
    pict->setAlphaValue(0.5f);
    EXPECT_FLOAT_EQ(pict->getAlphaValue(), 0.5f);
    const CColor full = skinColour("kit_test_background.png", 0);
    // Opacity 0.5 becomes 128 of 255, and adding 127 before the division rounds to the nearest
    // value. For example, 200 over 100 gives (25600 + 12700 + 127) / 255 = 150. The probe still
    // allows a difference of 1.
    auto mix = [&](uint8_t over, uint8_t under) { return uint8_t((over * 128 + under * (255 - 128) + 127) / 255); };
    const CColor half = MakeCColor(mix(full.red, widgettest::kPaper.red), mix(full.green, widgettest::kPaper.green),
                                   mix(full.blue, widgettest::kPaper.blue));
    EXPECT_TRUE(probe::probePixels(*window->render(), {{110, 90, half, 1, "alpha 128 over the paper"}}, "pict_half"));
    // The value hides the picture independently of the opacity, which is still at one half here.
    pict->setValue(0.f);
    EXPECT_TRUE(probe::probePixels(*window->render(), {{110, 90, widgettest::kPaper, 0, "hidden at 0"}}, "pict_zero"));
    window->click(CPoint(110, 90));
    EXPECT_TRUE(listener.reports.empty());
}

// The block is 10 px wide and the right end 12, so the end is aligned to the block's right edge
// and loses its first 2 px. Block pixel 0 shows source pixel 2, pixel 4 shows 6 in the middle
// piece, and pixel 9 shows 11 in the right one.
TEST_F(WidgetFrame, ABlockNarrowerThanItsRightEndShowsTheEndsRightPart)
{
    CBitmap* tile = image("kit_test_tile.png");
    CBitmap* cap = image("kit_test_cap.png");   // 12 px: pieces of 4, 4, 4
    auto* block = new StretchableRect(CRect(100, 100, 110, 116), tile, tile, cap);
    frame->addView(block);
    auto picture = window->render();
    const std::vector<probe::Expect> probes = {
        {100, 108, skinColour("kit_test_cap.png", 0), 0, "cap source x 2: left piece"},
        {101, 108, skinColour("kit_test_cap.png", 0), 0, "cap source x 3"},
        {104, 108, skinColour("kit_test_cap.png", 1), 0, "cap middle piece"},
        {109, 108, skinColour("kit_test_cap.png", 2), 0, "cap right piece at the block's edge"},
        {110, 108, widgettest::kPaper, 0, "nothing past the block"},
    };
    EXPECT_TRUE(probe::probePixels(*picture, probes, "stretch_narrow"));

    // Wide: left, middle pieces, right end.
    auto* wide = new StretchableRect(CRect(100, 200, 160, 216), cap, tile, cap);
    frame->addView(wide);
    // With 60 px there is room for both 12 px ends: the left one covers 100 to 112, the right one
    // 148 to 160, and the tile fills the space between them.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{101, 208, skinColour("kit_test_cap.png", 0), 0, "left end"},
                                    {130, 208, skinColour("kit_test_tile.png", 0), 0, "middle tile"},
                                    {159, 208, skinColour("kit_test_cap.png", 2), 0, "right end"}},
                                   "stretch_wide"));
}

TEST_F(WidgetFrame, AOneImageBarNarrowerThanItsMarginsSharesThem)
{
    CBitmap* nine = image("kit_test_ninepart.png");   // margins 10 8 10 8
    auto* bar = new StretchableRect(CRect(100, 100, 106, 130), nine);
    // The two side margins ask for 10 px in a bar of 6, so each side has to give way equally.
    // Without sharing, the left part would run into the right one.
    bar->setMargins(5, 8, 5, 8);
    frame->addView(bar);
    auto picture = window->render();
    // 6 px with margins 5/5: 3 px of the left part, 3 of the right.
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{100, 115, skinColour("kit_test_ninepart.png", 3), 0, "left part"},
                                    {102, 115, skinColour("kit_test_ninepart.png", 3), 0, "left part, third px"},
                                    {103, 115, skinColour("kit_test_ninepart.png", 5), 0, "right part"},
                                    {105, 115, skinColour("kit_test_ninepart.png", 5), 0, "right part, last px"}},
                                   "stretch_margins"));
}

// The overlay image is 20 px wide but only 14 px remain after the first, so it is cut at the
// block's right edge. The uncovered first pixel still shows the tile.
TEST_F(WidgetFrame, TheSelectionOverlayStartsOnePixelIn)
{
    CBitmap* tile = image("kit_test_tile.png");
    CBitmap* overlay = image("kit_test_marker.png");   // 20 x 8
    auto* block = new StretchableRect(CRect(100, 100, 115, 116), tile, tile, image("kit_test_cap.png"), overlay);
    frame->addView(block);
    block->setSelected(true);
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{101, 104, skinColour("kit_test_marker.png", 0), 0, "overlay from 1 px in"},
                                    {114, 104, skinColour("kit_test_marker.png", 0), 0, "to the right edge"},
                                    {100, 104, skinColour("kit_test_tile.png", 0), 0, "left pixel not covered"}},
                                   "stretch_overlay"));
}

TEST_F(WidgetFrame, ATextBarSizesItselfToItsTextInsideItsParent)
{
    auto* parent = new CViewContainer(CRect(0, 0, 200, 100));
    frame->addView(parent);
    auto* bar = new StretchableRectWithText(CRect(0, 10, 10, 26), image("kit_test_tile.png"));
    parent->addView(bar);
    // The anchor leaves only 5 px before the parent's right edge, so a bar wider than that must be
    // shifted left until it ends at 200.
    bar->setAnchor(195, true);
    bar->setText("Verse");
    const int width = bar->getViewSize().width();
    // The bar was built 10 px wide, so this shows that setting the text resized it.
    EXPECT_GT(width, 12);
    EXPECT_EQ(bar->getViewSize().right, 200);
    // An anchor left of the parent is corrected the other way, to 0.
    bar->setAnchor(-40, false);
    bar->setText("Chorus");
    EXPECT_EQ(bar->getViewSize().left, 0);
}

TEST_F(WidgetFrame, ARangeSliderKeepsItsHandlesApart)
{
    CBitmap* handle = image("kit_test_tile.png");   // 10 px
    auto* slider = new DoubleSlider(CRect(0, 0, 110, 10), &listener, 2, 100, handle, handle, nullptr, nullptr);
    slider->setValue(0.2f);
    slider->setHighValue(0.6f);
    frame->addView(slider);
    window->mouseDown(CPoint(22, 5));   // on the low handle
    EXPECT_EQ(slider->getGrabbed(), 0);
    window->mouseMove(CPoint(200, 5), kLButton);
    // The pointer runs far past the high handle, but the low one stops where the two touch: 5 + 5
    // = 10 px of 100, or 0.1 below 0.6.
    EXPECT_FLOAT_EQ(slider->getValue(), 0.6f - 0.1f);   // high minus half of each handle
    window->mouseUp(CPoint(200, 5));
    EXPECT_FALSE(listener.reports.empty());
    slider->setWheelInc(0.1f);
    // The wheel moves both handles by the same step: high from 0.6 to 0.7, low from 0.5 to 0.6.
    slider->onWheel(CPoint(), 1.f, 0);
    EXPECT_FLOAT_EQ(slider->getHighValue(), 0.7f);
    for (int i = 0; i < 5; ++i)
        slider->onWheel(CPoint(), 1.f, 0);
    // Three of the five steps bring the high handle to 1. After that the low one must stop as
    // well, or the range would shrink.
    EXPECT_FLOAT_EQ(slider->getHighValue(), 1.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.9f);   // both moved together until the high one met the end
}

}  // namespace
