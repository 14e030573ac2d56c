// A small view tree drawn without a display, written as PNG, read back
// through libpng and probed: expected colours come from the skin generator's
// colour rule and the colours the test gives, never from a picture drawn by
// this code.
#include <gtest/gtest.h>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "tests/platform/vstgui/view/KitFixture.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/support/TestSupport.h"

namespace kittest {
namespace {

// One colour for each of the ten rows, all different, so a single probed pixel tells which row was
// drawn at that spot.
constexpr CColor kRowColours[] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255},
                                  {200, 200, 40, 255}, {200, 40, 200, 255}, {40, 200, 200, 255},
                                  {120, 120, 120, 255}, {250, 140, 0, 255}, {0, 90, 160, 255},
                                  {90, 0, 60, 255}};
// Ten rows of 20 px give 200 px of content. In a 100 px high list exactly half of it shows and the
// greatest scroll offset is 100; the expected offsets and scroller sizes below depend on that.
constexpr int kRowHeight = 20;
// Has to be wider than an 80 px label in Arial 12. With a shorter text neither the cut by the
// ellipsis nor the run into the right edge could be observed.
const char* const kLongName = "Vintage Brushes Room Ambience";

class Rendering : public KitTest
{
protected:
    Rendering() : KitTest(CRect(0, 0, 200, 160)) {}
};

// Builds the whole tree first, scrolls the list, then renders once and checks that one picture
// from the back to the front: background, button, list, scrollbar, labels. At the end the same
// spots are compared in the window's own surface, so the offscreen path and the idle path are held
// to the same result.
TEST_F(Rendering, ATreeOfBackgroundButtonLabelsAndAScrolledListDrawsWhereItShould)
{
    auto background = owned(new CBitmap(CResourceDescription("kit_test_background.png")));
    auto kickLooks = owned(new CBitmap(CResourceDescription("kit_test_kick.png")));
    ASSERT_EQ(background->getWidth(), 200);
    frame->setBackground(background.get());

    auto* kick = new CKickButton(CRect(10, 10, 40, 30), nullptr, 0, kickLooks.get());
    kick->setValue(1.f);   // pressed
    frame->addView(kick);

    // The two labels differ only in their place and in the ellipsis. The second sits 20 px lower,
    // at y 60 to 76, so the same rectangle shifted by 20 finds it again in the picture.
    const CRect labelRect(10, 40, 90, 56);
    CTextLabel* labels[2];
    for (int i = 0; i < 2; ++i) {
        CRect r = labelRect;
        r.offset(0, 20 * i);
        labels[i] = new CTextLabel(r, kLongName, nullptr, kNoFrame);
        labels[i]->setFont(getNamedFont("Arial", 12));
        labels[i]->setFontColor(kBlackCColor);
        // The ink measurement counts pixels that differ from white, so the label needs a plain
        // white ground. Left alignment makes text that is too long overflow on the right side
        // only.
        labels[i]->setBackColor(kWhiteCColor);
        labels[i]->setHoriAlign(kLeftText);
        frame->addView(labels[i]);
    }
    labels[0]->setEllipsis(true);

    // The view is 80 px wide and its scrollbar takes 10, which leaves 70 px for the content, the
    // width of a row. The bar therefore lies at x 170 to 180 in the frame, where the probes at x
    // 175 hit it. Without a drawn frame the first visible row starts exactly at y 10.
    auto* list = new CScrollView(CRect(100, 10, 180, 110), CRect(0, 0, 70, 10 * kRowHeight), nullptr,
                                 CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 10);
    for (int row = 0; row < 10; ++row) {
        auto* rowView = new CViewContainer(CRect(0, row * kRowHeight, 70, (row + 1) * kRowHeight));
        rowView->setBackgroundColor(kRowColours[row]);
        list->addView(rowView);
    }
    frame->addView(list);
    // 40 px are two whole rows, so row 2 starts at the list's top, y 10, and row 3 at y 30. Row 6
    // covers content y 120 to 140, which lands at y 90 to 110 and ends flush with the list.
    list->setScrollOffset(CPoint(0, 40));
    EXPECT_FLOAT_EQ(list->getVerticalScrollbar()->getValue(), 0.4f);   // 40 of 100 px

    testsupport::TempDir folder;
    ASSERT_TRUE(window->renderToPNG(folder.file("tree.png")));
    const auto picture = owned(new CBitmap(CResourceDescription("tree.png"), folder.path().c_str()));
    ASSERT_EQ(picture->getWidth(), 200);
    // Tolerance 0 asks for exact colours, so the points lie inside flat areas. The scroller's top
    // is at 10 + 0.4 * (100 - 50) = 30 and its end at 80: y 29 and 81 must show the track, while
    // 32 and 77 stay a little inside the scroller.
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {
                                       {190, 150, skinColour("kit_test_background.png", 0), 0, "background"},
                                       {25, 20, skinColour("kit_test_kick.png", 1), 0, "pressed kick frame"},
                                       {110, 10, kRowColours[2], 0, "row 2 at the list's top"},
                                       {110, 29, kRowColours[2], 0, "row 2 last line"},
                                       {110, 30, kRowColours[3], 0, "row 3 below it"},
                                       {110, 109, kRowColours[6], 0, "row 6 at the list's bottom"},
                                       // Half the content shows: a 50 px scroller 20 px down a 100 px track.
                                       {175, 29, MakeCColor(210, 210, 210), 0, "track above the scroller"},
                                       {175, 32, MakeCColor(120, 120, 120), 0, "scroller"},
                                       {175, 77, MakeCColor(120, 120, 120), 0, "scroller end"},
                                       {175, 81, MakeCColor(210, 210, 210), 0, "track below it"},
                                   },
                                   "render-tree"));
    // The ellipsis label's ink stops short of its right edge; the plain one runs into it.
    const CRect ink = probe::inkBounds(*picture, labelRect, kWhiteCColor, 8);
    // The lower bound proves that text was drawn at all; an empty label would otherwise pass the
    // check against the right edge.
    EXPECT_GT(ink.right, labelRect.left + 40);
    EXPECT_LT(ink.right, labelRect.right);
    CRect plain = labelRect;
    plain.offset(0, 20);
    EXPECT_EQ(probe::inkBounds(*picture, plain, kWhiteCColor, 8).right, plain.right);

    // The idle repaint of the window shows the same.
    backend.advance(0);
    EXPECT_EQ(window->surface().getPixel(25, 20), picture->getPixel(25, 20));
    EXPECT_EQ(window->surface().getPixel(110, 30), picture->getPixel(110, 30));
}

