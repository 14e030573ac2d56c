/*
 * Ties GUI widgets to plugin parameters and to the core's undo, preset name and dirty state, in
 * both directions. Core callbacks lead to a refresh, and the updateWidget methods read the current
 * setup and write to the widget, silently where it could notify, so that an update does not return
 * as a user edit. User actions arrive through the widget's listeners and go to the core by
 * parameter address. Most edits are bracketed by a parameter gesture, with the undo point pushed
 * after the gesture ends. Carers that listen to a widget deregister in their destructors, so the
 * widget must outlive its carer.
 */
#include "effects/plugin/ParameterWidgetCarers.h"

#include "foundation/Log.h"
#include "effects/plugin/ParameterWidgetRules.h"
#include "effects/plugin/PluginSetup.h"
#include "effects/gui/ProSlider.h"
#include "effects/gui/SpriteComponent.h"

namespace qz {

// The core must outlive the carer, because the destructor still calls it to deregister.
PluginWidgetCarer::PluginWidgetCarer(PluginCore& owner) : core(owner) { core.addListener(this); }

PluginWidgetCarer::~PluginWidgetCarer() { core.removeListener(this); }

// Single parameter.

SingleParameterWidgetCarer::SingleParameterWidgetCarer(PluginCore& owner, const ParameterAddress& parameter)
    : PluginWidgetCarer(owner), address(parameter)
{
}

// The address is replaced before the hook runs, so overrides of parameterAddressChanged already
// see the new parameter. Setting the same address again does nothing and rebuilds no items or
// ranges.
void SingleParameterWidgetCarer::setParameterAddress(const ParameterAddress& newAddress)
{
    if (newAddress == address)
        return;
    address = newAddress;
    parameterAddressChanged();
}

void SingleParameterWidgetCarer::pushUndoPoint(bool notify)
{
    // With automaticUndoPoints on, the carers record nothing themselves, so callers can call this
    // after any edit without checking the option.
    if (! hasParameter() || core.getOptions().automaticUndoPoints)
        return;
    auto* current = setup();
    // The undo point is named after the parameter's label, or its plain name while there is no
    // setup.
    core.addUndoPoint(current != nullptr ? current->getParameterLabel(address) : address.parameterName, notify);
}

void SingleParameterWidgetCarer::stateLoaded(PluginCore&, int)
{
    // Only a state load looks at the active flag; value and sync changes refresh the widget
    // regardless of it.
    if (active && hasParameter())
        refresh();
}

void SingleParameterWidgetCarer::parameterValueChanged(PluginCore&, const ParameterAddress& changed)
{
    if (hasParameter() && changed == address)
        refresh();
}

void SingleParameterWidgetCarer::parameterSyncChanged(PluginCore&, const ParameterAddress& changed)
{
    if (hasParameter() && changed == address)
        refresh();
}

// Answers 0 both without a setup and for a parameter without steps, and logs either case under the
// caller's action. Callers need to test for 0 only, before they clamp to steps - 1 or divide by
// the count.
int SingleParameterWidgetCarer::stepsFor(const char* action) const
{
    auto* current = setup();
    const int steps = current != nullptr ? current->getParameterNumSteps(address) : 0;
    if (steps <= 0)
        logError("Widget carer: %s on %d;%s, which has no steps\n", action, address.effectHandle,
                 address.parameterName.toRawUTF8());
    return juce::jmax(0, steps);
}

void SingleParameterWidgetCarer::setStepIndex(int index, const char* action)
{
    const int steps = stepsFor(action);
    if (steps == 0)
        return;
    // An index out of range is reported but still applied after clamping: with 4 steps, 7 sets
    // step 3 and -1 sets step 0.
    if (! juce::isPositiveAndBelow(index, steps))
        logError("Widget carer: %s gives step %d of %d;%s, which has %d steps\n", action, index,
                 address.effectHandle, address.parameterName.toRawUTF8(), steps);
    core.setParameterIndex(address, juce::jlimit(0, steps - 1, index), true);
}

// Menu.

ParameterMenuCarerBase::ParameterMenuCarerBase(PluginCore& owner, const ParameterAddress& parameter,
                                               juce::Button& menuButton)
    : SingleParameterWidgetCarer(owner, parameter), button(menuButton),
      self(std::make_shared<ParameterMenuCarerBase*>(this))
{
    button.addListener(this);
}

ParameterMenuCarerBase::~ParameterMenuCarerBase()
{
    // Clearing the shared pointer below makes a menu result that arrives later find no carer.
    button.removeListener(this);
    *self = nullptr;
    // A menu still open began a gesture that its result will not end now.
    if (menuPending)
        core.endParameterGesture(address, true);
}

juce::PopupMenu::Options ParameterMenuCarerBase::getPopupMenuOptions()
{
    return juce::PopupMenu::Options().withTargetComponent(menuTarget);
}

void ParameterMenuCarerBase::buttonClicked(juce::Button*)
{
    // An empty address has nothing to offer; an open menu answers first.
    if (! hasParameter() || menuPending)
        return;
    menu = std::make_unique<juce::PopupMenu>();
    // A popup menu is not a child of the button and would not inherit its look and feel, so it is
    // handed over here.
    menu->setLookAndFeel(menuLookAndFeel != nullptr ? menuLookAndFeel : &button.getLookAndFeel());
    fillMenu(*menu);
    // The gesture lasts as long as the menu is open. menuPending is set before the menu is shown,
    // since menuClosed ignores a result without it.
    core.beginParameterGesture(address, true);
    menuPending = true;
    // The menu answers asynchronously and may do so after the carer is gone, so the callback holds
    // a weak pointer to self instead of a bare this.
    menu->showMenuAsync(getPopupMenuOptions(), [alive = std::weak_ptr<ParameterMenuCarerBase*>(self)](int result) {
        if (const auto carer = alive.lock(); carer != nullptr && *carer != nullptr)
            (*carer)->menuClosed(result);
    });
}

void ParameterMenuCarerBase::menuClosed(int result)
{
    if (! menuPending)
        return;
    menuPending = false;
    // The choice is applied while the gesture is still open, and the undo point follows once it is
    // closed. A dismissed menu ends the gesture without an undo point. The menu is released last
    // because menuItemChosen works on it.
    const bool chosen = menu != nullptr && menuItemChosen(*menu, result);
    core.endParameterGesture(address, true);
    if (chosen)
        pushUndoPoint(true);
    menu.reset();
}

void ParameterValueMenuCarer::fillMenu(juce::PopupMenu& popup)
{
    auto* current = setup();
    if (current == nullptr)
        return;
    const int index = current->getParameterIndex(address);
    // Item ids are the step plus one, because JUCE reports 0 for a menu closed without a choice.
    // Step 0 is item 1, and a result of 3 sets step 2. The current step is ticked.
    for (int step = 0, steps = current->getParameterNumSteps(address); step < steps; ++step)
        popup.addItem(step + 1, current->getParameterStepText(address, step), true, step == index);
}

bool ParameterValueMenuCarer::menuItemChosen(juce::PopupMenu&, int result)
{
    if (result == 0)
        return false;
    setStepIndex(result - 1, "a value menu choice");
    return true;
}

// Buttons.

ParameterButtonCarerBase::ParameterButtonCarerBase(PluginCore& owner, const ParameterAddress& parameter,
                                                   juce::Button& carriedButton)
    : SingleParameterWidgetCarer(owner, parameter), button(carriedButton)
{
    // The button listener delivers the click, the mouse listener the press and release around it.
    // JUCE runs the button's own mouseUp before those of its listeners, so a click sent on release
    // still falls inside the gesture.
    button.addListener(this);
    button.addMouseListener(this, false);
}

ParameterButtonCarerBase::~ParameterButtonCarerBase()
{
    button.removeMouseListener(this);
    button.removeListener(this);
    // A carer destroyed during a press closes its gesture but records no undo point.
    if (gestureActive && hasParameter())
        core.endParameterGesture(address, true);
}

void ParameterButtonCarerBase::mouseDown(const juce::MouseEvent&)
{
    // The gestureActive test keeps a second press, from another finger for example, from opening a
    // second gesture that a single release would not balance.
    if (! button.isEnabled() || ! hasParameter() || gestureActive)
        return;
    core.beginParameterGesture(address, true);
    gestureActive = true;
}

void ParameterButtonCarerBase::mouseUp(const juce::MouseEvent&)
{
    // A press refused by mouseDown, on a disabled button or without a parameter, opened no
    // gesture, so its release has nothing to end or record.
    if (! gestureActive)
        return;
    gestureActive = false;
    if (! hasParameter())
        return;
    core.endParameterGesture(address, true);
    pushUndoPoint(true);
}

void ParameterCycleCarer::buttonClicked(juce::Button*)
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    // Wraps around after the last step: with 4 steps, 3 goes to 0. The test for steps above 0 also
    // protects the remainder from a division by zero.
    if (const int steps = stepsFor("a cycle button"); steps > 0)
        core.setParameterIndex(address, (current->getParameterIndex(address) + 1) % steps, true);
}

