// Carers binding the test product's widgets to its core, driven through the
// editor window's peer on the test's Xvfb; undo points are the carers' own.
#include "tests/effects/plugin/x11/EditorFixture.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

// Runs on the content built from carers, opened afresh for each test. The core is told not to
// record undo points itself, so the counts below come from the carers alone.
class CarersTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The order is fixed: the base checks the display and creates the factory database, start
        // makes the core, and open asks that core for its editor.
        EditorTest::SetUp();
        start(Core::Editor::carers, false);
        open();
    }
};

TEST_F(CarersTest, SliderStepsFollowTheListAndTheSyncState)
{
    auto& content = carers();
    // The sliders hold normalized values from 0 to 1, so an interval is the distance between
    // neighbouring steps: 0.25 means four equal moves, 1/3 means three.
    EXPECT_DOUBLE_EQ(content.bands->getInterval(), 0.25);
    core->setParameterSynced(handles::time, true, true);
    EXPECT_NEAR(content.time->getInterval(), 1.0 / 3.0, 1e-12);
    core->setParameterSynced(handles::time, false, true);
    EXPECT_EQ(content.time->getInterval(), 0.0);
    EXPECT_DOUBLE_EQ(content.gain->getDefaultValue(), setup().getParameterDefaultNormalizedValue(handles::gain));

    // No parameter: continuous and no reset.
    content.gainCarer->setParameterAddress({});
    EXPECT_EQ(content.gain->getInterval(), 0.0);
    EXPECT_FALSE(content.gain->isResetEnabled());
    // The interval belongs to the bound parameter, not to the widget: the gain slider now steps
    // like bands.
    content.gainCarer->setParameterAddress(handles::bands);
    EXPECT_DOUBLE_EQ(content.gain->getInterval(), 0.25);
}

TEST_F(CarersTest, AWheelBurstRecordsOneUndoPointAfterItsLastStepOrAtTheNextPress)
{
    auto& content = carers();
    GestureRecorder recorder(*core);
    const float before = setup().getParameterNormalizedValue(handles::gain);
    // Ten steps about 0.1 s apart by their event times, handed over at once so
    // that a loaded machine cannot stretch the burst.
    for (int step = 0; step < 10; ++step)
    {
        // Each step adds 80 ms here, 20 ms in wheel's move and 20 ms in wheel itself, so 120 ms of
        // event time.
        now += 80;
        wheel(centre(*content.gain), 0.05f);
    }
    EXPECT_NE(setup().getParameterNormalizedValue(handles::gain), before);
    EXPECT_EQ(recorder.undoPoints, 0);
    EXPECT_TRUE(content.gainCarer->isWheelGestureActive());
    EXPECT_EQ(content.gainCarer->getTimerInterval(), 1500);
    // Taken after the last step, so the wait measured is the timer's 1500 ms and not the time
    // spent on the events.
    const auto last = std::chrono::steady_clock::now();
    EXPECT_TRUE(pumpUntil([&] { return recorder.undoPoints > 0; }, 4000));
    // The toolkit's timer counts down by its thread's ticks, and a busy
    // machine stretches a tick: it may fire a few hundred milliseconds early,
    // never at once.
    EXPECT_GE(millisecondsSince(last), 1000.0);
    EXPECT_EQ(recorder.undoPoints, 1);
    EXPECT_EQ(core->getUndoHistory().getDescriptions()[core->getUndoHistory().getCurrentIndex()], "Gain");
    // Each wheel step is its own short gesture.
    EXPECT_EQ(recorder.begins, recorder.ends);
    EXPECT_TRUE(recorder.faults.empty());

    // A press records the burst's point at once, its release the press's own.
    wheel(centre(*content.gain), 0.05f);
    wheel(centre(*content.gain), 0.05f);
    // Only the test's clock jumps ahead; no messages are pumped, so the burst's timer cannot fire
    // and the second point must come from the press.
    now += 1000;
    press(centre(*content.gain));
    EXPECT_EQ(recorder.undoPoints, 2);
    EXPECT_FALSE(content.gainCarer->isWheelGestureActive());
    release(centre(*content.gain));
    EXPECT_EQ(recorder.undoPoints, 3);
    // So does leaving the slider.
    wheel(centre(*content.gain), -0.05f);
    // This point of the content lies off the slider, so the move makes JUCE send it a mouse exit.
    move(at(content, {300, 340}));
    EXPECT_EQ(recorder.undoPoints, 4);
}