// Wheel, click, makeRectVisible and scroller drag act on one list in turn, and each step starts
// from the offset the step before it left. Moving or removing a step changes the numbers expected
// after it.
TEST_F(Rendering, PressesAndWheelInAScrolledListReachTheRowUnderThePointer)
{
    auto* list = new CScrollView(CRect(100, 10, 180, 110), CRect(0, 0, 70, 10 * kRowHeight), nullptr,
                                 CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 10);
    for (int row = 0; row < 10; ++row)
        list->addView(new RecordingView(CRect(0, row * kRowHeight, 70, (row + 1) * kRowHeight),
                                        "row" + std::to_string(row), log, kMouseEventHandled));
    frame->addView(list);
    window->wheel(CPoint(120, 50), -2.5f);   // 2.5 steps of 16 px down
    EXPECT_EQ(list->getScrollOffset(), CPoint(0, 40));
    // The frame point becomes a content point by taking off the list's origin and adding the
    // offset: x 120 - 100 = 20, y 15 - 10 + 40 = 45. Rows are 20 px high, so y 45 belongs to row
    // 2.
    window->click(CPoint(120, 15));
    EXPECT_EQ(entriesOf(log, "row2 down"), EventLog {"row2 down 20,45"});   // content coordinates
    // Scrolling goes only as far as needed. The rectangle ends at 200, so the 100 px window moves
    // down to offset 100; the next one starts at 20, above the window, so the offset drops to 20.
    list->makeRectVisible(CRect(0, 180, 70, 200));
    EXPECT_EQ(list->getScrollOffset(), CPoint(0, 100));
    list->makeRectVisible(CRect(0, 20, 70, 40));
    EXPECT_EQ(list->getScrollOffset(), CPoint(0, 20));
    // Dragging the scroller to the bottom scrolls to the end.
    window->mouseDown(CPoint(175, 20));
    window->mouseMove(CPoint(175, 200), kLButton);
    window->mouseUp(CPoint(175, 200));
    EXPECT_EQ(list->getScrollOffset(), CPoint(0, 100));
}