void ParameterSwitchCarer::setInverted(bool shouldInvert)
{
    if (shouldInvert == inverted)
        return;
    inverted = shouldInvert;
    refresh();
}

void ParameterSwitchCarer::updateWidget()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    const int kind = current->getParameterKind(address);
    // Comparing with inverted flips the state when inverted is set: a parameter that is on shows
    // as off. Besides on/off kinds, only a stepped parameter with exactly two steps is shown; for
    // others the toggle stays as it is.
    if (isOnOffKind(kind))
        button.setToggleState(current->getParameterBoolValue(address) != inverted, juce::dontSendNotification);
    else if (isSteppedKind(kind) && current->getParameterNumSteps(address) == 2)
        button.setToggleState((current->getParameterIndex(address) != 0) != inverted, juce::dontSendNotification);
}

void ParameterSwitchCarer::buttonClicked(juce::Button*)
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    // The button has to toggle itself on a click, as its state is read here as the new one. The
    // comparison undoes the inversion made by updateWidget: an inverted button now showing off
    // means on.
    const bool on = button.getToggleState() != inverted;
    const int kind = current->getParameterKind(address);
    if (isOnOffKind(kind))
        core.setParameterBoolValue(address, on, true);
    else if (isSteppedKind(kind) && current->getParameterNumSteps(address) == 2)
        core.setParameterIndex(address, on ? 1 : 0, true);
}