TEST_F(CarersTest, AnInvertedSwitchShowsOnAsUntoggledAndSetsOffWhenToggledOn)
{
    auto& content = carers();
    ASSERT_TRUE(setup().getParameterBoolValue(handles::enabled));
    EXPECT_TRUE(content.enabledSwitch->getToggleState());
    content.enabledCarer->setInverted(true);
    EXPECT_FALSE(content.enabledSwitch->getToggleState());
    GestureRecorder recorder(*core);
    // The click turns the button from off to on, which the inversion writes as false. The whole
    // click is one gesture and one undo point.
    click(centre(*content.enabledSwitch));
    EXPECT_TRUE(content.enabledSwitch->getToggleState());
    EXPECT_FALSE(setup().getParameterBoolValue(handles::enabled));
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.undoPoints, 1);

    // A stepped parameter of two steps works the same way.
    qz::ParameterSwitchCarer modeSwitch(*core, handles::mode, *content.enabledSwitch);
    core->setParameterIndex(handles::mode, 1, true);
    EXPECT_TRUE(content.enabledSwitch->getToggleState());
}

TEST_F(CarersTest, RadioButtonsSetTheirStepTheSecondClickValueAndNothingOutsideTheSteps)
{
    auto& content = carers();
    ASSERT_EQ(setup().getParameterIndex(handles::ratio), 0);
    EXPECT_TRUE(content.radios[0]->getToggleState());
    click(centre(*content.radios[1]));
    EXPECT_EQ(setup().getParameterIndex(handles::ratio), 1);
    EXPECT_FALSE(content.radios[0]->getToggleState());

    // Radio 1 is already on, so the next click counts as its second and sets step 0 in place of 1.
    content.radioCarers[1]->setSecondClickValue(true, 0);
    click(centre(*content.radios[1]));
    EXPECT_EQ(setup().getParameterIndex(handles::ratio), 0);
    EXPECT_TRUE(content.radios[0]->getToggleState());

    // A radio standing for a step the list lacks sets the last step.
    content.radioCarers[0]->setRadioIndex(5);
    // Radio 0 is on at this point. Turning it off silently leaves the parameter alone and lets the
    // click below switch it on; step 5 is then held to the last step, 1.
    content.radios[0]->setToggleState(false, juce::dontSendNotification);
    click(centre(*content.radios[0]));
    EXPECT_EQ(setup().getParameterIndex(handles::ratio), 1);
}

TEST_F(CarersTest, AValueMenuEndsItsGestureWhenDismissedAndRecordsAPointOnlyForAChoice)
{
    auto& content = carers();
    GestureRecorder recorder(*core);
    click(centre(*content.shapeMenu));
    ASSERT_TRUE(content.shapeMenuCarer->isMenuShowing());
    std::vector<std::string> items;
    // Item IDs are the step index plus one, since JUCE's menus return 0 when nothing is chosen.
    // The tick on ID 4 marks the current index 3.
    for (juce::PopupMenu::MenuItemIterator it(*content.shapeMenuCarer->getMenu()); it.next();)
        items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString()
                        + (it.getItem().isTicked ? " *" : ""));
    EXPECT_EQ(items, (std::vector<std::string>{"1 sine", "2 triangle", "3 saw", "4 square *"}));
    EXPECT_EQ(recorder.begins, 1);
    pump(50);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([&] { return ! content.shapeMenuCarer->isMenuShowing(); }));
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.undoPoints, 0);
    EXPECT_EQ(setup().getParameterIndex(handles::shape), 3);

    click(centre(*content.shapeMenu));
    // Hands the carer a result directly while the real menu has yet to report: ID 2 is index 1,
    // triangle.
    content.shapeMenuCarer->menuClosed(2);
    EXPECT_EQ(setup().getParameterIndex(handles::shape), 1);
    EXPECT_EQ(content.shapeSprite->getCurrentFrame(), 1);
    EXPECT_EQ(recorder.ends, 2);
    EXPECT_EQ(recorder.undoPoints, 1);
    // The shown menu's own result, coming later, changes nothing more.
    juce::PopupMenu::dismissAllActiveMenus();
    // Pumping lets the real menu report its dismissal; a gesture ended twice would raise the count
    // to 3 and add a fault.
    pump(50);
    EXPECT_EQ(recorder.ends, 2);
    EXPECT_TRUE(recorder.faults.empty());
}

TEST_F(CarersTest, AComboPopupClosedWithoutAChoiceEndsItsGesture)
{
    auto& content = carers();
    GestureRecorder recorder(*core);
    click(centre(*content.rangeCombo));
    ASSERT_TRUE(pumpUntil([&] { return content.rangeCombo->isPopupActive(); }));
    EXPECT_TRUE(content.rangeCarer->isGestureActive());
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([&] { return recorder.ends == 1; }));
    EXPECT_FALSE(content.rangeCarer->isGestureActive());
    EXPECT_EQ(recorder.undoPoints, 0);

    // A choice ends it with one undo point.
    click(centre(*content.rangeCombo));
    ASSERT_TRUE(pumpUntil([&] { return content.rangeCombo->isPopupActive(); }));
    // By default JUCE announces this change by message, and the popup's closing arrives by message
    // as well; the two together must still end the gesture once and record one point.
    content.rangeCombo->setSelectedItemIndex(1);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([&] { return recorder.ends == 2; }));
    EXPECT_EQ(setup().getParameterIndex(handles::range), 1);
    EXPECT_EQ(recorder.undoPoints, 1);
    EXPECT_EQ(recorder.begins, 2);

    // An item the list lacks gives its last step.
    content.rangeCombo->addItem("more", 9);
    // Sent synchronously, so the result can be checked without pumping. Index 2 lies past the
    // list's last step and is held to 1.
    content.rangeCombo->setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(setup().getParameterIndex(handles::range), 1);
    EXPECT_TRUE(recorder.faults.empty());
    EXPECT_TRUE(recorder.open.empty());
}

