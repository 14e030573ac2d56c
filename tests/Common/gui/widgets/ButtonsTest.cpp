// The button family on the colour-coded skin: which look each state shows
// (probed at the button's centre), when each button reports, and the hit pad.
#include <gtest/gtest.h>

#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CDelHoverKickButton.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/TextButtons.h"
#include "gui/widgets/ControlWithDisable.h"
#include "gui/widgets/OnOffButtons.h"
#include "gui/widgets/CHitPad.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// Puts each button into the fixture's headless window, drives it with mouse events or direct
// handler calls, and checks two outputs: the pixel drawn at the button's centre and the reports
// collected by the shared listener. The expected pixel comes from skinColour with the same picture
// and a frame number, so a wrong frame shows up as a wrong colour. Reports pile up across
// gestures, so a test that counts them afresh clears the list first. Views made with new are
// handed to the frame, which holds them from then on.
TEST_F(WidgetFrame, HoverKickButtonsShowHoverOverPressed)
{
    // Both buttons get 30 as the height of one look, a third of the strip's 90 pixels, so looks 0,
    // 1 and 2 begin at rows 0, 30 and 60.
    CBitmap* strip = image("kit_test_hover3.png");   // 30 x 90: normal, hover, pressed
    auto* hover = new CHoverKickButton(CRect(10, 10, 40, 40), &listener, 1, 30, strip);
    auto* delayed = new CDelHoverKickButton(CRect(100, 10, 130, 40), &listener, 2, 30, strip);
    frame->addView(hover);
    frame->addView(delayed);
    // Renders the window anew on each call, so every expectation sees the state left by the event
    // just before it.
    auto look = [&](int x) { return window->render()->getPixel(x, 25); };
    EXPECT_EQ(look(25), skinColour("kit_test_hover3.png", 0));
    window->mouseMove(CPoint(25, 25));
    EXPECT_EQ(look(25), skinColour("kit_test_hover3.png", 1));
    window->mouseDown(CPoint(25, 25));
    EXPECT_EQ(hover->getValue(), 1.f);
    EXPECT_EQ(look(25), skinColour("kit_test_hover3.png", 1));   // pressed while hovered: hover
    CPoint away(0, 0);
    // The exit handler is called directly while the button is still held, so the hover ends but
    // the press does not.
    hover->onMouseExited(away, 0);
    EXPECT_EQ(look(25), skinColour("kit_test_hover3.png", 2));   // pressed, not hovered
    // Ends the first button's press before the second button is used.
    window->mouseUp(CPoint(25, 25));

    // The delayed one reports at once and on any release.
    listener.reports.clear();
    window->mouseMove(CPoint(115, 25));
    window->mouseDown(CPoint(115, 25));
    window->mouseMove(CPoint(300, 200));
    window->mouseUp(CPoint(300, 200));
    // The press gives 1 and the release far outside gives 0; the move between them adds no report.
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_EQ(listener.reports[0].value, 1.f);
    EXPECT_EQ(listener.reports[1].value, 0.f);
}