void ParameterSyncSwitchCarer::setInverted(bool shouldInvert)
{
    if (shouldInvert == inverted)
        return;
    inverted = shouldInvert;
    refresh();
}

void ParameterSyncSwitchCarer::updateWidget()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    // Shows whether the parameter is synced, not its value, so it needs no check of the
    // parameter's kind.
    button.setToggleState(current->isParameterSynced(address) != inverted, juce::dontSendNotification);
}

void ParameterSyncSwitchCarer::buttonClicked(juce::Button*)
{
    if (hasParameter())
        core.setParameterSynced(address, button.getToggleState() != inverted, true);
}

ParameterRadioCarer::ParameterRadioCarer(PluginCore& owner, const ParameterAddress& parameter, int index,
                                         juce::Button& radioButton)
    : ParameterButtonCarerBase(owner, parameter, radioButton), radioIndex(index)
{
}

void ParameterRadioCarer::setRadioIndex(int index)
{
    radioIndex = index;
    refresh();
}

// Affects later clicks only, so the widget needs no refresh, unlike after setRadioIndex.
void ParameterRadioCarer::setSecondClickValue(bool enable, int index)
{
    secondClickEnabled = enable;
    secondClickIndex = index;
}

void ParameterRadioCarer::updateWidget()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    button.setToggleState(current->getParameterIndex(address) == radioIndex, juce::dontSendNotification);
}

void ParameterRadioCarer::buttonClicked(juce::Button*)
{
    auto* current = setup();
    // A click that leaves the button off sets nothing; the parameter changes only through the
    // button that is on.
    if (! hasParameter() || current == nullptr || ! button.getToggleState())
        return;
    // The index is read before the write, so equality means this step was already selected. With
    // radio index 2 and second-click index 0, the first click sets step 2 and the next one step 0.
    const bool again = secondClickEnabled && current->getParameterIndex(address) == radioIndex;
    setStepIndex(again ? secondClickIndex : radioIndex, "a radio button");
}