// Two separate rules are checked: which segments a value lights, and that a falling value reaches
// its target over several drawings instead of at once.
TEST_F(Rendering, AMeterLightsItsSegmentsFromTheBottomAndFallsStepByStep)
{
    auto on = owned(new CBitmap(CResourceDescription("kit_test_colour.png")));
    auto off = owned(new CBitmap(CResourceDescription("kit_test_tile.png")));
    // A meter without pictures only has to survive being added and removed; no idle pass runs in
    // between. The pointer is then reused for the meter that is really tested.
    auto* meter = new CVuMeter(CRect(0, 0, 8, 100), nullptr, nullptr, 10);
    frame->addView(meter);
    frame->removeView(meter);
    // Four segments on 8 px are 2 px each. A value of 0.5 lights two of them, y 4 to 8, so the
    // probe at y 6 is lit and the one at y 1 is not.
    meter = new CVuMeter(CRect(0, 0, 8, 8), on.get(), off.get(), 4);
    frame->addView(meter);
    meter->setValue(0.5f);
    backend.advance(0);
    EXPECT_EQ(window->surface().getPixel(4, 6), MakeCColor(0x33, 0x66, 0xCC));   // lit half
    EXPECT_NE(window->surface().getPixel(4, 1), MakeCColor(0x33, 0x66, 0xCC));
    meter->setDecreaseStepValue(0.25f);
    meter->setValue(0.f);
    backend.advance(0);
    // The value was set to 0 but the shown value goes from 0.5 to 0.25 only. The second idle
    // brings it to 0 without another setValue, so the meter has to keep asking for drawings while
    // it falls.
    EXPECT_FLOAT_EQ(meter->getShownValue(), 0.25f);   // falls one step per drawing
    backend.advance(10);
    EXPECT_FLOAT_EQ(meter->getShownValue(), 0.f);
}

}  // namespace
}  // namespace kittest

