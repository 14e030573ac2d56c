// Multi-state image buttons (looks probed on the colour-coded skin), the
// wide hit pad's velocity, the endless knob's frames, the velocity slider's
// markers and the effect pad's log.
#include <gtest/gtest.h>

#include "tests/Common/foundation/LogCapture.h"
#include "gui/widgets/MultiStateButtons.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// The looks are ordered as normal, hover and pressed for the off state (0 to 2), then the same
// three for the on state (3 to 5). The test walks through them in that order with real mouse
// events.
TEST_F(WidgetFrame, AHexaButtonShowsEachStatesFrameAndWithoutToggleStaysOn)
{
    CBitmap* strip = image("kit_test_hexa.png");   // 30 x 180, six looks of 30
    auto* button = new COnOffButtonHexa(CRect(10, 10, 40, 40), &listener, 8, strip, 0);
    frame->addView(button);
    // Each look has its own colour in the test picture, so the pixel at the button's centre tells
    // which frame was drawn. -1 means that none of the six matched.
    auto frameShown = [&] {
        const CColor seen = window->render()->getPixel(25, 25);
        for (int k = 0; k < 6; ++k)
            if (seen == skinColour("kit_test_hexa.png", k))
                return k;
        return -1;
    };
    EXPECT_EQ(frameShown(), 0);
    window->mouseMove(CPoint(25, 25));
    EXPECT_EQ(frameShown(), 1);
    window->mouseDown(CPoint(25, 25));
    EXPECT_EQ(frameShown(), 2);
    window->mouseUp(CPoint(25, 25));
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_EQ(frameShown(), 3);   // released: hover cleared
    // The release cleared the hover look, so a new move inside the button is needed to bring it
    // back.
    window->mouseMove(CPoint(26, 25));
    EXPECT_EQ(frameShown(), 4);
    window->mouseDown(CPoint(26, 25));
    EXPECT_EQ(frameShown(), 5);
    window->mouseUp(CPoint(26, 25));
    // Without toggle the second click keeps it on and still reports.
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(listener.reports.size(), 2u);

    // Dragged out and released outside: no report.
    window->mouseDown(CPoint(25, 25));
    // Leaving with the button held cancels the click, so the release out here adds nothing to the
    // two reports so far.
    window->mouseMove(CPoint(200, 200), kLButton);
    window->mouseUp(CPoint(200, 200));
    EXPECT_EQ(listener.reports.size(), 2u);
    button->resetState();
    EXPECT_FALSE(button->isOn());
    EXPECT_EQ(frameShown(), 0);
}

TEST_F(WidgetFrame, AToggleHexaButtonFlipsAndAShiftedPressOrRightClickIsNotTaken)
{
    auto* button = new COnOffButtonHexa(CRect(10, 10, 40, 40), &listener, 8, image("kit_test_hexa.png"), 1);
    frame->addView(button);
    // The first click turns the button on and the second turns it off again, where the button
    // without toggle would have stayed on.
    window->click(CPoint(25, 25));
    window->click(CPoint(25, 25));
    EXPECT_FALSE(button->isOn());
    EXPECT_EQ(button->getValue(), 0.f);
    // A press that is refused must say so in its return value, as this is how the caller learns
    // that the button did not take it.
    EXPECT_EQ(window->mouseDown(CPoint(25, 25), kLButton | kApple), kMouseEventNotHandled);
    EXPECT_EQ(window->mouseDown(CPoint(25, 25), kRButton), kMouseEventNotHandled);
}

TEST(CWideHitPad, EdgesGiveTheSmallestAndTheLargestVelocity)
{
    CWideHitPad pad(CRect(100, 0, 300, 20), nullptr, 1, nullptr);
    CPoint left(100, 10);
    pad.onMouseDown(left, kLButton);
    // The pad spans x 100 to 300, and the view's own left edge, not 0, gives the minimum. The last
    // pixel, 299, already gives the full velocity.
    EXPECT_FLOAT_EQ(pad.getValue(), CWideHitPad::kMinimum);
    EXPECT_EQ(CWideHitPad::velocityOf(pad.getValue()), 1);
    CPoint right(299, 10);
    pad.onMouseMoved(right, kLButton);
    EXPECT_EQ(CWideHitPad::velocityOf(pad.getValue()), 127);
    // The velocity is held at both ends: 0 and 0.0718 both give 1, while 0.9 and 1 both give 127.
    // No entry gives 0.
    const std::pair<float, int32_t> table[] = {{0.f, 1}, {0.0718f, 1}, {0.5f, 66}, {0.9f, 127}, {1.f, 127}};
    for (const auto& [value, velocity] : table)
        EXPECT_EQ(CWideHitPad::velocityOf(value), velocity) << value;
    CPoint up(299, 10);
    pad.onMouseUp(up, 0);
    // A released pad goes back to value 0, which velocityOf still turns into 1. The velocity alone
    // therefore cannot tell a released pad from a soft hit.
    EXPECT_EQ(pad.getValue(), 0.f);
}