SetParameterButtonCarer::SetParameterButtonCarer(PluginCore& owner, const ParameterAddress& parameter,
                                                 const juce::var& valueToSet, juce::Button& carriedButton)
    : ParameterButtonCarerBase(owner, parameter, carriedButton), value(valueToSet)
{
}

void SetParameterButtonCarer::buttonClicked(juce::Button*)
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    // The parameter's kind decides how the stored value is converted: a value of 1 becomes 1.0,
    // true, step 1 or the text "1". An out-of-range step is clamped by setStepIndex, and a kind
    // not listed here is left alone.
    const int kind = current->getParameterKind(address);
    if (kind == kParameterEngineContinuous || kind == kParameterFloat || kind == kParameterEvent)
        core.setParameterUserValue(address, static_cast<float>(static_cast<double>(value)), true);
    else if (isOnOffKind(kind))
        core.setParameterBoolValue(address, static_cast<bool>(value), true);
    else if (isSteppedKind(kind))
        setStepIndex(static_cast<int>(value), "a set-parameter button");
    else if (kind == kParameterString)
        core.setParameterStringValue(address, value.toString(), true);
}

// Sprites and labels.

ParameterSpriteCarer::ParameterSpriteCarer(PluginCore& owner, const ParameterAddress& parameter,
                                           SpriteComponent& shown)
    : SingleParameterWidgetCarer(owner, parameter), sprite(shown)
{
}

void ParameterSpriteCarer::updateWidget()
{
    auto* current = setup();
    // A sprite without frames has to be skipped, because the upper limit below would become -1.
    const int frames = sprite.getSprite().getNumFrames();
    if (! hasParameter() || current == nullptr || frames == 0)
        return;
    // A parameter with more steps than the sprite has frames stays on the last one: step 5 with 4
    // frames shows frame 3.
    sprite.setFrame(juce::jlimit(0, frames - 1, current->getParameterIndex(address)));
}

ParameterSyncSpriteCarer::ParameterSyncSpriteCarer(PluginCore& owner, const ParameterAddress& parameter,
                                                   SpriteComponent& shown)
    : SingleParameterWidgetCarer(owner, parameter), sprite(shown)
{
}

void ParameterSyncSpriteCarer::updateWidget()
{
    auto* current = setup();
    const int frames = sprite.getSprite().getNumFrames();
    if (! hasParameter() || current == nullptr || frames == 0)
        return;
    // Frame 1 stands for synced and frame 0 for not synced; a sprite with a single frame shows it
    // in both states.
    sprite.setFrame(juce::jmin(frames - 1, current->isParameterSynced(address) ? 1 : 0));
}

ParameterDisplayCarer::ParameterDisplayCarer(PluginCore& owner, const ParameterAddress& parameter,
                                             juce::Label& shown)
    : SingleParameterWidgetCarer(owner, parameter), label(shown)
{
}

void ParameterDisplayCarer::setWithUnit(bool shouldShowUnit)
{
    if (shouldShowUnit == withUnit)
        return;
    // The unit changes only the displayed text, so a refresh is enough.
    withUnit = shouldShowUnit;
    refresh();
}

void ParameterDisplayCarer::updateWidget()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    label.setText(current->getParameterValueText(address, withUnit), juce::dontSendNotification);
}

// Slider.

ParameterSliderCarer::ParameterSliderCarer(PluginCore& owner, const ParameterAddress& parameter,
                                           juce::Slider& carriedSlider)
    : SingleParameterWidgetCarer(owner, parameter), slider(carriedSlider)
{
    configureRange();
    slider.addListener(this);
    // The slider listener delivers values and drags. The mouse listener adds the release, exit and
    // wheel events that decide when undo points are made.
    slider.addMouseListener(this, false);
}

ParameterSliderCarer::~ParameterSliderCarer()
{
    slider.removeMouseListener(this);
    slider.removeListener(this);
    stopTimer();
}

