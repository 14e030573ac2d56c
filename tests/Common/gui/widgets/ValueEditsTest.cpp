// Number fields in a headless frame: typing, dragging, the wheel's fine grid,
// control-click to the default, the linked slider and reset button, and the
// dB and integer conversions.
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/ValueEdits.h"
#include "platform/vst2/VstKeyCodes.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace widgettest;

// Drives number fields as a user would: a field goes into a headless frame, clicks, drags, wheel
// notches and keys are sent to it, and its value, drawn text and listener reports are compared.
// The fixture puts the fields at 10,10 to 90,30 with tag 7, so a press at 50,20 lands in the
// middle and a report with tag 7 came from the field. The value inside a field can differ from the
// external value it shows, and many checks compare the two. Linked sliders, reset buttons and
// radio groups are tested in the same way.
class ValueEditFrame : public WidgetFrame
{
protected:
    template <class Edit = CValEdit>
    Edit* addEdit(float value, float wheelInc = 0.1f)
    {
        auto* edit = new Edit(CRect(10, 10, 90, 30), &listener, 7);
        edit->setWheelInc(wheelInc);
        edit->setValue(value);
        // The frame takes over the reference, so a test gives a field up with removeView and does
        // not delete it.
        frame->addView(edit);
        return edit;
    }

    // Opens the field with a click, replaces its text and presses Return.
    void type(CTextEdit* edit, std::string_view text)
    {
        window->click(CPoint(50, 20));
        // A failed ASSERT leaves only this helper, and the calling test runs on with its own
        // checks.
        ASSERT_TRUE(edit->isOpenForTyping());
        // Clears up to 32 old characters one by one, so the new text is not appended to what the
        // field showed.
        for (int i = 0; i < 32; ++i)
            window->key(0, VKEY_BACK);
        window->typeText(text);
        window->key(0, VKEY_RETURN);
    }

    std::string shown(CValEdit* edit)
    {
        // The field is drawn before its text is read, so text formatted during drawing is up to
        // date.
        window->renderView(edit);
        return edit->getText();
    }
};

TEST_F(ValueEditFrame, TypedNumbersShowWithTwoDecimals)
{
    CValEdit* edit = addEdit(0.0f);
    // The limits are widened to 10 before typing, so that 1.234 lies inside the range.
    edit->setMax(10.0f);
    edit->setOwnRange(0.0f, 10.0f);
    type(edit, "1.234");
    EXPECT_FLOAT_EQ(edit->getValue(), 1.234f);
    // Rounding touches the text only: the value checked above keeps its third decimal.
    EXPECT_EQ(shown(edit), "1.23");
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back().tag, 7);
}

TEST_F(ValueEditFrame, DecibelFieldShowsOffAtZeroAndReadsTypedDecibels)
{
    auto* edit = addEdit<CdBEdit>(0.0f);
    EXPECT_EQ(shown(edit), "off");
    EXPECT_EQ(edit->getExternalValue(), 0.0f);   // silence
    type(edit, "0");
    EXPECT_FLOAT_EQ(edit->getValue(), 0.5f);      // 0 dB with scale 48 and offset 24
    EXPECT_EQ(shown(edit), "0.0dB");
    EXPECT_FLOAT_EQ(edit->getExternalValue(), 1.0f);

    edit->showUnit = 0;
    // The level is 48 * value - 24, so 0.75 gives 12 dB, and showUnit 0 drops the "dB" suffix.
    edit->setValue(0.75f);
    EXPECT_EQ(shown(edit), "12.0");
    edit->setValue(0.0f);
    // Zero now counts as an ordinary level, 48 * 0 - 24 = -24, instead of reading "off".
    edit->zeroIsLevel = true;
    EXPECT_EQ(shown(edit), "-24.0");
    // This outranks zeroIsLevel, which is still set here.
    edit->offAtZeroAlways = true;
    EXPECT_EQ(shown(edit), "off");
}