// With 100 turns over the whole range, one turn takes 0.01. The values 0.003, 0.013 and 0.503 all
// lie 0.3 into a turn and share a frame, while 0.008 lies 0.8 into it.
TEST(RepeatingAnimKnob, AHundredTurnsTurnThePictureOncePerHundredth)
{
    BitmapCache skin;
    CBitmap* strip = skin.get("midi_edit_amount_knob.png");   // 100 frames of 74
    RepeatingAnimKnob knob(CRect(0, 0, 74, 74), nullptr, 1, 100, 74, strip);
    knob.setTurns(100);
    EXPECT_FLOAT_EQ(knob.getRangeAngle(), float(-2 * 3.14159265358979 * 100));
    knob.setValue(0.003f);
    const int a = knob.frameOffset();
    knob.setValue(0.013f);
    EXPECT_EQ(knob.frameOffset(), a);
    knob.setValue(0.503f);
    EXPECT_EQ(knob.frameOffset(), a);
    knob.setValue(0.008f);
    EXPECT_NE(knob.frameOffset(), a);
    // The offset is in pixels, so it has to be a whole number of 74 px frames.
    EXPECT_EQ(knob.frameOffset() % 74, 0);
    // A negative value shows the first frame instead of giving an offset before the strip.
    knob.setValue(-0.5f);
    EXPECT_EQ(knob.frameOffset(), 0);
}

TEST_F(WidgetFrame, TheVelocitySliderMarksOnlyAwayFromTheMiddle)
{
    CBitmap* marker = image("kit_test_marker.png");   // 20 x 8
    auto* slider = new VelocitySlider(CRect(50, 50, 172, 70), &listener, 1, CPoint(), 100, nullptr, nullptr, marker,
                                      marker);
    frame->addView(slider);
    slider->setValue(0.5f);
    // At the middle the marker has no extent, so nothing at all may be drawn.
    EXPECT_TRUE(slider->markerRect().isEmpty());
    const CRect area(50, 50, 172, 70);
    EXPECT_TRUE(probe::inkBounds(*window->render(), area, widgettest::kPaper).isEmpty());
    // w 122: m = 50 + 52 + 9 = 111; value 0.25: e = 0.25 * 100 = 25.
    slider->setValue(0.25f);
    // Below the middle the right edge stays at 116 and the left one moves out by 25, to 81.
    EXPECT_EQ(slider->markerRect(), CRect(111 - 5 - 25, 52, 116, 60));
    slider->setValue(1.f);
    // Above the middle it is the left edge that stays, at 107. The distance is 0.5 * 100 = 50, so
    // the right edge is 111 + 6 + 50 = 167.
    EXPECT_EQ(slider->markerRect(), CRect(107, 52, 111 + 6 + 50, 60));
    const CRect ink = probe::inkBounds(*window->render(), area, widgettest::kPaper);
    // The ink fills the whole rectangle, although the marker image is only 20 px wide and the
    // rectangle 60.
    EXPECT_EQ(ink, CRect(107, 52, 167, 60));
}

// A press with its release gives one report, and a press that leaves the pad with the button held
// gives one as well. The log is read once at the end, so the searches do not depend on the order
// of the lines.
TEST(CEffectPad, LogsItsEventsAndReportsADragOut)
{
    LogCapture log;
    widgettest::RecordingListener listener;
    CEffectPad pad(CRect(0, 0, 20, 20), &listener, 3);
    CPoint at(5, 5);
    pad.onMouseDown(at, kLButton);
    pad.onMouseUp(at, kLButton);
    ASSERT_EQ(listener.reports.size(), 1u);
    pad.onMouseDown(at, kLButton);
    pad.onMouseExited(at, kLButton);
    EXPECT_EQ(listener.reports.size(), 2u);
    const std::string text = log.debug();
    EXPECT_NE(text.find("armed CEffectPad::onMouseDown\n"), std::string::npos);
    EXPECT_NE(text.find("CEffectPad::onMouseUp 1 1\n"), std::string::npos);
    EXPECT_NE(text.find("drag CEffectPad::onMouseExited 1 1\n"), std::string::npos);
}

}  // namespace