void ParameterSliderCarer::configureRange()
{
    auto* proSlider = dynamic_cast<ProSlider*>(&slider);
    // The slider's own limits are kept in every branch; only the interval between values depends
    // on the parameter.
    const double minimum = slider.getMinimum();
    const double maximum = slider.getMaximum();
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
    {
        // An interval of 0 makes the slider continuous. Without a parameter there is no default to
        // return to, so resetting is switched off.
        slider.setRange(minimum, maximum, 0.0);
        if (proSlider != nullptr)
            proSlider->setResetEnabled(false);
        return;
    }
    // When no interval is answered, the slider keeps the one it has.
    if (const auto interval = sliderIntervalFor(*current, address, minimum, maximum))
        slider.setRange(minimum, maximum, *interval);
    if (proSlider != nullptr)
        proSlider->setDefaultValue(current->getParameterDefaultNormalizedValue(address));
}

void ParameterSliderCarer::updateWidget()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    // The slider holds the normalized value itself, and sliderValueChanged sends it back
    // unconverted, so its limits must be in normalized units.
    slider.setValue(static_cast<double>(current->getParameterNormalizedValue(address)), juce::dontSendNotification);
}

void ParameterSliderCarer::parameterAddressChanged()
{
    refresh();
    configureRange();
}

void ParameterSliderCarer::parameterSyncChanged(PluginCore& owner, const ParameterAddress& changed)
{
    SingleParameterWidgetCarer::parameterSyncChanged(owner, changed);
    // The interval is worked out again, since the one found before the sync change may no longer
    // fit the parameter.
    if (hasParameter() && changed == address)
        configureRange();
}

void ParameterSliderCarer::sliderValueChanged(juce::Slider*)
{
    if (hasParameter())
        core.setParameterNormalizedValue(address, static_cast<float>(slider.getValue()), true);
}

void ParameterSliderCarer::sliderDragStarted(juce::Slider*)
{
    if (hasParameter())
        core.beginParameterGesture(address, true);
}

void ParameterSliderCarer::sliderDragEnded(juce::Slider*)
{
    if (hasParameter())
        core.endParameterGesture(address, true);
}

// A press closes a wheel run still waiting for its timer, so the wheel steps and the drag get
// separate undo points.
void ParameterSliderCarer::mouseDown(const juce::MouseEvent&) { endWheelGesture(); }

// JUCE calls the slider's own mouseUp first, so the drag gesture has ended by the time the undo
// point is pushed.
void ParameterSliderCarer::mouseUp(const juce::MouseEvent&) { pushUndoPoint(true); }

void ParameterSliderCarer::mouseExit(const juce::MouseEvent&) { endWheelGesture(); }

void ParameterSliderCarer::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f)
        return;
    // Each movement restarts the timer, so a run of wheel steps becomes one undo point, made
    // kWheelGestureMs after the last step or earlier on a press or when the mouse leaves. The flag
    // covers the undo point only; it opens no gesture in the core.
    wheelGestureActive = true;
    startTimer(kWheelGestureMs);
}

void ParameterSliderCarer::timerCallback() { endWheelGesture(); }

void ParameterSliderCarer::endWheelGesture()
{
    // Press, exit and timer all lead here, and the flag lets only the first of them record the
    // run.
    if (! wheelGestureActive)
        return;
    stopTimer();
    pushUndoPoint(true);
    wheelGestureActive = false;
}

// Combo box.

ParameterComboCarer::ParameterComboCarer(PluginCore& owner, const ParameterAddress& parameter,
                                         juce::ComboBox& carriedCombo)
    : SingleParameterWidgetCarer(owner, parameter), combo(carriedCombo)
{
    fillItems();
    combo.addListener(this);
    // The press lands on the box's label as often as on the box.
    combo.addMouseListener(this, true);
}

ParameterComboCarer::~ParameterComboCarer()
{
    stopTimer();
    combo.removeMouseListener(this);
    combo.removeListener(this);
    // A popup still open, or a change still on its way, will not reach the carer any more, so the
    // gesture is closed here without an undo point.
    if (gestureActive)
        core.endParameterGesture(address, true);
}

