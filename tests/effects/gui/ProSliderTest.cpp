// The pro slider driven by synthetic mouse gestures: reset by modifier, fine
// dragging, snap points and their suspension, inversion, the right-button
// drag source; and the hit areas of sliders and buttons.
#include "effects/gui/ProSlider.h"
#include "effects/gui/RichTextButton.h"
#include "effects/gui/SpriteLookAndFeel.h"

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace {

using Mods = juce::ModifierKeys;
// Plain ints, because the tests combine them with | and hand the sum to Mods in one place.
constexpr int kLeft = Mods::leftButtonModifier;
constexpr int kRight = Mods::rightButtonModifier;
constexpr int kCtrl = Mods::ctrlModifier;
constexpr int kShift = Mods::shiftModifier;
constexpr int kAlt = Mods::altModifier;

class ProSliders : public MessageLoopTest
{
protected:
    // A 0 ... 1 horizontal slider, 240 x 20, that does not jump to the mouse:
    // a drag of dragPixels covers the whole range.
    static std::unique_ptr<qz::ProSlider> makeSlider(int dragPixels = 200)
    {
        qz::ProSlider::Settings settings;
        // Pressing must not move the value, so that a drag starts from the value the test has set
        // and its result can be computed from the distance alone.
        settings.snapsToMousePosition = false;
        settings.dragPixels = dragPixels;
        settings.resetModifiers = kCtrl | kLeft;   // the button bit is dropped
        settings.snapSuspendModifiers = kAlt;
        settings.fineDragModifiers = kShift;
        auto slider = qz::ProSlider::create("slider", settings);
        slider->setBounds(0, 0, 240, 20);
        return slider;
    }

    // The position of the press and the current one are given separately, since a slider measures
    // a drag from where it began. The flag says whether the mouse has moved since the press.
    static juce::MouseEvent event(juce::Component& component, int mods, juce::Point<float> down,
                                  juce::Point<float> now, bool dragged)
    {
        return syntheticMouseEvent(component, Mods(mods), down, now, dragged);
    }

    // Presses at `from`, drags through every x offset in `steps` (each with
    // its own modifiers), releases with `releaseMods` where the drag ended.
    struct Step
    {
        // Measured from the press, not from the step before: steps of 10 and 20 move the mouse 20
        // pixels in all.
        float dx;
        int mods;
    };
    // Calls the component's mouse methods directly, in the order a real gesture has. With no steps
    // it is a plain click: released where it was pressed and not marked as dragged.
    static void gesture(juce::Component& c, juce::Point<float> from, int downMods, std::initializer_list<Step> steps,
                        int releaseMods)
    {
        c.mouseDown(event(c, downMods, from, from, false));
        auto at = from;
        for (const auto& step : steps)
        {
            // Computed from the press point each time, so offsets do not add up. The release then
            // uses the last position.
            at = from.translated(step.dx, 0.0f);
            c.mouseDrag(event(c, step.mods, from, at, true));
        }
        c.mouseUp(event(c, releaseMods, from, at, steps.size() > 0));
    }
};

TEST_F(ProSliders, AClickWithExactlyTheResetModifiersResetsTheValue)
{
    struct Case
    {
        const char* what;
        int mods;
        bool drag;
        bool resets;
    };
    // Four ways to miss the reset: one modifier too many, none at all, the wrong button, or a drag
    // in place of a click.
    const Case cases[] = {
        {"ctrl-click", kCtrl | kLeft, false, true},
        {"ctrl+shift-click", kCtrl | kShift | kLeft, false, false},
        {"plain click", kLeft, false, false},
        {"ctrl right-click", kCtrl | kRight, false, false},
        {"ctrl-drag", kCtrl | kLeft, true, false},
    };
    for (const auto& c : cases)
    {
        // A new slider for each case, so no value or modifier is left over from the one before.
        auto slider = makeSlider();
        slider->setDefaultValue(0.25);
        slider->setValue(0.8, juce::dontSendNotification);
        const juce::Point<float> from{100.0f, 10.0f};
        if (c.drag)
            gesture(*slider, from, c.mods, {{1.0f, c.mods}, {2.0f, c.mods}}, c.mods);
        else
            gesture(*slider, from, c.mods, {}, c.mods);
        // The other cases only require that the default was not taken, because the drag may itself
        // move the value away from 0.8.
        if (c.resets)
            EXPECT_DOUBLE_EQ(slider->getValue(), 0.25) << c.what;
        else
            EXPECT_NE(slider->getValue(), 0.25) << c.what;
    }

    // Without a default value nothing resets.
    auto plain = makeSlider();
    plain->setValue(0.8, juce::dontSendNotification);
    gesture(*plain, {100.0f, 10.0f}, kCtrl | kLeft, {}, kCtrl | kLeft);
    EXPECT_DOUBLE_EQ(plain->getValue(), 0.8);

    // A left double-click resets when asked to; a right one does not.
    for (const bool left : {false, true})
    {
        // The double click is sent without presses before it, so only mouseDoubleClick can have
        // changed the value.
        auto slider = makeSlider();
        slider->setDefaultValue(0.25);
        slider->setDoubleClickResets(true);
        slider->setValue(0.8, juce::dontSendNotification);
        const int mods = left ? kLeft : kRight;
        slider->mouseDoubleClick(event(*slider, mods, {100.0f, 10.0f}, {100.0f, 10.0f}, false));
        EXPECT_DOUBLE_EQ(slider->getValue(), left ? 0.25 : 0.8) << left;
    }
}

TEST_F(ProSliders, TheFineModifierSlowsTheDragTenfoldUntilItIsReleased)
{
    auto normal = makeSlider(200);
    normal->setValue(0.2, juce::dontSendNotification);
    gesture(*normal, {100.0f, 10.0f}, kLeft, {{10.0f, kLeft}, {20.0f, kLeft}}, kLeft);
    // 20 of the 200 pixels are a tenth of the range: 0.2 becomes 0.3.
    EXPECT_NEAR(normal->getValue(), 0.2 + 20.0 / 200.0, 1e-9);

    auto fine = makeSlider(200);
    fine->setValue(0.2, juce::dontSendNotification);
    gesture(*fine, {100.0f, 10.0f}, kLeft, {{10.0f, kLeft | kShift}, {20.0f, kLeft | kShift}}, kLeft | kShift);
    // The same 20 pixels count against 2000, so 0.2 becomes only 0.21. In JUCE the sensitivity is
    // the number of pixels for the whole range, which makes a larger number slower.
    EXPECT_NEAR(fine->getValue(), 0.2 + 20.0 / 2000.0, 1e-9);
    EXPECT_EQ(fine->getMouseDragSensitivity(), 2000);

    // Released mid-drag: the next drag event is back at the normal rate.
    auto mixed = makeSlider(200);
    mixed->setValue(0.2, juce::dontSendNotification);
    const juce::Point<float> from{100.0f, 10.0f};
    mixed->mouseDown(event(*mixed, kLeft, from, from, false));
    mixed->mouseDrag(event(*mixed, kLeft | kShift, from, from.translated(10.0f, 0.0f), true));
    EXPECT_EQ(mixed->getMouseDragSensitivity(), 2000);
    mixed->mouseDrag(event(*mixed, kLeft, from, from.translated(20.0f, 0.0f), true));
    EXPECT_EQ(mixed->getMouseDragSensitivity(), 200);
    // Taken after the event that switched the rate back, so that the 10 pixels measured next are
    // wholly at the normal rate: 10 / 200 = 0.05.
    const double before = mixed->getValue();
    mixed->mouseDrag(event(*mixed, kLeft, from, from.translated(30.0f, 0.0f), true));
    EXPECT_NEAR(mixed->getValue() - before, 10.0 / 200.0, 1e-9);
    mixed->mouseUp(event(*mixed, kLeft, from, from.translated(30.0f, 0.0f), true));
}

TEST_F(ProSliders, SnapPointsCompareTheValueInSinglePrecision)
{
    struct Case
    {
        // The width is the whole zone, half on each side of the point: 0.25 around 0.5 reaches
        // from 0.375 to 0.625, and 0.1 from 0.45 to 0.55.
        double width, attempt, expected;
    };
    const Case cases[] = {
        {0.25, 0.375, 0.5},   // both ends are exact in single precision and included
        {0.25, 0.625, 0.5},
        {0.25, 0.52, 0.5},
        {0.25, 0.63, 0.63},
        // 0.45f is 0.449999988 and 0.55f is 0.550000012: both just outside.
        {0.1, 0.45, 0.45},
        {0.1, 0.55, 0.55},
        {0.1, 0.46, 0.5},
    };
    for (const auto& c : cases)
    {
        qz::ProSlider slider("snap");
        slider.addSnapPoint(0.5, c.width);
        EXPECT_DOUBLE_EQ(slider.snapValue(c.attempt, juce::Slider::notDragging), c.expected)
            << c.width << " " << c.attempt;
    }

    qz::ProSlider slider("snap");
    // This form gives both ends and says for each whether it belongs to the zone. The two zones
    // overlap on purpose, to show which point wins.
    slider.addSnapPoint(0.375, 0.25, false, 0.5, true);   // (0.25, 0.5]
    slider.addSnapPoint(0.6, 0.25, true, 0.75, true);     // later points lose to earlier ones
    // 0.25 is the open end of the first zone but the closed end of the second, so it goes to 0.6.
    EXPECT_DOUBLE_EQ(slider.snapValue(0.25, juce::Slider::notDragging), 0.6);
    // 0.5 lies in both zones and goes to the point added first; 0.625 lies only in the second.
    EXPECT_DOUBLE_EQ(slider.snapValue(0.5, juce::Slider::notDragging), 0.375);
    EXPECT_DOUBLE_EQ(slider.snapValue(0.625, juce::Slider::notDragging), 0.6);
    slider.clearSnapPoints();
    EXPECT_EQ(slider.getNumSnapPoints(), 0);
    EXPECT_DOUBLE_EQ(slider.snapValue(0.5, juce::Slider::notDragging), 0.5);
}

TEST_F(ProSliders, TheSuspendModifierStopsSnappingDuringADragOnly)
{
    // With 100 pixels for the range, a drag of 15 moves 0.3 to 0.45. That is inside the zone from
    // 0.4 to 0.6, so it snaps to 0.5 unless snapping is suspended.
    auto slider = makeSlider(100);
    slider->addSnapPoint(0.5, 0.2);
    slider->setValue(0.3, juce::dontSendNotification);
    gesture(*slider, {100.0f, 10.0f}, kLeft, {{15.0f, kLeft}}, kLeft);
    EXPECT_DOUBLE_EQ(slider->getValue(), 0.5);

    slider->setValue(0.3, juce::dontSendNotification);
    gesture(*slider, {100.0f, 10.0f}, kLeft, {{15.0f, kLeft | kAlt}}, kLeft | kAlt);
    EXPECT_NEAR(slider->getValue(), 0.45, 1e-9);
    // Outside a drag the last drag's modifiers do not count.
    EXPECT_DOUBLE_EQ(slider->snapValue(0.45, juce::Slider::notDragging), 0.5);
    // The same value stays at 0.45 in a drag, because the last drag ended with Alt held.
    EXPECT_DOUBLE_EQ(slider->snapValue(0.45, juce::Slider::absoluteDrag), 0.45);
}

TEST_F(ProSliders, AnInvertedHorizontalSliderHasItsMinimumAtTheRight)
{
    qz::ProSlider slider("inverted");
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange(-10.0, 10.0);
    slider.setBounds(0, 0, 200, 20);
    slider.setInverted(true);
    // The limits leave 20 pixels at each end, as the track need not reach the edges of the
    // component.
    EXPECT_GT(slider.getPositionOfValue(-10.0), 180.0f);
    EXPECT_LT(slider.getPositionOfValue(10.0), 20.0f);
    // A quarter of the way would be -5 on a normal slider. Inverted, it counts as three quarters:
    // -10 + 0.75 x 20 = 5. The next line checks the way back.
    EXPECT_DOUBLE_EQ(slider.proportionOfLengthToValue(0.25), 5.0);
    EXPECT_DOUBLE_EQ(slider.valueToProportionOfLength(5.0), 0.25);

    // A click near the right end of a slider that jumps to the mouse picks a
    // value near the minimum.
    const juce::Point<float> at{slider.getPositionOfValue(-9.0), 10.0f};
    slider.mouseDown(event(slider, kLeft, at, at, false));
    slider.mouseUp(event(slider, kLeft, at, at, false));
    // The range of 20 over about 200 pixels is 0.1 a pixel, so the tolerance is roughly two
    // pixels. A slider that ignored the inversion would end near 9.
    EXPECT_NEAR(slider.getValue(), -9.0, 0.2);
}

// JUCE looks for the drag-and-drop container among a component's parents, so the slider needs a
// parent that is both.
class DragContainer : public juce::Component, public juce::DragAndDropContainer
{
};

TEST_F(ProSliders, ARightDragOfADragSourceNeverMovesTheValue)
{
    // The jumping kind is the harder case: there the press alone, without any movement, would
    // already change the value.
    for (const bool jumpsToMouse : {false, true})
    {
        DragContainer container;
        container.setBounds(0, 0, 300, 40);
        auto slider = makeSlider();
        slider->setSliderSnapsToMousePosition(jumpsToMouse);
        container.addAndMakeVisible(*slider);
        slider->setDragSource(true, {}, {});
        slider->setValue(0.3, juce::dontSendNotification);
        // Moving 60 pixels to the left would take 60 / 200 = 0.3 off the value, so a drag that got
        // through could not be missed.
        gesture(*slider, {200.0f, 10.0f}, kRight, {{-20.0f, kRight}, {-60.0f, kRight}}, kRight);
        EXPECT_DOUBLE_EQ(slider->getValue(), 0.3) << jumpsToMouse;

        // The left button still drags the value.
        gesture(*slider, {200.0f, 10.0f}, kLeft, {{-20.0f, kLeft}}, kLeft);
        // Being a drag source must take only the right button away from the slider.
        EXPECT_NE(slider->getValue(), 0.3) << jumpsToMouse;
    }
}

TEST_F(ProSliders, TheParameterSliderFactoryStepsTheRangeAndResetsOnCtrl)
{
    // Declared before the slider that keeps a pointer to it, so it is destroyed after it.
    struct Listener : juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override { ++changes; }
        int changes = 0;
    } listener;
    auto stepped = qz::ProSlider::createParameterSlider("p", &listener, juce::Slider::RotaryVerticalDrag, true, 5, 300);
    // Five steps over 0 ... 1 have four gaps between them: 1 / 4 = 0.25.
    EXPECT_DOUBLE_EQ(stepped->getInterval(), 0.25);
    EXPECT_EQ(stepped->getDragPixels(), 300);
    EXPECT_EQ(stepped->getResetModifiers(), kCtrl);
    EXPECT_TRUE(stepped->isHidingMouseWhileDragging());
    EXPECT_EQ(stepped->getTextBoxPosition(), juce::Slider::NoTextBox);
    // Sent synchronously, so the listener has been called when setValue returns and no message
    // loop has to run. The nearest step to 0.6 is 0.5, and the change is reported once.
    stepped->setValue(0.6, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(stepped->getValue(), 0.5);
    EXPECT_EQ(listener.changes, 1);

    // No listener, no steps and no drag distance: a null listener is accepted, the range stays
    // continuous, and 0 pixels leaves the default in place.
    auto continuous = qz::ProSlider::createParameterSlider("c", nullptr, juce::Slider::LinearVertical, false, 1, 0);
    EXPECT_DOUBLE_EQ(continuous->getInterval(), 0.0);
    EXPECT_EQ(continuous->getDragPixels(), 250);   // JUCE's default drag sensitivity
}

TEST_F(ProSliders, ACircularHitAreaRefusesPointsOutsideTheCircle)
{
    qz::ProSlider slider("knob");
    slider.setBounds(0, 0, 40, 40);
    slider.setHitCircle({20.0f, 20.0f}, 10.0f);
    // The points lie 13, 7, 10 and about 11.3 pixels from the centre. Exactly the radius still
    // counts as inside, and (28, 28) is refused although it lies in the square around the circle.
    EXPECT_FALSE(slider.hitTest(33, 20));
    EXPECT_TRUE(slider.hitTest(27, 20));
    EXPECT_TRUE(slider.hitTest(20, 30));
    EXPECT_FALSE(slider.hitTest(28, 28));
    EXPECT_EQ(slider.getHitAreaCentre(), juce::Point<float>(20.0f, 20.0f));
}

TEST_F(ProSliders, WidgetsOfTypeOneTakeTheirLookAndFeelsArea)
{
    // Kind 1 takes the circle in the box: from 10 to 30 both ways, so centre (20, 20) and radius
    // 10.
    qz::SpriteStrip circle(1);
    circle.hitKind = 1;
    circle.hitCircleBox = {10.0f, 10.0f, 20.0f, 20.0f};
    qz::SpriteStrip rectangle(1);
    // Covers 5 to 14 both ways. The right and bottom edges are outside, so x = 15 misses.
    rectangle.hitRectangle = {5, 5, 10, 10};
    const qz::SpriteStrip unset(1);   // hit fields never set: an empty rectangle
    qz::SpriteStrip none(1);
    // A kind that is neither circle nor rectangle leaves the whole component clickable, unlike the
    // empty rectangle, which refuses every point.
    none.hitKind = 7;
    qz::SpriteLookAndFeel round(circle), square(rectangle), empty(unset), whole(none);
    // A look-and-feel without a sprite has no area to offer, so the whole component counts.
    juce::LookAndFeel_V2 plain;

    struct Case
    {
        juce::LookAndFeel* lookAndFeel;
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {&round, 20, 20, true},  {&round, 29, 20, true},  {&round, 31, 20, false}, {&square, 5, 5, true},
        {&square, 14, 14, true}, {&square, 15, 10, false}, {&empty, 0, 0, false},  {&empty, 20, 20, false},
        {&whole, 39, 39, true},  {&plain, 39, 0, true},
    };
    qz::ProSlider slider("slider");
    slider.setBounds(0, 0, 40, 40);
    qz::RichTextButton button("button", "Go");
    button.setBounds(0, 0, 40, 40);
    for (const auto& c : cases)
    {
        // Slider and button get the same look-and-feel and the same point, as both must follow one
        // rule.
        slider.setLookAndFeel(c.lookAndFeel);
        button.setLookAndFeel(c.lookAndFeel);
        EXPECT_EQ(slider.hitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(button.hitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    slider.setLookAndFeel(&round);
    // The centre follows the area in use: the circle's, then the middle of 5 to 15, and with no
    // area that of the 40 x 40 component.
    EXPECT_EQ(slider.getHitAreaCentre(), juce::Point<float>(20.0f, 20.0f));
    slider.setLookAndFeel(&square);
    EXPECT_EQ(slider.getHitAreaCentre(), juce::Point<float>(10.0f, 10.0f));
    slider.setLookAndFeel(&plain);
    EXPECT_EQ(slider.getHitAreaCentre(), juce::Point<float>(20.0f, 20.0f));
    // The widget's own area wins over its look-and-feel's.
    slider.setLookAndFeel(&empty);
    slider.setHitAreaType(qz::SettableHitArea::wholeComponent);
    EXPECT_TRUE(slider.hitTest(1, 1));
    // Components do not own their look-and-feel, so both let go of it before the locals are
    // destroyed.
    slider.setLookAndFeel(nullptr);
    button.setLookAndFeel(nullptr);
}

TEST_F(ProSliders, SettingsRecordsConfigureSlidersAndButtons)
{
    juce::LookAndFeel_V2 lookAndFeel;
    // Only some fields are set; the drag distance is left alone and is expected to come out as
    // JUCE's 250.
    qz::ProSlider::Settings settings;
    settings.minimum = -12.0;
    settings.maximum = 12.0;
    settings.interval = 0.5;
    settings.sliderStyle = juce::Slider::RotaryHorizontalVerticalDrag;
    settings.inverted = true;
    settings.lookAndFeel = &lookAndFeel;
    settings.colours[juce::Slider::thumbColourId] = juce::Colours::orange;
    settings.properties.set("qz_parameterName", "gain");
    auto slider = qz::ProSlider::create("gain", settings);
    EXPECT_EQ(slider->getMinimum(), -12.0);
    EXPECT_EQ(slider->getInterval(), 0.5);
    EXPECT_EQ(slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE(slider->isInverted());
    // Compared by address: the slider has to use this very object, not one like it. It is
    // therefore detached again below.
    EXPECT_EQ(&slider->getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ(slider->findColour(juce::Slider::thumbColourId), juce::Colours::orange);
    EXPECT_EQ(slider->getProperties()["qz_parameterName"].toString(), "gain");
    EXPECT_EQ(slider->getDragPixels(), 250);
    slider->setLookAndFeel(nullptr);

    qz::RichTextButton::Settings buttonSettings;
    buttonSettings.clickingTogglesState = true;
    buttonSettings.radioGroupId = 3;
    buttonSettings.wantsKeyboardFocus = true;
    buttonSettings.colours[juce::TextButton::buttonColourId] = juce::Colours::teal;
    buttonSettings.properties.set("qz_effectHandle", 4);
    auto button = qz::RichTextButton::create("mode", buttonSettings);
    EXPECT_TRUE(button->getClickingTogglesState());
    EXPECT_EQ(button->getRadioGroupId(), 3);
    EXPECT_TRUE(button->getWantsKeyboardFocus());
    // "mode" is the component's name only and must not turn up as text on the button.
    EXPECT_TRUE(button->getButtonText().isEmpty());
    EXPECT_EQ(button->findColour(juce::TextButton::buttonColourId), juce::Colours::teal);
    EXPECT_EQ(static_cast<int>(button->getProperties()["qz_effectHandle"]), 4);
    // Not set in the record, so this is the default, and it is what makes a button ask its
    // look-and-feel for the area.
    EXPECT_EQ(button->getHitAreaType(), qz::SettableHitArea::lookAndFeelArea);
}

}  // namespace
