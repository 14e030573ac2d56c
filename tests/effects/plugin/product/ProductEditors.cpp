/*
 * Builds two editor contents of 560 by 360 pixels that tie widgets to the product's parameters in
 * two different ways. The first creates its widgets through inherited create calls, answers
 * lookups by parameter address, and refreshes a parameter by running the inherited update calls.
 * The second makes plain widgets and gives them carer objects that connect them to the core. In
 * both, the widgets must exist before the first refresh, and setSize() comes last because
 * resized() uses them without checks. Both set a shared theme and let go of it on destruction.
 */
#include "tests/effects/plugin/product/ProductEditors.h"

#include "effects/gui/HackedTextEditor1.h"
#include "effects/runtime/LabelStyle.h"
#include "effects/plugin/PluginSetup.h"
#include "effects/gui/SnowWhiteTheme.h"
#include "tests/effects/plugin/product/TestProduct.h"

namespace testproduct {

namespace {

// Both editors can use the same id, as JUCE applies a radio group among the children of one
// parent.
constexpr int kRadioGroup = 1001;
const juce::Colour kBackground(0xFFF2EFEA);

qz::ProSlider::Settings sliderSettings()
{
    qz::ProSlider::Settings settings;
    settings.sliderStyle = juce::Slider::LinearHorizontal;
    return settings;
}

}  // namespace

// Makes a strip of discs that get brighter from frame to frame, so the frame on show can be told
// by its colour.
qz::SpriteStrip makeTestStrip(int numFrames, juce::Colour colour)
{
    qz::SpriteStrip strip(numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        // Brightness runs from 0.3 to 0.9: four frames get 0.3, 0.5, 0.7 and 0.9. The jmax keeps
        // the divisor at 1 for a strip of one frame, which would otherwise divide by zero.
        g.setColour(colour.withBrightness(0.3f + 0.6f * static_cast<float>(i) / juce::jmax(1, numFrames - 1)));
        g.fillEllipse(1.0f, 1.0f, 18.0f, 18.0f);
        qz::SpriteFrame frame;
        frame.image = qz::ScaledImage::fromImage(image, 1);
        strip.setFrame(i, frame);
    }
    return strip;
}

// Bound by properties.

FactoryEditorContent::FactoryEditorContent(Core& core, const qz::EditorContentOptions& options)
    : qz::PluginEditorContent(core, options)
{
    using namespace handles;
    // Inside this class the plain names gain, time and bands mean the widget members, which hide
    // the handles of the same name. Those three therefore need the handles:: prefix, while shape,
    // ratio and others are reached through the using directive.
    gain = createSlider(handles::gain, "gain", sliderSettings());
    time = createSlider(handles::time, "time", sliderSettings());
    bands = createSlider(handles::bands, "bands", sliderSettings());
    qz::LabelStyle style;
    style.justification = juce::Justification::centred;
    // The gain parameter gets a slider, a display and a text editor. The last two share one
    // rectangle and start hidden.
    gainDisplay = createDisplay(handles::gain, "gainDisplay", style);
    gainDisplay->setColour(juce::Label::backgroundColourId, juce::Colours::lightyellow);
    qz::TextEditorSettings editorSettings;
    gainEditor = createValueEditor(handles::gain, "gainEditor", editorSettings);
    timeTap = createTapButton(handles::time, "timeTap", {});
    timeTap->setButtonText("TAP");
    shapeButton = createButton(shape, "shapeButton", {});
    timeSync = createSyncSwitch(handles::time, "timeSync", {});
    timeSync->setButtonText("Sync");
    triggerButton = createButton(trigger, "trigger", {});
    triggerButton->setButtonText("Trigger");
    qz::setEventValue(1.0f, *triggerButton);
    qz::RichTextButton::Settings radio;
    radio.radioGroupId = kRadioGroup;
    // The button index is also the step of the ratio parameter it stands for: step 0 is "2:1" and
    // step 1 is "4:1".
    for (int i = 0; i < 2; ++i)
        radios[i] = createRadioButton(ratio, i, "ratio" + juce::String(i), radio);
    radios[0]->setButtonText("2:1");
    radios[1]->setButtonText("4:1");
    shapeTally = createTallyButton(shape, "shapeTally", makeTestStrip(4, juce::Colours::seagreen));
    enabledSwitch = createToggleSwitch(enabled, "Enabled");
    rangeCombo = createCombo(range, "range");
    // Item ids start at 1 because JUCE uses 0 in a combo box for "nothing selected".
    rangeCombo->addItem("low", 1);
    rangeCombo->addItem("high", 2);
    // The sprite is made directly and not by a create call. It is left out of boundWidgets() and
    // has to be added separately below.
    shapeSprite = std::make_unique<qz::SpriteComponent>("shapeSprite", makeTestStrip(4, juce::Colours::darkorange), 0);
    presets = std::make_unique<qz::PluginPresetManagerComponent>("presets", &core, 0);
    // The base class gets a plain pointer; the panel stays owned by this class.
    setPresetManagerComponent(presets.get());

    for (auto* widget : boundWidgets())
        addAndMakeVisible(widget);
    addAndMakeVisible(*shapeSprite);
    addAndMakeVisible(*presets);
    // These calls must follow the loop above, which makes each bound widget visible. The same goes
    // for the tap button below.
    gainDisplay->setVisible(false);
    gainEditor->setVisible(false);
    setLookAndFeel(&qz::getSnowWhiteTheme());
    timeTap->setVisible(false);
    // Runs after the widgets have been created, so that they start with the parameters' current
    // values.
    for (const auto& address : core.getProductSetup()->getHandles())
        refreshParameter(address);
    setSize(560, 360);
}

// JUCE expects no component to refer to a look and feel when that is destroyed, so the pointer to
// the shared theme is cleared here.
FactoryEditorContent::~FactoryEditorContent() { setLookAndFeel(nullptr); }

// The pointers are not owning and are valid as long as this editor lives. Their order is the order
// in which the constructor adds them, so the gain editor lies above the display that shares its
// place.
std::vector<juce::Component*> FactoryEditorContent::boundWidgets() const
{
    return {gain.get(),        time.get(),          bands.get(),         gainDisplay.get(), gainEditor.get(),
            timeTap.get(),     shapeButton.get(),   timeSync.get(),      triggerButton.get(), radios[0].get(),
            radios[1].get(),   shapeTally.get(),    enabledSwitch.get(), rangeCombo.get()};
}

// Answers null for an address without a slider here. The other finders follow the same rule for
// their own kind of widget.
juce::Slider* FactoryEditorContent::findSlider(const qz::ParameterAddress& address)
{
    if (address == handles::gain)
        return gain.get();
    if (address == handles::time)
        return time.get();
    return address == handles::bands ? bands.get() : nullptr;
}

qz::TallyButton* FactoryEditorContent::findTallyButton(const qz::ParameterAddress& address)
{
    return address == handles::shape ? shapeTally.get() : nullptr;
}

juce::Button* FactoryEditorContent::findSwitch(const qz::ParameterAddress& address)
{
    return address == handles::enabled ? enabledSwitch.get() : nullptr;
}

juce::Button* FactoryEditorContent::findSyncSwitch(const qz::ParameterAddress& address)
{
    return address == handles::time ? timeSync.get() : nullptr;
}

// The range check protects the array of two buttons: for ratio, step 1 gives the second button,
// while -1 or 2 gives null instead of reading outside it.
juce::Button* FactoryEditorContent::findRadioButton(const qz::ParameterAddress& address, int stepIndex)
{
    return address == handles::ratio && juce::isPositiveAndBelow(stepIndex, 2) ? radios[stepIndex].get() : nullptr;
}

juce::Label* FactoryEditorContent::findDisplay(const qz::ParameterAddress& address)
{
    return address == handles::gain ? gainDisplay.get() : nullptr;
}

// Gain is the one parameter with a display in this editor, and that display starts hidden.
bool FactoryEditorContent::showsDisplayWhileDragging(const qz::ParameterAddress& address)
{
    return address == handles::gain;
}

juce::TextEditor* FactoryEditorContent::findValueEditor(const qz::ParameterAddress& address)
{
    return address == handles::gain ? gainEditor.get() : nullptr;
}

// Answers from the address alone and does not depend on whether the widget has been created.
bool FactoryEditorContent::hasValueEditor(const qz::ParameterAddress& address) { return address == handles::gain; }

juce::Button* FactoryEditorContent::findTapButton(const qz::ParameterAddress& address)
{
    return address == handles::time ? timeTap.get() : nullptr;
}

// A test can withdraw the tap button through timeTapOffered. findTapButton() still returns the
// widget then, so the two answers may differ on purpose.
bool FactoryEditorContent::hasTapButton(const qz::ParameterAddress& address)
{
    return address == handles::time && timeTapOffered;
}

juce::ComboBox* FactoryEditorContent::findCombo(const qz::ParameterAddress& address)
{
    return address == handles::range ? rangeCombo.get() : nullptr;
}

qz::SpriteComponent* FactoryEditorContent::findSprite(const qz::ParameterAddress& address)
{
    return address == handles::shape ? shapeSprite.get() : nullptr;
}

// Makes the same calls for any address instead of sorting by kind of widget; the finders above
// give null where this editor has none of that kind. The shape button's caption is set by hand, as
// it contains the value text.
void FactoryEditorContent::refreshParameter(const qz::ParameterAddress& address)
{
    updateSlider(address);
    updateTallyButton(address);
    updateSwitch(address, false);
    updateSyncSwitch(address);
    updateRadioButtons(address);
    updateDisplay(address, true);
    updateValueEditor(address);
    updateCombo(address);
    updateSprite(address);
    // The null check covers a refresh that arrives before the constructor has made the button.
    // Without a setup the old caption stays.
    if (address == handles::shape && shapeButton != nullptr)
        if (auto* setup = getCore().getSetup())
            shapeButton->setButtonText("Shape: " + setup->getParameterValueText(address));
}

void FactoryEditorContent::parameterControlRightClicked(juce::Component& component,
                                                        const qz::ParameterAddress& address)
{
    // Right clicks are recorded as the widget's name, a space and the parameter's name, in the
    // order they come, for tests to read.
    rightClicks.push_back(component.getName().toStdString() + " " + address.parameterName.toStdString());
}

void FactoryEditorContent::resized()
{
    // The panel fills the right side with a margin of 10: 340 + 210 ends at 550 of 560, and 10 +
    // 340 at 350 of 360.
    presets->setBounds(340, 10, 210, 340);
    gain->setBounds(10, 10, 220, 24);
    gainDisplay->setBounds(235, 10, 95, 24);
    gainEditor->setBounds(235, 10, 95, 24);
    time->setBounds(10, 44, 220, 24);
    timeTap->setBounds(235, 44, 45, 24);
    timeSync->setBounds(285, 44, 45, 24);
    bands->setBounds(10, 78, 220, 24);
    shapeButton->setBounds(10, 112, 150, 26);
    shapeTally->setBounds(170, 115, 20, 20);
    shapeSprite->setBounds(200, 115, 20, 20);
    enabledSwitch->setBounds(10, 148, 120, 24);
    radios[0]->setBounds(10, 182, 60, 26);
    radios[1]->setBounds(75, 182, 60, 26);
    rangeCombo->setBounds(10, 218, 150, 24);
    triggerButton->setBounds(10, 252, 100, 26);
}

void FactoryEditorContent::paint(juce::Graphics& g) { g.fillAll(kBackground); }

// Bound by carers.

CarerEditorContent::CarerEditorContent(Core& core, const qz::EditorContentOptions& options)
    : qz::PluginSimpleEditorContent(core, options)
{
    // The widgets come first because the carers below are given references to them.
    gain = std::make_unique<qz::ProSlider>("gain", sliderSettings());
    meter = std::make_unique<qz::ProSlider>("meter", sliderSettings());
    bands = std::make_unique<qz::ProSlider>("bands", sliderSettings());
    time = std::make_unique<qz::ProSlider>("time", sliderSettings());
    gainDisplay = std::make_unique<juce::Label>("gainDisplay");
    presetName = std::make_unique<juce::Label>("presetName");
    shapeMenu = std::make_unique<juce::TextButton>("Shape...");
    modeCycle = std::make_unique<juce::TextButton>("Mode");
    timeSync = std::make_unique<juce::TextButton>("Sync");
    // A JUCE text button does not keep an on or off state by itself; this makes each click flip
    // it. The radio buttons below need it for the same reason.
    timeSync->setClickingTogglesState(true);
    setGain = std::make_unique<juce::TextButton>("-6 dB");
    undo = std::make_unique<juce::TextButton>("Undo");
    redo = std::make_unique<juce::TextButton>("Redo");
    for (int i = 0; i < 2; ++i)
    {
        radios[i] = std::make_unique<juce::TextButton>(i == 0 ? "2:1" : "4:1");
        radios[i]->setClickingTogglesState(true);
        radios[i]->setRadioGroupId(kRadioGroup);
    }
    enabledSwitch = std::make_unique<juce::ToggleButton>("Enabled");
    rangeCombo = std::make_unique<juce::ComboBox>("range");
    shapeSprite = std::make_unique<qz::SpriteComponent>("shapeSprite", makeTestStrip(4, juce::Colours::darkorange), 0);
    dirty = std::make_unique<qz::PresetDirtyIndicator>("dirty");
    dirty->setColour(qz::PresetDirtyIndicator::dirtyIndicatorColourId, juce::Colours::red);

    // Each carer receives the core, the parameter's handle and its widget. The widget has to stay
    // alive as long as its carer uses it.
    gainCarer = std::make_unique<qz::ParameterSliderCarer>(core, handles::gain, *gain);
    meterCarer = std::make_unique<qz::ParameterSliderCarer>(core, handles::meter, *meter);
    bandsCarer = std::make_unique<qz::ParameterSliderCarer>(core, handles::bands, *bands);
    timeCarer = std::make_unique<qz::ParameterSliderCarer>(core, handles::time, *time);
    gainDisplayCarer = std::make_unique<qz::ParameterDisplayCarer>(core, handles::gain, *gainDisplay);
    shapeMenuCarer = std::make_unique<qz::ParameterValueMenuCarer>(core, handles::shape, *shapeMenu);
    modeCycleCarer = std::make_unique<qz::ParameterCycleCarer>(core, handles::mode, *modeCycle);
    timeSyncCarer = std::make_unique<qz::ParameterSyncSwitchCarer>(core, handles::time, *timeSync);
    // The value has to agree with the button's caption, "-6 dB".
    setGainCarer = std::make_unique<qz::SetParameterButtonCarer>(core, handles::gain, juce::var(-6.0), *setGain);
    for (int i = 0; i < 2; ++i)
        radioCarers[i] = std::make_unique<qz::ParameterRadioCarer>(core, handles::ratio, i, *radios[i]);
    enabledCarer = std::make_unique<qz::ParameterSwitchCarer>(core, handles::enabled, *enabledSwitch);
    rangeCarer = std::make_unique<qz::ParameterComboCarer>(core, handles::range, *rangeCombo);
    shapeSpriteCarer = std::make_unique<qz::ParameterSpriteCarer>(core, handles::shape, *shapeSprite);
    // The last argument chooses the direction: false for undo, true for redo.
    undoCarer = std::make_unique<qz::UndoRedoButtonCarer>(core, *undo, false);
    redoCarer = std::make_unique<qz::UndoRedoButtonCarer>(core, *redo, true);
    presetNameCarer = std::make_unique<qz::CurrentPresetNameDisplayCarer>(core, *presetName);
    dirtyCarer = std::make_unique<qz::CurrentPresetDirtyIndicatorCarer>(core, *dirty);
    // Links the gain and meter sliders, with Shift as the link modifier and the same-offset mode.
    // Bands and time are not added, so they stay outside the link.
    linker = std::make_unique<qz::CaredSlidersLinker>();
    linker->setLinkModifiers(juce::ModifierKeys::shiftModifier);
    linker->setLinkMode(qz::CaredSlidersLinker::sameOffset);
    linker->addSliderCarer(*gainCarer);
    linker->addSliderCarer(*meterCarer);

    // Brings the widgets to the core's current state before they are shown. The carers of the
    // shape menu, mode and "-6 dB" buttons are not in this list; those buttons have captions set
    // above. The list type is spelled out because the carers are of different classes and must be
    // converted to their common base.
    for (qz::PluginWidgetCarer* carer : std::initializer_list<qz::PluginWidgetCarer*>{
             gainCarer.get(), meterCarer.get(), bandsCarer.get(), timeCarer.get(), gainDisplayCarer.get(),
             timeSyncCarer.get(), radioCarers[0].get(), radioCarers[1].get(), enabledCarer.get(), rangeCarer.get(),
             shapeSpriteCarer.get(), undoCarer.get(), redoCarer.get(), presetNameCarer.get(), dirtyCarer.get()})
        carer->refresh();

    for (auto* widget : boundWidgets())
        addAndMakeVisible(widget);
    // These widgets are not in boundWidgets(), so they have to be added here or they would never
    // appear.
    for (juce::Component* other : std::initializer_list<juce::Component*>{gainDisplay.get(), presetName.get(),
                                                                          undo.get(), redo.get(), shapeSprite.get()})
        addAndMakeVisible(other);
    // addChildComponent() does not make the dot visible, unlike addAndMakeVisible(). Its
    // visibility is then taken from the core, so a clean core opens without a dot.
    addChildComponent(*dirty);
    dirty->setVisible(core.isDirty());
    setLookAndFeel(&qz::getSnowWhiteTheme());
    setSize(560, 360);
}

// This body runs before any member is destroyed, so the order of linker and carers holds however
// the members are declared.
CarerEditorContent::~CarerEditorContent()
{
    // The linker lets go of the sliders before their carers go.
    linker.reset();
    setLookAndFeel(nullptr);
}

// Lists the controls a user operates on parameters. Undo, redo, the displays, the sprite and the
// dirty dot are left out, and the pointers remain owned by the editor.
std::vector<juce::Component*> CarerEditorContent::boundWidgets() const
{
    return {gain.get(),     meter.get(),       bands.get(),     time.get(),      shapeMenu.get(),
            modeCycle.get(), timeSync.get(), setGain.get(),   radios[0].get(), radios[1].get(),
            enabledSwitch.get(), rangeCombo.get()};
}

// Uses each widget without a null check, so it relies on the constructor calling setSize() after
// creating them. The dirty dot at x = 515 sits just right of the preset name, which ends at 510.
void CarerEditorContent::resized()
{
    gain->setBounds(10, 10, 220, 24);
    gainDisplay->setBounds(235, 10, 95, 24);
    meter->setBounds(10, 44, 220, 24);
    bands->setBounds(10, 78, 220, 24);
    time->setBounds(10, 112, 220, 24);
    timeSync->setBounds(235, 112, 60, 24);
    shapeMenu->setBounds(10, 146, 100, 26);
    shapeSprite->setBounds(115, 149, 20, 20);
    modeCycle->setBounds(145, 146, 80, 26);
    enabledSwitch->setBounds(10, 182, 120, 24);
    radios[0]->setBounds(10, 216, 60, 26);
    radios[1]->setBounds(75, 216, 60, 26);
    setGain->setBounds(145, 216, 80, 26);
    rangeCombo->setBounds(10, 252, 150, 24);
    undo->setBounds(340, 10, 80, 26);
    redo->setBounds(430, 10, 80, 26);
    presetName->setBounds(340, 46, 170, 24);
    dirty->setBounds(515, 50, 16, 16);
}

void CarerEditorContent::paint(juce::Graphics& g) { g.fillAll(kBackground); }

}  // namespace testproduct