TEST_F(ValueEditFrame, DraggingUpRaisesByTravelOverPixelsPerUnit)
{
    struct Row
    {
        CButtonState modifier;
        float expected;
    };
    int x = 20;   // presses apart, not a double click
    // Both rows drag 50 pixels up. Without a modifier 100 pixels make one unit, giving 0.5; with
    // Shift it takes ten times the travel, giving 0.05.
    for (const Row& row : {Row{0, 0.5f}, Row{kShift, 0.05f}}) {
        CValEdit* edit = addEdit(0.0f);
        edit->setDragEnabled(true);
        window->mouseDown(CPoint(x, 20), kLButton);
        // The pointer ends above the field's rectangle, and the drag must still follow it there.
        window->mouseMove(CPoint(x, -30), kLButton | row.modifier);
        window->mouseUp(CPoint(x, -30), kLButton);
        x += 60;
        EXPECT_NEAR(edit->getValue(), row.expected, 1e-6f) << row.modifier;
        EXPECT_FALSE(edit->isOpenForTyping());
        // The next field uses the same rectangle, so the old one has to go before the next press.
        frame->removeView(edit);
    }
    CValEdit* edit = addEdit(0.9f);
    edit->setDragEnabled(true);
    window->mouseDown(CPoint(50, 20), kLButton);
    // 80 pixels would add 0.8 to 0.9 and reach 1.7, past the upper limit.
    window->mouseMove(CPoint(50, -60), kLButton);
    EXPECT_EQ(edit->getValue(), 1.0f);   // clamped
}

TEST_F(ValueEditFrame, WheelStepsSnapToTheFineGrid)
{
    struct Row
    {
        float start, wheelInc;
        CButtonState buttons;
        float distance, expected;
    };
    // One notch moves by the wheel increment, and by a tenth of it with Shift: 0.55 goes to 0.65
    // or 0.56. The results keep their hundredths, so the grid is finer than the increment of 0.1.
    // In the last row 0.34 + 1.0 would be 1.34, and the field ends at 1.0.
    for (const Row& row : {Row{0.55f, 0.1f, 0, 1.0f, 0.65f}, Row{0.55f, 0.1f, kShift, 1.0f, 0.56f},
                           Row{0.55f, 0.1f, 0, -1.0f, 0.45f}, Row{0.34f, 1.0f, 0, 1.0f, 1.0f}}) {
        CValEdit* edit = addEdit(row.start, row.wheelInc);
        EXPECT_TRUE(edit->onWheel(CPoint(50, 20), row.distance, row.buttons));
        EXPECT_NEAR(edit->getValue(), row.expected, 1e-6f) << row.start << " " << row.buttons;
        frame->removeView(edit);
    }
    CValEdit* edit = addEdit(0.3f);
    EXPECT_FALSE(edit->onWheel(CPoint(50, 20), kMouseWheelAxisX, 1.0f, 0));   // horizontal axis passes
    // A disabled wheel returns false, leaving the event unhandled, and the value must stay exactly
    // as it was.
    edit->setWheelEnabled(false);
    EXPECT_FALSE(edit->onWheel(CPoint(50, 20), 1.0f, 0));
    EXPECT_EQ(edit->getValue(), 0.3f);
}

