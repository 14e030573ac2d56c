/*
 * Connects widgets to parameters: a prepared widget is tagged with a control type and a parameter
 * address, and later events and updates work from these tags. User actions run from a JUCE
 * callback through the address to a setter of the core. The update methods go the other way, from
 * the setup to the widget, with JUCE's notifications off so that a refresh does not write back.
 * Four mouse helpers add gestures, the pop-up value editor, the tap button and right clicks; they
 * listen to the widgets, so the destructor detaches them before it destroys them.
 */
#include "effects/plugin/PluginEditorContent.h"

#include "effects/gui/ComponentHelpers.h"
#include "effects/gui/HackedTextEditor1.h"
#include "effects/runtime/LabelStyle.h"
#include "foundation/Log.h"
#include "effects/plugin/ParameterWidgetRules.h"
#include "effects/plugin/PluginPresetManagerComponent.h"
#include "effects/plugin/PluginSetup.h"
#include "effects/gui/SpriteComponent.h"

namespace qz {

namespace {

// Tests which characters occur, not their order. "-0.5" and "1e-3" pass, "12 ms" fails on its
// letters, and "-" fails for want of a digit.
bool isNumber(const juce::String& text)
{
    const juce::String trimmed = text.trim();
    return trimmed.isNotEmpty() && trimmed.containsOnly("0123456789.-+eE")
           && trimmed.containsAnyOf("0123456789");
}

}  // namespace

PluginEditorContent::PluginEditorContent(PluginCore& owner, const EditorContentOptions& options)
    : PluginSimpleEditorContent(owner, options),
      beginEndHelper(std::make_unique<SwitchOrButtonBeginEndChangeHelper>(*this)),
      editorHelper(std::make_unique<ParameterEditorVisibilityHelper>(*this)),
      tapHelper(std::make_unique<ParameterTapButtonVisibilityHelper>(*this)),
      rightClickHelper(std::make_unique<ParameterControlRightClickHelper>(*this)),
      tapDetector(std::make_unique<TapDetector>())
{
}

// The order matters: the tap button is hidden while its helper still exists, then each surviving
// widget loses its listeners, and only then are the helpers destroyed. The editor helper also
// hides an editor that is still open when it goes.
PluginEditorContent::~PluginEditorContent()
{
    tapHelper->hideTapButton(true);
    // Widgets the product keeps beyond the content must not call back into it.
    for (auto& widget : prepared)
    {
        auto* component = widget.getComponent();
        if (component == nullptr)
            continue;
        if (auto* slider = dynamic_cast<juce::Slider*>(component))
            slider->removeListener(this);
        if (auto* button = dynamic_cast<juce::Button*>(component))
            button->removeListener(this);
        if (auto* editor = dynamic_cast<juce::TextEditor*>(component))
            editor->removeListener(this);
        if (auto* combo = dynamic_cast<juce::ComboBox*>(component))
            combo->removeListener(this);
        // Not every widget was given all four helpers; removing a mouse listener that was never
        // added does nothing in JUCE, so one loop serves them all.
        for (juce::MouseListener* helper : std::initializer_list<juce::MouseListener*>{
                 rightClickHelper.get(), tapHelper.get(), editorHelper.get(), beginEndHelper.get()})
            component->removeMouseListener(helper);
    }
    rightClickHelper.reset();
    tapHelper.reset();
    editorHelper.reset();
    beginEndHelper.reset();
}

// The clock goes in through the constructor, so the detector is replaced. The number of taps and
// the longest interval are read first and set on the new one, which keeps a configuration made
// earlier.
void PluginEditorContent::setTapClock(TapDetector::Clock clock)
{
    const int taps = tapDetector->getNumTaps();
    const int interval = tapDetector->getMaxInterval();
    tapDetector = std::make_unique<TapDetector>(std::move(clock));
    tapDetector->setNumTaps(taps);
    tapDetector->setMaxInterval(interval);
}

// A component without an address yields a default one, which callers recognise with isNone().
// Returning {} rather than the local keeps out whatever a failed read may have written to it.
ParameterAddress PluginEditorContent::addressOf(const juce::Component& component)
{
    ParameterAddress address;
    if (! getParameterAddress(address, component))
        return {};
    return address;
}

// Factories and prepare steps.

void PluginEditorContent::prepare(juce::Component& widget, const ParameterAddress& address, const char* type)
{
    setControlType(type, widget);
    setParameterAddress(address, widget);
    prepared.addIfNotAlreadyThere(&widget);
}

void PluginEditorContent::addHelpers(juce::Component& widget, std::initializer_list<juce::MouseListener*> helpers)
{
    for (auto* helper : helpers)
        widget.addMouseListener(helper, false);
}

// No begin/end helper here: sliderDragStarted and sliderDragEnded bracket the gesture, and the
// mouse helper would add a second pair for the same drag.
void PluginEditorContent::prepareSlider(juce::Slider& slider, const ParameterAddress& address)
{
    prepare(slider, address, controlType::slider);
    slider.addListener(this);
    addHelpers(slider, {editorHelper.get(), tapHelper.get(), rightClickHelper.get()});
}

// The begin/end helper opens the gesture on mouse down and closes it on mouse up. JUCE lets a
// button handle the release before its mouse listeners hear it, so a click that fires on release
// sets its value inside the gesture.
void PluginEditorContent::prepareButton(juce::Button& button, const ParameterAddress& address)
{
    prepare(button, address, controlType::button);
    button.addListener(this);
    addHelpers(button, {beginEndHelper.get(), rightClickHelper.get()});
}

void PluginEditorContent::prepareTallyButton(TallyButton& button, const ParameterAddress& address)
{
    prepare(button, address, controlType::tally);
    button.addListener(this);
    addHelpers(button, {beginEndHelper.get(), rightClickHelper.get()});
}

// The tag alone is not enough: buttonClicked handles a switch only if clicking toggles it, so a
// button passed in directly must have that set.
void PluginEditorContent::prepareSwitch(juce::Button& button, const ParameterAddress& address)
{
    prepare(button, address, controlType::switchControl);
    button.addListener(this);
    addHelpers(button, {beginEndHelper.get(), rightClickHelper.get()});
}

void PluginEditorContent::prepareSyncSwitch(juce::Button& button, const ParameterAddress& address)
{
    prepare(button, address, controlType::syncSwitch);
    button.addListener(this);
    addHelpers(button, {beginEndHelper.get(), rightClickHelper.get()});
}

// The step index is stored on the button and read back on a click; the buttons of one parameter
// share the address and differ in this index.
void PluginEditorContent::prepareRadioButton(juce::Button& button, const ParameterAddress& address, int stepIndex)
{
    prepare(button, address, controlType::radio);
    setRadioIndex(stepIndex, button);
    button.addListener(this);
    addHelpers(button, {beginEndHelper.get(), rightClickHelper.get()});
}

void PluginEditorContent::prepareDisplay(juce::Label& label, const ParameterAddress& address)
{
    prepare(label, address, controlType::display);
    addHelpers(label, {editorHelper.get(), rightClickHelper.get()});
}

void PluginEditorContent::prepareValueEditor(juce::TextEditor& editor, const ParameterAddress& address)
{
    prepare(editor, address, controlType::editor);
    editor.addListener(this);
}

// The tap helper sits on the button as well as on the slider, so moving the mouse from one to the
// other counts as staying with the same parameter and the button is not hidden.
void PluginEditorContent::prepareTapButton(juce::Button& button, const ParameterAddress& address)
{
    prepare(button, address, controlType::tap);
    button.addListener(this);
    addHelpers(button, {beginEndHelper.get(), tapHelper.get(), rightClickHelper.get()});
}

// comboBoxChanged opens and closes its own gesture, so the begin/end helper is left out.
void PluginEditorContent::prepareCombo(juce::ComboBox& combo, const ParameterAddress& address)
{
    prepare(combo, address, controlType::combo);
    combo.addListener(this);
    addHelpers(combo, {rightClickHelper.get()});
}

std::unique_ptr<ProSlider> PluginEditorContent::createSlider(const ParameterAddress& address,
                                                             const juce::String& name,
                                                             const ProSlider::Settings& settings)
{
    auto slider = ProSlider::create(name, settings);
    prepareSlider(*slider, address);
    return slider;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createButton(const ParameterAddress& address,
                                                                  const juce::String& name,
                                                                  const RichTextButton::Settings& settings)
{
    auto button = RichTextButton::create(name, settings);
    prepareButton(*button, address);
    return button;
}

std::unique_ptr<TallyButton> PluginEditorContent::createTallyButton(const ParameterAddress& address,
                                                                    const juce::String& name,
                                                                    const SpriteStrip& strip)
{
    auto button = std::make_unique<TallyButton>(name, strip);
    prepareTallyButton(*button, address);
    return button;
}

// A juce::ToggleButton flips its state on a click by itself, so it meets the condition
// buttonClicked sets for switches without the setting that createToggling forces.
std::unique_ptr<juce::ToggleButton> PluginEditorContent::createToggleSwitch(const ParameterAddress& address,
                                                                           const juce::String& text)
{
    auto button = std::make_unique<juce::ToggleButton>(text);
    prepareSwitch(*button, address);
    return button;
}

// Switches and radio buttons toggle themselves: their new state is the value.
std::unique_ptr<RichTextButton> PluginEditorContent::createToggling(const juce::String& name,
                                                                    const RichTextButton::Settings& settings)
{
    auto toggling = settings;
    toggling.clickingTogglesState = true;
    return RichTextButton::create(name, toggling);
}

std::unique_ptr<RichTextButton> PluginEditorContent::createSwitch(const ParameterAddress& address,
                                                                  const juce::String& name,
                                                                  const RichTextButton::Settings& settings)
{
    auto button = createToggling(name, settings);
    prepareSwitch(*button, address);
    return button;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createSyncSwitch(const ParameterAddress& address,
                                                                      const juce::String& name,
                                                                      const RichTextButton::Settings& settings)
{
    auto button = createToggling(name, settings);
    prepareSyncSwitch(*button, address);
    return button;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createRadioButton(const ParameterAddress& address,
                                                                       int stepIndex, const juce::String& name,
                                                                       const RichTextButton::Settings& settings)
{
    auto button = createToggling(name, settings);
    prepareRadioButton(*button, address, stepIndex);
    return button;
}

std::unique_ptr<juce::Label> PluginEditorContent::createDisplay(const ParameterAddress& address,
                                                                const juce::String& name, const LabelStyle& style)
{
    auto label = createLabel(name, style);
    prepareDisplay(*label, address);
    return label;
}

std::unique_ptr<juce::TextEditor> PluginEditorContent::createValueEditor(const ParameterAddress& address,
                                                                         const juce::String& name,
                                                                         const TextEditorSettings& settings)
{
    auto editor = createTextEditor(name, settings);
    prepareValueEditor(*editor, address);
    return editor;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createTapButton(const ParameterAddress& address,
                                                                     const juce::String& name,
                                                                     const RichTextButton::Settings& settings)
{
    auto button = RichTextButton::create(name, settings);
    prepareTapButton(*button, address);
    return button;
}

std::unique_ptr<juce::ComboBox> PluginEditorContent::createCombo(const ParameterAddress& address,
                                                                 const juce::String& name)
{
    auto combo = std::make_unique<juce::ComboBox>(name);
    prepareCombo(*combo, address);
    return combo;
}

// Update helpers.

void PluginEditorContent::updateSlider(const ParameterAddress& address)
{
    auto* slider = findSlider(address);
    auto* setup = getCore().getSetup();
    if (slider == nullptr || setup == nullptr)
        return;
    // The interval goes in before the value because setValue snaps to the interval in force; in
    // the other order the value would first be snapped to the old one.
    if (const auto interval = sliderIntervalFor(*setup, address, slider->getMinimum(), slider->getMaximum()))
        slider->setRange(slider->getMinimum(), slider->getMaximum(), *interval);
    // The slider works in normalized values, the scale sliderValueChanged sends to the core. With
    // a notification this value would go straight back there.
    slider->setValue(setup->getParameterNormalizedValue(address), juce::dontSendNotification);
    if (auto* proSlider = dynamic_cast<ProSlider*>(slider))
        proSlider->setDefaultValue(setup->getParameterDefaultNormalizedValue(address));
}

void PluginEditorContent::updateTallyButton(const ParameterAddress& address)
{
    auto* button = findTallyButton(address);
    auto* setup = getCore().getSetup();
    if (button == nullptr || setup == nullptr)
        return;
    button->setCount(setup->getParameterIndex(address));
    button->refreshFrame();
    button->repaint();
}

void PluginEditorContent::updateSwitch(const ParameterAddress& address, bool withText)
{
    auto* button = findSwitch(address);
    auto* setup = getCore().getSetup();
    if (button == nullptr || setup == nullptr)
        return;
    button->setToggleState(setup->getParameterBoolValue(address), juce::dontSendNotification);
    if (withText)
        button->setButtonText(setup->getParameterValueText(address, true));
}

void PluginEditorContent::updateSyncSwitch(const ParameterAddress& address)
{
    auto* button = findSyncSwitch(address);
    auto* setup = getCore().getSetup();
    if (button == nullptr || setup == nullptr)
        return;
    button->setToggleState(setup->isParameterSynced(address), juce::dontSendNotification);
}

void PluginEditorContent::updateRadioButtons(const ParameterAddress& address)
{
    auto* setup = getCore().getSetup();
    if (setup == nullptr)
        return;
    // Only the button of the current step is switched on; JUCE turns off the others if they share
    // a radio group. An index without a button changes nothing.
    if (auto* button = findRadioButton(address, setup->getParameterIndex(address)))
        button->setToggleState(true, juce::dontSendNotification);
}

void PluginEditorContent::updateDisplay(const ParameterAddress& address, bool withUnit)
{
    auto* label = findDisplay(address);
    auto* setup = getCore().getSetup();
    if (label == nullptr || setup == nullptr)
        return;
    label->setText(setup->getParameterValueText(address, withUnit), juce::dontSendNotification);
}

void PluginEditorContent::updateValueEditor(const ParameterAddress& address)
{
    auto* editor = findValueEditor(address);
    auto* setup = getCore().getSetup();
    if (editor == nullptr || setup == nullptr)
        return;
    // The unit is left out because textEditorReturnKeyPressed takes only text made of number
    // characters; "0.5 s" would be refused.
    editor->setText(setup->getParameterValueText(address, false), juce::dontSendNotification);
}

void PluginEditorContent::updateCombo(const ParameterAddress& address)
{
    auto* combo = findCombo(address);
    auto* setup = getCore().getSetup();
    if (combo == nullptr || setup == nullptr)
        return;
    const int index = setup->getParameterIndex(address);
    // Items stand in step order. With three items the indices 0 to 2 select one; 3 or a negative
    // index leaves the selection as it was.
    if (juce::isPositiveAndBelow(index, combo->getNumItems()))
        combo->setSelectedItemIndex(index, juce::dontSendNotification);
}

void PluginEditorContent::updateSprite(const ParameterAddress& address)
{
    auto* sprite = findSprite(address);
    auto* setup = getCore().getSetup();
    if (sprite == nullptr || setup == nullptr)
        return;
    const int index = setup->getParameterIndex(address);
    if (juce::isPositiveAndBelow(index, sprite->getSprite().getNumFrames()))
        sprite->setFrame(index);
}

// Widget events.

juce::Label* PluginEditorContent::draggingDisplay(const ParameterAddress& address)
{
    return showsDisplayWhileDragging(address) ? findDisplay(address) : nullptr;
}

void PluginEditorContent::sliderValueChanged(juce::Slider* slider)
{
    const auto address = addressOf(*slider);
    if (! address.isNone())
        getCore().setParameterNormalizedValue(address, static_cast<float>(slider->getValue()), true);
}

void PluginEditorContent::sliderDragStarted(juce::Slider* slider)
{
    const auto address = addressOf(*slider);
    if (address.isNone())
        return;
    getCore().beginParameterGesture(address, true);
    if (auto* display = draggingDisplay(address))
    {
        display->setVisible(true);
        display->toFront(false);
    }
}

void PluginEditorContent::sliderDragEnded(juce::Slider* slider)
{
    const auto address = addressOf(*slider);
    if (address.isNone())
        return;
    getCore().endParameterGesture(address, true);
    if (auto* display = draggingDisplay(address))
        display->setVisible(false);
}

void PluginEditorContent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const auto address = addressOf(editor);
    if (address.isNone())
        return;
    const juce::String text = editor.getText();
    if (! isNumber(text))
    {
        logError("Editor content: '%s' is no number for %d;%s\n", text.toRawUTF8(), address.effectHandle,
                 address.parameterName.toRawUTF8());
        refreshParameter(address);
        return;
    }
    getCore().setParameterUserValue(address, text.getFloatValue(), true);
}

// Returns 0, after logging the action, when there is no setup or the parameter has no steps.
// Callers must stop on 0: the highest index would be -1, and the step button would take a
// remainder by zero.
int PluginEditorContent::stepsFor(const ParameterAddress& address, const char* action)
{
    auto* setup = getCore().getSetup();
    const int steps = setup != nullptr ? setup->getParameterNumSteps(address) : 0;
    if (steps <= 0)
        logError("Editor content: %s on %d;%s, which has no steps\n", action, address.effectHandle,
                 address.parameterName.toRawUTF8());
    return juce::jmax(0, steps);
}

void PluginEditorContent::comboBoxChanged(juce::ComboBox* combo)
{
    const auto address = addressOf(*combo);
    const int selected = combo->getSelectedItemIndex();
    if (address.isNone() || selected < 0)
        return;
    // Asked before the gesture begins, so that the early return leaves none open.
    const int steps = stepsFor(address, "a combo box choice");
    if (steps == 0)
        return;
    auto& core = getCore();
    core.beginParameterGesture(address, true);
    // The combo box may hold more items than the parameter has steps: with 4 steps, item index 4
    // becomes 3.
    core.setParameterIndex(address, juce::jmin(selected, steps - 1), true);
    core.endParameterGesture(address, true);
}

// Chooses the action from the control type first and the parameter kind second. Widgets that
// toggle themselves are finished in the first branch, where their new state is the value. The
// others get theirs from the setup, a value stored on the button, the button's own count or the
// timing of the clicks.
void PluginEditorContent::buttonClicked(juce::Button* button)
{
    const auto address = addressOf(*button);
    auto* setup = getCore().getSetup();
    if (address.isNone() || setup == nullptr)
        return;
    juce::String type;
    getControlType(type, *button);
    auto& core = getCore();

    if (button->getClickingTogglesState()
        && (type == controlType::switchControl || type == controlType::syncSwitch || type == controlType::radio))
    {
        // JUCE flips the state before it calls the listeners, so this is the state after the
        // click.
        const bool on = button->getToggleState();
        if (type == controlType::switchControl)
            core.setParameterBoolValue(address, on, true);
        else if (type == controlType::syncSwitch)
            core.setParameterSynced(address, on, true);
        else if (int index = 0; on && getRadioIndex(index, *button))
        {
            // Only a button that goes on gets here, so one that goes off does not send its step. A
            // stored index beyond the last step is limited: 7 with 4 steps becomes 3.
            if (const int steps = stepsFor(address, "a radio button"); steps > 0)
                core.setParameterIndex(address, juce::jlimit(0, steps - 1, index), true);
        }
        return;
    }

    const int kind = setup->getParameterKind(address);
    if (type == controlType::button)
    {
        if (isOnOffKind(kind))
            core.setParameterBoolValue(address, ! setup->getParameterBoolValue(address), true);
        else if (isSteppedKind(kind))
        {
            // Advances one step and wraps: with 4 steps, index 2 goes to 3, and index 3 goes to (3
            // + 1) % 4 = 0.
            if (const int steps = stepsFor(address, "a step button"); steps > 0)
                core.setParameterIndex(address, (setup->getParameterIndex(address) + 1) % steps, true);
        }
        else if (float value = 0.0f; kind == kParameterEvent && getEventValue(value, *button))
            core.setParameterUserValue(address, value, true);
    }
    else if (type == controlType::tally)
    {
        auto* tally = dynamic_cast<TallyButton*>(button);
        // The button's count is limited to the parameter's steps: a count of 5 with 4 steps gives
        // index 3.
        if (tally != nullptr && (isOnOffKind(kind) || isSteppedKind(kind)))
            if (const int steps = stepsFor(address, "a tally button"); steps > 0)
                core.setParameterIndex(address, juce::jlimit(0, steps - 1, tally->getCount()), true);
    }
    else if (type == controlType::tap)
        handleTap(*button, address);
}

void PluginEditorContent::handleTap(juce::Button& button, const ParameterAddress& address)
{
    // A tap button left over from a parameter that lost it counts nothing.
    if (&button == tapHelper->getShownButton() && tapHelper->getShownAddress().has_value()
        && ! hasTapButton(*tapHelper->getShownAddress()))
        return;
    // Taps count for one parameter at a time: moving to another one starts a new series, so the
    // pause between the two is not taken for a tempo.
    if (address != lastTapped)
    {
        tapDetector->reset();
        lastTapped = address;
    }
    tapDetector->tap();
    auto* setup = getCore().getSetup();
    if (! tapDetector->isReady() || setup == nullptr)
        return;
    const int kind = setup->getParameterKind(address);
    // Only a continuous parameter, or a syncable one that is not synced now, takes a tapped value;
    // for the rest the taps are counted without effect.
    if (kind != kParameterEngineContinuous && ! (kind == kParameterEngineSyncable && ! setup->isParameterSynced(address)))
        return;
    const juce::String unit = setup->getParameterUnit(address);
    // Taps half a second apart give 0.5 for a parameter in seconds and 2 for one in hertz. With
    // another unit nothing is written.
    if (unit == "s")
        getCore().setParameterUserValue(address, tapDetector->getSecondsPerTap(), true);
    else if (unit == "Hz")
        getCore().setParameterUserValue(address, tapDetector->getTapsPerSecond(), true);
}

// Core notifications.

// The core's names are the ones it mirrors into its setup; during a state
// load the setup still holds the state's own.
void PluginEditorContent::showCurrentPresetInPanel()
{
    if (presetPanel == nullptr)
        return;
    presetPanel->selectPresetById(getCore().getPresetIdentifier());
    presetPanel->showPresetName(getCore().getPresetName());
}

void PluginEditorContent::stateLoaded(PluginCore& core, int reason)
{
    PluginSimpleEditorContent::stateLoaded(core, reason);
    tapHelper->hideTapButton(true);
    // An undo step changes values, not the preset the user works on.
    if (reason != PluginCore::kReasonUndo)
        showCurrentPresetInPanel();
    // Runs for undo steps too, unlike the update of the preset panel above.
    afterUndoHistoryChange(core);
}

void PluginEditorContent::presetNameChanged(PluginCore&) { showCurrentPresetInPanel(); }

void PluginEditorContent::dirtyChanged(PluginCore& core)
{
    if (presetPanel != nullptr)
        presetPanel->setDirtyShown(core.isDirty());
}

// Mouse helpers.

void PluginEditorContent::SwitchOrButtonBeginEndChangeHelper::mouseDown(const juce::MouseEvent& event)
{
    if (event.eventComponent == nullptr)
        return;
    if (const auto address = addressOf(*event.eventComponent); ! address.isNone())
        content.getCore().beginParameterGesture(address, true);
}

void PluginEditorContent::SwitchOrButtonBeginEndChangeHelper::mouseUp(const juce::MouseEvent& event)
{
    if (event.eventComponent == nullptr)
        return;
    // JUCE sends the release to the component that took the press, even if the mouse has left it
    // by then, so the gesture is closed in that case too.
    if (const auto address = addressOf(*event.eventComponent); ! address.isNone())
        content.getCore().endParameterGesture(address, true);
}

void PluginEditorContent::ParameterControlRightClickHelper::mouseUp(const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    // Acts on release, and only inside the widget, so dragging off before letting go cancels.
    // isPopupMenu() also covers ctrl-click on macOS.
    if (component == nullptr || ! event.mods.isPopupMenu() || ! wasWithin(event, component->getLocalBounds()))
        return;
    if (const auto address = addressOf(*component); ! address.isNone())
        content.parameterControlRightClicked(*component, address);
}

PluginEditorContent::ParameterEditorVisibilityHelper::~ParameterEditorVisibilityHelper() { hideEditor(); }

// Opens the value editor that belongs to the double-clicked widget's parameter. At most one is
// open at a time, kept in shown, and the helper's listeners are attached to it only while it is
// open.
void PluginEditorContent::ParameterEditorVisibilityHelper::mouseDoubleClick(const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    if (component == nullptr || ! component->isEnabled() || ! event.mods.isLeftButtonDown())
        return;
    const auto address = addressOf(*component);
    if (address.isNone() || ! content.hasValueEditor(address))
        return;
    auto* editor = content.findValueEditor(address);
    // As a global listener the helper hears the same double click twice.
    if (editor == nullptr || editor == shown)
        return;
    hideEditor();
    shown = editor;
    editor->setVisible(true);
    editor->toFront(true);
    // Three ways to learn that the editor should go: the loss of its focus, its deletion, and a
    // mouse press elsewhere in the application's own windows.
    editor->addListener(this);
    editor->addComponentListener(this);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

void PluginEditorContent::ParameterEditorVisibilityHelper::mouseDown(const juce::MouseEvent& event)
{
    // While an editor is open, this hears presses on other components too. A press inside the
    // editor keeps it open; the test uses screen coordinates because the event may be relative to
    // another component.
    if (shown == nullptr || shown->getScreenBounds().contains(event.getScreenPosition()))
        return;
    // Dropping the focus may already reach hideEditor through textEditorFocusLost; the call below
    // then finds nothing shown and returns.
    juce::Component::unfocusAllComponents();
    // An editor that never had the focus hears no focus loss.
    hideEditor();
}

// Closing writes nothing: typed text takes effect on the return key, which the content itself
// listens for.
void PluginEditorContent::ParameterEditorVisibilityHelper::textEditorFocusLost(juce::TextEditor&) { hideEditor(); }

void PluginEditorContent::ParameterEditorVisibilityHelper::componentBeingDeleted(juce::Component& component)
{
    if (&component != shown)
        return;
    shown->removeListener(this);
    shown->removeComponentListener(this);
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // Keeps a later hideEditor from touching the deleted editor.
    shown = nullptr;
}

void PluginEditorContent::ParameterEditorVisibilityHelper::hideEditor()
{
    if (shown == nullptr)
        return;
    auto* editor = shown;
    // Cleared first, because hiding a focused editor makes it lose the focus, and a call that
    // comes back here must find nothing to do.
    shown = nullptr;
    editor->removeListener(this);
    editor->removeComponentListener(this);
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    editor->setVisible(false);
}

PluginEditorContent::ParameterTapButtonVisibilityHelper::~ParameterTapButtonVisibilityHelper()
{
    stopTimer();
    animator.cancelAllAnimations(false);
}

// Entering a slider shows the tap button of its parameter; entering the button itself runs through
// the same steps and keeps it. The timer, not mouseExit, decides when it goes.
void PluginEditorContent::ParameterTapButtonVisibilityHelper::mouseEnter(const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    if (component == nullptr || ! component->isEnabled())
        return;
    const auto address = addressOf(*component);
    if (address.isNone() || ! content.hasTapButton(address))
        return;
    auto* button = content.findTapButton(address);
    if (button == nullptr)
        return;
    if (shownButton != nullptr && shownButton.getComponent() != button)
        hideTapButton(false);
    shownAddress = address;
    shownButton = button;
    // The button may still be fading from an earlier hide. The fade is dropped without jumping to
    // its end, and the alpha is set back because a fade takes it down to zero.
    animator.cancelAnimation(button, false);
    button->setAlpha(1.0f);
    button->setVisible(true);
    button->toFront(false);
    startTimer(kCheckMs);
}

void PluginEditorContent::ParameterTapButtonVisibilityHelper::mouseExit(const juce::MouseEvent&)
{
    // Restarts the countdown, so a full interval passes between leaving the widget and the next
    // check; that leaves time to cross a gap to the tap button.
    if (isTimerRunning())
        startTimer(getTimerInterval());
}

void PluginEditorContent::ParameterTapButtonVisibilityHelper::timerCallback()
{
    // The button stays while the component under the mouse carries the same address, be it the
    // slider or the button itself. It goes even then if the parameter no longer has a tap button.
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (under != nullptr && shownAddress.has_value() && addressOf(*under) == *shownAddress
        && content.hasTapButton(*shownAddress))
        return;
    hideTapButton(false);
}

// Forgets the button at once in both modes; during a fade only the animator still works on it, so
// mouseEnter can show the same or another button meanwhile. With nothing shown, the call just
// stops the timer.
void PluginEditorContent::ParameterTapButtonVisibilityHelper::hideTapButton(bool immediately)
{
    stopTimer();
    if (auto* button = shownButton.getComponent())
    {
        if (immediately)
        {
            animator.cancelAnimation(button, false);
            button->setVisible(false);
        }
        else
            animator.fadeOut(button, kFadeMs);
    }
    shownAddress.reset();
    shownButton = nullptr;
}

}  // namespace qz