TEST_F(CarersTest, CarersWithoutAParameterNeitherRefreshNorReact)
{
    auto& content = carers();
    GestureRecorder recorder(*core);
    // An empty address unbinds a carer; the click still reaches its button, but begins no gesture
    // and writes no value.
    content.modeCycleCarer->setParameterAddress({});
    content.timeSyncCarer->setParameterAddress({});
    const bool synced = setup().isParameterSynced(handles::time);
    click(centre(*content.modeCycle));
    click(centre(*content.timeSync));
    EXPECT_EQ(recorder.begins, 0);
    EXPECT_EQ(recorder.ends, 0);
    EXPECT_EQ(setup().getParameterIndex(handles::mode), 0);
    EXPECT_EQ(setup().isParameterSynced(handles::time), synced);

    // With their parameters back they step and switch.
    content.modeCycleCarer->setParameterAddress(handles::mode);
    content.timeSyncCarer->setParameterAddress(handles::time);
    // The mode has two steps, so the second click wraps from 1 back to 0.
    click(centre(*content.modeCycle));
    EXPECT_EQ(setup().getParameterIndex(handles::mode), 1);
    click(centre(*content.modeCycle));
    EXPECT_EQ(setup().getParameterIndex(handles::mode), 0);
    click(centre(*content.timeSync));
    EXPECT_NE(setup().isParameterSynced(handles::time), synced);
    EXPECT_EQ(recorder.undoPoints, 3);
}

TEST_F(CarersTest, SetButtonsUndoRedoPresetNameAndDirtyIndicatorFollowTheCore)
{
    auto& content = carers();
    EXPECT_FALSE(content.undo->isEnabled());
    EXPECT_FALSE(content.redo->isEnabled());
    click(centre(*content.setGain));
    EXPECT_NEAR(setup().getParameterUserValue(handles::gain), -6.0f, 1e-4f);
    EXPECT_EQ(content.gainDisplay->getText(), setup().getParameterValueText(handles::gain, true));
    EXPECT_TRUE(content.undo->isEnabled());
    EXPECT_TRUE(content.dirty->isVisible());
    // Undo goes back to the user value 0, and the slider must be refreshed from the core as well.
    click(centre(*content.undo));
    EXPECT_NEAR(setup().getParameterUserValue(handles::gain), 0.0f, 1e-4f);
    EXPECT_NEAR(content.gain->getValue(), setup().getParameterNormalizedValue(handles::gain), 1e-6);
    EXPECT_TRUE(content.redo->isEnabled());
    core->setPresetNameAndIdentifier("Warm", "17", true);
    EXPECT_EQ(content.presetName->getText(), "Warm");
    core->setDirty(false, true);
    EXPECT_FALSE(content.dirty->isVisible());
}

// Linked sliders

class LinkedSliders : public CarersTest
{
protected:
    // The current modifiers are static in JUCE and would carry over into later tests if one
    // stopped halfway.
    ~LinkedSliders() override { juce::ModifierKeys::currentModifiers = {}; }

    // Gain is the master; answers meter's value after gain went from `from` to `to`.
    float linkedDrag(int mode, float meterStart, float from, float to)
    {
        auto& content = carers();
        content.linker->setLinkMode(mode);
        // Both start values are set before the drag begins, since modes 2 and 3 work from where
        // the sliders stood.
        core->setParameterNormalizedValue(handles::meter, meterStart, true);
        core->setParameterNormalizedValue(handles::gain, from, true);
        // No mouse events are sent here, so the linker finds the keys only through JUCE's global
        // modifiers.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier
                                                                  | juce::ModifierKeys::leftButtonModifier);
        content.linker->sliderDragStarted(content.gain.get());
        content.gain->setValue(to, juce::sendNotificationSync);
        content.linker->sliderDragEnded(content.gain.get());
        juce::ModifierKeys::currentModifiers = {};
        return setup().getParameterNormalizedValue(handles::meter);
    }
};