TEST_F(WidgetFrame, ADelayedKickButtonReleasedOutsideReportsOneThenZero)
{
    auto* button = new CDelKickButton(CRect(10, 10, 40, 30), &listener, 7, 20, image("kit_test_kick.png"));
    frame->addView(button);
    window->mouseDown(CPoint(20, 20));
    // The move carries kLButton to show that the button is still held on the way out.
    window->mouseMove(CPoint(200, 200), kLButton);
    window->mouseUp(CPoint(200, 200));
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_EQ(listener.reports[0].value, 1.f);
    EXPECT_EQ(listener.reports[1].value, 0.f);
    // A release outside must still close the edit that the press opened.
    EXPECT_FALSE(button->isEditing());
    // A right press is not taken.
    listener.reports.clear();
    window->mouseDown(CPoint(20, 20), kRButton);
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(WidgetFrame, HoverOnOffButtonsShowOnOnlyAboveTheirThreshold)
{
    CBitmap* strip = image("kit_test_hover4.png");   // 30 x 120: off, off hovered, on, on hovered
    auto* button = new CHoverOnOffButton(CRect(10, 10, 40, 40), &listener, 3, strip);
    button->setOnThreshold(0.5f);
    frame->addView(button);
    struct Case
    {
        float value;
        bool hovered;
        int frame;
    };
    // The threshold itself still counts as off: 0.5 shows look 0 and 0.51 shows look 2. Hovering
    // adds one to either, so 1.0 hovered gives 2 + 1 = 3.
    const Case cases[] = {{0.5f, false, 0}, {0.5f, true, 1}, {0.51f, false, 2}, {1.f, true, 3}, {0.f, true, 1}};
    for (const Case& c : cases) {
        button->setValue(c.value);
        window->mouseMove(c.hovered ? CPoint(25, 25) : CPoint(300, 250));
        // The index and the drawn pixel are checked separately, so a right index with an outdated
        // picture would still fail.
        EXPECT_EQ(button->frameIndex(), c.frame) << c.value << " " << c.hovered;
        EXPECT_EQ(window->render()->getPixel(25, 25), skinColour("kit_test_hover4.png", c.frame))
            << c.value << " " << c.hovered;
    }
}

TEST_F(WidgetFrame, ACtrlClickSetsTheMiddleAndCaptionsMarkDirtyOnlyWhenTheyChange)
{
    auto* ctrl = new CCtrlOnOffButton(CRect(10, 10, 40, 40), &listener, 4, image("kit_test_kick.png"));
    frame->addView(ctrl);
    window->click(CPoint(20, 20), kLButton | kControl);
    EXPECT_FLOAT_EQ(ctrl->getValue(), 0.5f);
    window->click(CPoint(20, 20));
    EXPECT_FLOAT_EQ(ctrl->getValue(), 1.f);   // the toggle reads the integer part: 0.5 counts as off

    COnOffButtonWithText text(CRect(0, 0, 60, 20), &listener, 5, nullptr, "Mute");
    // Starts from a clean flag, so that what follows shows the effect of setText alone.
    text.setDirty(false);
    text.setText("Mute");
    EXPECT_FALSE(text.isDirty());
    text.setText("Solo");
    EXPECT_TRUE(text.isDirty());
    text.setDirty(false);
    // Null is taken as an empty caption, which differs from "Solo" and so marks the button dirty.
    text.setText(nullptr);
    EXPECT_TRUE(text.isDirty());
    EXPECT_STREQ(text.getText(), "");
    const std::string longText(300, 'x');
    text.setText(longText.c_str());
    // The caption is cut to 255 characters; the other 45 of the 300 are dropped.
    EXPECT_EQ(std::string(text.getText()).size(), 255u);
}

TEST_F(WidgetFrame, AHitPadReportsThePositionItsModeAsksFor)
{
    auto* pad = new CHitPad(CRect(100, 100, 200, 150), &listener, 9);
    pad->setPositionMode(2);
    frame->addView(pad);
    window->mouseDown(CPoint(125, 140), kRButton);
    ASSERT_EQ(listener.reports.size(), 1u);
    // Mode 2 reads across: (125 - 100) / 100 = 0.25. The vertical position would have been (140 -
    // 100) / 50 = 0.8, so the two cannot be confused.
    EXPECT_FLOAT_EQ(listener.reports[0].value, 0.25f);
    EXPECT_EQ(pad->getLastButtons(), kRButton);

    // With no width there is nothing to divide the horizontal offset by, so the pad falls back to
    // the height: (110 - 100) / 50 = 0.2.
    pad->setViewSize(CRect(100, 100, 100, 150));
    pad->setMouseableArea(CRect(100, 100, 101, 150));
    CPoint at(100, 110);
    pad->onMouseDown(at, kLButton);
    EXPECT_FLOAT_EQ(pad->getValue(), 0.2f);   // 0 px wide: the vertical position

    pad->setPositionMode(0);
    CPoint elsewhere(100, 140);
    pad->onMouseDown(elsewhere, kMButton);
    // At y 140 the vertical position would be 0.8, so the unchanged 0.2 shows that this press
    // stored no value.
    EXPECT_FLOAT_EQ(pad->getValue(), 0.2f);
    EXPECT_EQ(listener.reports.size(), 2u);   // the middle button reports nothing

    EXPECT_FALSE(pad->onWheel(CPoint(100, 120), 1.f, 0));   // wheel off
    pad->setWheelEnabled(true);
    EXPECT_TRUE(pad->onWheel(CPoint(100, 120), -1.f, 0));
    // A wheel step is recorded in the same place as the mouse buttons, with its direction as the
    // code.
    EXPECT_EQ(pad->getLastButtons(), CHitPad::kWheelDown);
    EXPECT_TRUE(pad->isTypeOf("CHitPad") && pad->isTypeOf("CControl") && pad->isTypeOf("CView"));
}

TEST_F(WidgetFrame, ADisabledButtonDrawsItsDisabledImageAndGivesTheKitItsOwnBack)
{
    CBitmap* normal = image("kit_test_kick.png");
    CBitmap* disabled = image("kit_test_frames.png");
    auto* button = new CKickButtonWithDisable(disabled, CRect(10, 10, 40, 30), &listener, 1, 20, normal);
    frame->addView(button);
    // (25, 20) is the centre of the button, and the two pictures have different colours there, so
    // the swap made by disable() is visible.
    EXPECT_EQ(window->render()->getPixel(25, 20), skinColour("kit_test_kick.png", 0));
    button->disable();
    EXPECT_FALSE(button->getMouseEnabled());
    EXPECT_EQ(window->render()->getPixel(25, 20), skinColour("kit_test_frames.png", 0));
    frame->removeView(button, true);   // ASan: each image released exactly once
}

}  // namespace