void ParameterComboCarer::fillItems()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    combo.clear(juce::dontSendNotification);
    // Items are added in step order, so an item's index is its step, which the rest of the carer
    // relies on. The ids start at 1 because a JUCE combo box does not accept 0.
    for (int step = 0, steps = current->getParameterNumSteps(address); step < steps; ++step)
        combo.addItem(current->getParameterStepText(address, step), step + 1);
}

void ParameterComboCarer::updateWidget()
{
    auto* current = setup();
    if (! hasParameter() || current == nullptr)
        return;
    const int index = current->getParameterIndex(address);
    // A step without an item leaves the selection unchanged.
    if (juce::isPositiveAndBelow(index, combo.getNumItems()))
        combo.setSelectedItemIndex(index, juce::dontSendNotification);
}

void ParameterComboCarer::parameterAddressChanged()
{
    refresh();
    fillItems();
}

void ParameterComboCarer::mouseDown(const juce::MouseEvent&)
{
    if (! hasParameter() || gestureActive)
        return;
    core.beginParameterGesture(address, true);
    gestureActive = true;
    // The popup gives no word when it closes without a choice: watch it.
    startTimer(kPopupCheckMs);
}

void ParameterComboCarer::timerCallback()
{
    // The timer keeps running while the popup is open and looks again every kPopupCheckMs.
    if (combo.isPopupActive())
        return;
    auto* current = setup();
    // A choice of another item is on its way as a change message.
    if (current != nullptr && combo.getSelectedItemIndex() != current->getParameterIndex(address))
        return;
    // Reached when the popup closed without a new choice. Picking the current item again also ends
    // here, as the combo box sends no change for it; nothing was edited, so no undo point is made.
    endGesture(false);
}

void ParameterComboCarer::endGesture(bool recordUndoPoint)
{
    stopTimer();
    // Both the timer and comboBoxChanged end the gesture; the flag makes sure it is ended once for
    // each beginning.
    if (! gestureActive)
        return;
    gestureActive = false;
    core.endParameterGesture(address, true);
    if (recordUndoPoint)
        pushUndoPoint(true);
}

void ParameterComboCarer::comboBoxChanged(juce::ComboBox*)
{
    if (! hasParameter())
        return;
    const int selected = combo.getSelectedItemIndex();
    // A change from the keyboard comes without a press: it gets its own gesture.
    if (! gestureActive)
    {
        core.beginParameterGesture(address, true);
        gestureActive = true;
    }
    // The index is -1 when no item is selected, for example after the box was cleared; then no
    // step is set and only the gesture is closed.
    if (selected >= 0)
        setStepIndex(selected, "a combo box choice");
    endGesture(true);
}

// Core state.

UndoRedoButtonCarer::UndoRedoButtonCarer(PluginCore& owner, juce::Button& carriedButton, bool redo)
    : PluginWidgetCarer(owner), button(carriedButton), isRedo(redo)
{
    button.addListener(this);
}

UndoRedoButtonCarer::~UndoRedoButtonCarer() { button.removeListener(this); }

// The click handler does not check again whether there is anything to undo or redo; disabling the
// button here is what holds such clicks back.
void UndoRedoButtonCarer::updateWidget() { button.setEnabled(isRedo ? core.canRedo() : core.canUndo()); }

void UndoRedoButtonCarer::buttonClicked(juce::Button*)
{
    if (isRedo)
        core.redo();
    else
        core.undo();
}

CurrentPresetNameDisplayCarer::CurrentPresetNameDisplayCarer(PluginCore& owner, juce::Label& shown)
    : PluginWidgetCarer(owner), label(shown)
{
}

// The core's name is the one it mirrors into its setup; during a state load
// the setup still holds the state's own.
void CurrentPresetNameDisplayCarer::updateWidget() { label.setText(core.getPresetName(), juce::dontSendNotification); }

CurrentPresetDirtyIndicatorCarer::CurrentPresetDirtyIndicatorCarer(PluginCore& owner, juce::Component& shown)
    : PluginWidgetCarer(owner), indicator(shown)
{
}

// Only the visibility is used, so any component can serve as the indicator. A visibility set
// elsewhere is overwritten at the next update.
void CurrentPresetDirtyIndicatorCarer::updateWidget() { indicator.setVisible(core.isDirty()); }

}  // namespace qz