TEST_F(ValueEditFrame, ControlClickResetsAndTheResetButtonFollowsTheDefault)
{
    CValEdit* edit = addEdit(0.2f);
    auto* reset = new COnOffButton(CRect(100, 10, 120, 30), nullptr, 9, image("kit_test_kick.png"));
    frame->addView(reset);
    edit->setDefaultValue(0.75f);
    // Linking updates the button at once: 0.2 differs from the default 0.75, so it lights up
    // without any further change of the value.
    edit->linkResetButton(reset);
    EXPECT_EQ(reset->getValue(), 1.0f);

    // The returned code says that no move or release events are wanted, so this click starts
    // neither a drag nor typing.
    EXPECT_EQ(window->mouseDown(CPoint(50, 20), kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(edit->getValue(), 0.75f);
    EXPECT_EQ(reset->getValue(), 0.0f);
    EXPECT_FALSE(edit->isOpenForTyping());
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back().value, 0.75f);

    edit->setValue(0.75f + 5e-7f);   // within 1e-6: snaps to the default
    EXPECT_EQ(edit->getValue(), 0.75f);
    EXPECT_EQ(reset->getValue(), 0.0f);
    // 0.05 away from the default is far outside the snapping tolerance, so the button comes on
    // again.
    edit->setValue(0.7f);
    EXPECT_EQ(reset->getValue(), 1.0f);
}

TEST_F(ValueEditFrame, LinkedSliderDrivesTheFieldAndOneStepSnaps)
{
    CValEdit* edit = addEdit(0.5f);
    auto* slider = new CHorizontalSlider(CRect(10, 40, 110, 58), nullptr, 3, CPoint(), 100,
                                         image("138"), nullptr);
    frame->addView(slider);
    // The slider was built without a listener and with tag 3. Linking resets its tag to 0, copies
    // the field's value into it and makes its changes reach the field.
    edit->linkSlider(slider);
    EXPECT_EQ(slider->getTag(), 0);
    EXPECT_EQ(slider->getValue(), 0.5f);

    // The move from 0.5 is 0.10005 against an increment of 0.1, which is 0.05 % off, so the field
    // lands on 0.6.
    slider->setValue(0.60005f);   // one wheel increment within 0.1 %: snapped to the grid
    // Setting the value alone notifies nobody; this call is what carries it to the field.
    slider->valueChanged();
    EXPECT_NEAR(edit->getValue(), 0.6f, 1e-6f);
    slider->setValue(0.737f);    // an arbitrary move is taken as it is
    slider->valueChanged();
    EXPECT_FLOAT_EQ(edit->getValue(), 0.737f);
    // The listener sees the field's tag, not the slider's, so to the outside the pair acts as one
    // control.
    EXPECT_EQ(listener.reports.back().tag, 7);

    edit->setValue(0.25f);
    EXPECT_EQ(slider->getValue(), 0.25f);
}

TEST_F(ValueEditFrame, IntegerFieldStepsOneIntegerPerNotch)
{
    // A range of 4 makes one integer a quarter of the internal 0 to 1 range, hence the wheel
    // increment of 0.25.
    auto* edit = new CIntegerEdit(4, CRect(10, 10, 90, 30), &listener, 7);
    frame->addView(edit);
    EXPECT_FLOAT_EQ(edit->getWheelInc(), 0.25f);
    for (int expected = 1; expected <= 4; ++expected) {
        edit->onWheel(CPoint(50, 20), 1.0f, 0);
        EXPECT_EQ(edit->getExternalInt(), expected);
        EXPECT_EQ(shown(edit), std::to_string(expected));
    }
    type(edit, "2.4");
    EXPECT_FLOAT_EQ(edit->getExternalValue(), 2.4f);   // the value stays fractional
    EXPECT_EQ(shown(edit), "2");
}

TEST_F(ValueEditFrame, BendFieldShowsMinusOneToOne)
{
    auto* edit = addEdit<CBendEdit>(0.5f);
    EXPECT_EQ(shown(edit), "0.00");
    type(edit, "-1");
    // The shown number is 2 * value - 1, so 0.5 reads 0.00 and a typed -1 is stored as 0.
    EXPECT_EQ(edit->getValue(), 0.0f);
}

TEST_F(ValueEditFrame, RadioGroupKeepsOneButtonOn)
{
    RadioButtons group(&listener);
    std::vector<COnOffButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(new COnOffButton(CRect(10 + 40 * i, 100, 40 + 40 * i, 120), nullptr, i,
                                           image("kit_test_kick.png")));
        frame->addView(buttons.back());
        // The buttons are created without a listener; joining the group is what lets a click on
        // one switch the others off.
        group.add(buttons.back());
    }
    window->click(CPoint(20, 110));
    window->click(CPoint(60, 110));
    EXPECT_EQ(buttons[0]->getValue(), 0.0f);
    EXPECT_EQ(buttons[1]->getValue(), 1.0f);
    // The count is taken after both switching clicks, so the comparison below covers the repeated
    // click alone.
    const size_t reports = listener.reports.size();
    window->click(CPoint(60, 110));   // the active one: stays on, nothing reported
    EXPECT_EQ(buttons[1]->getValue(), 1.0f);
    EXPECT_EQ(listener.reports.size(), reports);
}

}  // namespace