TEST_F(LinkedSliders, EachModeMovesTheOtherSliderWithinZeroToOne)
{
    struct Case
    {
        int mode;
        float meterStart, to, expected;
    };
    // Gain starts at 0.3. Mode 0 copies it and mode 1 mirrors it (1 - 0.2 = 0.8). Mode 2 adds its
    // change, 0.6 + 0.2 = 0.8, and mode 3 subtracts it, 0.6 - 0.2 = 0.4. Results stop at the ends:
    // 0.9 + 0.2 becomes 1.0, 0.1 - 0.2 becomes 0.0. Mode 7 matches none of these and leaves meter
    // at 0.6.
    const Case cases[] = {
        {0, 0.6f, 0.5f, 0.5f}, {1, 0.6f, 0.5f, 0.5f}, {1, 0.6f, 0.2f, 0.8f}, {2, 0.6f, 0.5f, 0.8f},
        {3, 0.6f, 0.5f, 0.4f}, {2, 0.9f, 0.5f, 1.0f}, {3, 0.1f, 0.5f, 0.0f}, {7, 0.6f, 0.5f, 0.6f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(linkedDrag(c.mode, c.meterStart, 0.3f, c.to), c.expected, 1e-6f) << "mode " << c.mode;
        EXPECT_NEAR(carers().meter->getValue(), c.expected, 1e-6) << "mode " << c.mode;
    }
    // Without the modifiers nothing is linked.
    core->setParameterNormalizedValue(handles::meter, 0.6f, true);
    carers().linker->sliderDragStarted(carers().gain.get());
    carers().gain->setValue(0.9, juce::sendNotificationSync);
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::meter), 0.6f, 1e-6f);
}

TEST_F(LinkedSliders, ReleasingTheModifiersMidDragEndsTheOtherGesturesAtTheNextChange)
{
    auto& content = carers();
    content.linker->setLinkMode(2);
    core->setParameterNormalizedValue(handles::meter, 0.6f, true);
    core->setParameterNormalizedValue(handles::gain, 0.3f, true);
    GestureRecorder recorder(*core);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    content.linker->sliderDragStarted(content.gain.get());
    // The linker holds a gesture open for meter during the drag; the key is the effect handle, a
    // semicolon and the name.
    EXPECT_EQ(recorder.open, (std::set<std::string>{"1;meter"}));
    content.gain->setValue(0.4, juce::sendNotificationSync);
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::meter), 0.7f, 1e-6f);

    juce::ModifierKeys::currentModifiers = {};
    // Clearing the keys sends nothing to the linker, so the gesture stays open until the next
    // change of value, which then moves gain alone.
    EXPECT_EQ(recorder.open.count("1;meter"), 1u);
    content.gain->setValue(0.5, juce::sendNotificationSync);
    EXPECT_TRUE(recorder.open.empty());
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::meter), 0.7f, 1e-6f);
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::gain), 0.5f, 1e-6f);
    // Pressed again: linking resumes from where the sliders stand.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    // Gain moves by 0.1 from 0.5, so meter goes from 0.7 to 0.8. Measured from the start of the
    // drag, 0.3 and 0.6, it would reach 0.9.
    content.gain->setValue(0.6, juce::sendNotificationSync);
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::meter), 0.8f, 1e-6f);
    content.linker->sliderDragEnded(content.gain.get());
    EXPECT_TRUE(recorder.open.empty());
    EXPECT_TRUE(recorder.faults.empty());
}

TEST_F(LinkedSliders, ALinkParameterLinksAndAGoneLinkerNoLongerListens)
{
    auto& content = carers();
    // With no modifiers set, the enabled parameter alone decides whether the sliders are linked.
    content.linker->setLinkModifiers(0);
    content.linker->setLinkParameter(core.get(), handles::enabled);
    ASSERT_TRUE(setup().getParameterBoolValue(handles::enabled));
    EXPECT_NEAR(linkedDrag(0, 0.6f, 0.3f, 0.45f), 0.45f, 1e-6f);
    core->setParameterBoolValue(handles::enabled, false, true);
    // linkedDrag still holds shift and the left button, yet meter stays at 0.6: the keys no longer
    // count.
    EXPECT_NEAR(linkedDrag(0, 0.6f, 0.3f, 0.45f), 0.6f, 1e-6f);

    // Gone in the middle of a drag: the other gesture ends, and the slider
    // no longer calls it (ASan would see a call into freed memory).
    core->setParameterBoolValue(handles::enabled, true, true);
    GestureRecorder recorder(*core);
    content.linker->sliderDragStarted(content.gain.get());
    // Deleting the linker must close meter's gesture and take it off the slider's listeners, as no
    // sliderDragEnded follows.
    content.linker.reset();
    EXPECT_TRUE(recorder.open.empty());
    content.gain->setValue(0.1, juce::sendNotificationSync);
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::meter), 0.6f, 1e-6f);
}

}  // namespace
}  // namespace testproduct