namespace kittest {
namespace {

// Paints both parts of the scrollbar in flat colours of its own, so the probes can tell that the
// drawer was used, and keeps the scroller's rectangle for a check of its geometry.
class Drawer : public IScrollbarDrawer
{
public:
    void drawScrollbarBackground(CDrawContext* context, const CRect& size, int32_t, CScrollbar*) override
    {
        context->setFillColor(MakeCColor(10, 200, 10));
        context->fillRect(size);
    }
    void drawScrollbarScroller(CDrawContext* context, const CRect& size, int32_t, CScrollbar*) override
    {
        scroller = size;
        context->setFillColor(MakeCColor(200, 10, 10));
        context->fillRect(size);
    }
    // Overwritten by each drawing, so it holds the rectangle of the latest one.
    CRect scroller;
};

// Display, three menus and a scrollbar with its own drawer share one rendering. The menu is opened
// only after the closed state has been checked.
TEST_F(Rendering, DisplayStylesMenusWhileOpenAndScrollbarDrawers)
{
    constexpr CColor kPaper = {230, 230, 230, 255};
    frame->setBackgroundColor(kPaper);
    // A value shown through its text function, with a red shadow 2 px down.
    auto* display = new CParamDisplay(CRect(0, 0, 100, 30), nullptr, kShadowText | kNoFrame);
    display->setValueToStringFunction([](float value, std::string& text, CParamDisplay*) {
        // The cast truncates. The values used here, 0.5 and 0.25, are exact in a float, so they
        // give 50 and 25 with no rounding error.
        text = std::to_string(static_cast<int>(value * 100)) + " %";
        return true;
    });
    display->setValue(0.5f);
    // With no ground of its own the text stands on the light grey paper, which counts as neither
    // dark nor red in the scan below.
    display->setTransparency(true);
    display->setFontColor(kBlackCColor);
    display->setShadowColor(kRedCColor);
    display->setShadowOffset(CPoint(0, 2));
    frame->addView(display);
    EXPECT_EQ(display->textOfValue(0.25f), "25 %");

    // Menus: one that draws nothing, one with its picture but no text, and
    // one that shows another picture while it is open.
    auto closedLook = owned(new CBitmap(CResourceDescription("kit_test_kick.png")));
    auto openLook = owned(new CBitmap(CResourceDescription("kit_test_background.png")));
    auto* invisible = new COptionMenu(CRect(0, 40, 30, 60), nullptr, 1, closedLook.get(), nullptr, kNoDrawStyle);
    auto* noText = new COptionMenu(CRect(40, 40, 70, 60), nullptr, 2, closedLook.get(), nullptr, kNoTextStyle);
    auto* menu = new COptionMenu(CRect(80, 40, 110, 60), nullptr, 3, closedLook.get(), openLook.get(), 0);
    for (COptionMenu* m : {invisible, noText, menu}) {
        m->addEntry("Crash");
        // With a current entry there is a title to draw, so its absence in the no-text menu means
        // something.
        m->setCurrent(0);
        m->setFontColor(kBlackCColor);
        frame->addView(m);
    }

    auto* list = new CScrollView(CRect(120, 0, 200, 100), CRect(0, 0, 70, 400), nullptr,
                                 CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 10);
    // The scrollbar is given this local's address, so the renderings that call it belong inside
    // this test.
    Drawer drawer;
    list->getVerticalScrollbar()->setDrawer(&drawer);
    frame->addView(list);

    auto picture = window->render();
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {
                                       {15, 50, kPaper, 0, "a no-draw menu leaves the paper"},
                                       {55, 50, skinColour("kit_test_kick.png", 0), 0, "a no-text menu's picture"},
                                       {82, 58, skinColour("kit_test_kick.png", 0), 0, "a closed menu's picture"},
                                       {195, 90, MakeCColor(10, 200, 10), 0, "the drawer's track"},
                                       {195, 5, MakeCColor(200, 10, 10), 0, "the drawer's scroller"},
                                   },
                                   "render-styles"));
    // The text "50 %" and its shadow: the red ink is the black ink 2 px lower.
    CRect dark;
    CRect red;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            // Sorts pixels into clearly black and clearly red ones. Blended edge pixels fall
            // between the limits and are skipped, hence the tolerance of one pixel for the left
            // and right edges.
            const CColor c = picture->getPixel(x, y);
            if (c.red < 60 && c.green < 60 && c.blue < 60)
                dark.unite(CRect(x, y, x + 1, y + 1));
            else if (c.red > 200 && c.green < 80 && c.blue < 80)
                red.unite(CRect(x, y, x + 1, y + 1));
        }
    ASSERT_FALSE(dark.isEmpty());
    EXPECT_EQ(red.bottom, dark.bottom + 2);
    EXPECT_NEAR(red.left, dark.left, 1);
    EXPECT_NEAR(red.right, dark.right, 1);
    EXPECT_EQ(probe::inkBounds(*picture, CRect(40, 40, 70, 60), skinColour("kit_test_kick.png", 0), 0).width() <= 8,
              true);   // only the frame's index digits, no title
    // The scroll view starts at x 120 in the frame, yet the bar is at x 70: the drawer gets
    // coordinates of the scroll view. The height is 100 * 100 / 400 = 25.
    EXPECT_EQ(drawer.scroller, CRect(70, 0, 80, 25));   // a quarter of the content shows (scroll view space)

    // While the menu is open it shows its open picture.
    CColor whileOpen;
    // The observer renders while the popup is up, the only moment the open picture can be seen. It
    // and the scripted cancel must be in place before the click, which opens the menu. The
    // observer is taken away afterwards because it refers to a local.
    backend.setPopupObserver([&](COptionMenu*) { whileOpen = window->render()->getPixel(82, 58); });
    backend.cancelPopup();
    window->click(CPoint(95, 50));
    backend.setPopupObserver(nullptr);
    EXPECT_EQ(whileOpen, skinColour("kit_test_background.png", 0));
    EXPECT_EQ(window->render()->getPixel(82, 58), skinColour("kit_test_kick.png", 0));
}

}  // namespace
}  // namespace kittest
