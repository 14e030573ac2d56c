// The test product's two editor contents on the same core: one binds its
// widgets through the content's factories and component properties, the
// other through carers. Both show the same parameters.
#pragma once

#include "effects/plugin/CaredSlidersLinker.h"
#include "effects/plugin/ParameterWidgetCarers.h"
#include "effects/plugin/PluginEditorContent.h"
#include "effects/plugin/PluginPresetManagerComponent.h"
#include "effects/gui/PresetDirtyIndicator.h"
#include "effects/gui/SpriteComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace testproduct {

// A forward declaration is enough here, since both constructors take the core by reference. Code
// that builds these contents from a real core also needs the header that defines it.
class Core;

// Frames of one colour, darker to lighter, 20 x 20 logical pixels.
qz::SpriteStrip makeTestStrip(int numFrames, juce::Colour colour);

// The binding works by lookup: given a parameter address, the find functions return the widget
// that shows it. The raw pointers they return stay owned by the unique_ptr members below, so a
// caller must neither delete one nor keep it longer than this content. The members are public so
// that tests can reach each widget directly.
class FactoryEditorContent : public juce::Component, public qz::PluginEditorContent
{
public:
    // With options defaulted, Core::createEditorContent can build the content from the core alone;
    // explicit keeps a Core from converting silently into an editor.
    explicit FactoryEditorContent(Core& core, const qz::EditorContentOptions& options = {});
    ~FactoryEditorContent() override;

    juce::Slider* findSlider(const qz::ParameterAddress& address) override;
    qz::TallyButton* findTallyButton(const qz::ParameterAddress& address) override;
    juce::Button* findSwitch(const qz::ParameterAddress& address) override;
    juce::Button* findSyncSwitch(const qz::ParameterAddress& address) override;
    juce::Button* findRadioButton(const qz::ParameterAddress& address, int stepIndex) override;
    juce::Label* findDisplay(const qz::ParameterAddress& address) override;
    bool showsDisplayWhileDragging(const qz::ParameterAddress& address) override;
    juce::TextEditor* findValueEditor(const qz::ParameterAddress& address) override;
    bool hasValueEditor(const qz::ParameterAddress& address) override;
    juce::Button* findTapButton(const qz::ParameterAddress& address) override;
    bool hasTapButton(const qz::ParameterAddress& address) override;
    juce::ComboBox* findCombo(const qz::ParameterAddress& address) override;
    qz::SpriteComponent* findSprite(const qz::ParameterAddress& address) override;
    void refreshParameter(const qz::ParameterAddress& address) override;
    void parameterControlRightClicked(juce::Component& component, const qz::ParameterAddress& address) override;
    // Ignores which core reports the change and just counts the calls, so a test compares the
    // count before and after an action.
    void afterUndoHistoryChange(qz::PluginCore&) override { ++undoHistoryChanges; }

    void resized() override;
    void paint(juce::Graphics& g) override;

    // Every widget bound to a parameter, for tests that drive them all.
    std::vector<juce::Component*> boundWidgets() const;

    // Members are destroyed before the Component base, and a JUCE component takes itself out of
    // its parent when deleted, so the base is left with no dangling children.
    std::unique_ptr<qz::ProSlider> gain, time, bands;
    std::unique_ptr<juce::Label> gainDisplay;
    std::unique_ptr<juce::TextEditor> gainEditor;
    std::unique_ptr<qz::RichTextButton> timeTap, shapeButton, timeSync, triggerButton, radios[2];
    std::unique_ptr<qz::TallyButton> shapeTally;
    std::unique_ptr<juce::ToggleButton> enabledSwitch;
    std::unique_ptr<juce::ComboBox> rangeCombo;
    std::unique_ptr<qz::SpriteComponent> shapeSprite;
    std::unique_ptr<qz::PluginPresetManagerComponent> presets;

    std::vector<std::string> rightClicks;
    int undoHistoryChanges = 0;
    // Whether the time parameter offers its tap button.
    bool timeTapOffered = true;
};

// Unlike the factory variant, this class declares no find functions: each binding lives in a carer
// object held next to its widget. A new parameter widget therefore needs two members, the widget
// and its carer, in the order kept below.
class CarerEditorContent : public juce::Component, public qz::PluginSimpleEditorContent
{
public:
    explicit CarerEditorContent(Core& core, const qz::EditorContentOptions& options = {});
    ~CarerEditorContent() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    // The pointers are borrowed from the members and become invalid with this content.
    std::vector<juce::Component*> boundWidgets() const;

    // Widgets first: the carers below go before them.
    std::unique_ptr<qz::ProSlider> gain, meter, bands, time;
    std::unique_ptr<juce::Label> gainDisplay, presetName;
    std::unique_ptr<juce::TextButton> shapeMenu, modeCycle, timeSync, setGain, undo, redo, radios[2];
    std::unique_ptr<juce::ToggleButton> enabledSwitch;
    std::unique_ptr<juce::ComboBox> rangeCombo;
    std::unique_ptr<qz::SpriteComponent> shapeSprite;
    std::unique_ptr<qz::PresetDirtyIndicator> dirty;

    // C++ destroys members in reverse order of declaration, so the linker at the end goes first,
    // then the carers, then the widgets. Declare a new widget above this line and its carer below
    // it; otherwise the widget would be gone while its carer still exists.
    std::unique_ptr<qz::ParameterSliderCarer> gainCarer, meterCarer, bandsCarer, timeCarer;
    std::unique_ptr<qz::ParameterDisplayCarer> gainDisplayCarer;
    std::unique_ptr<qz::ParameterValueMenuCarer> shapeMenuCarer;
    std::unique_ptr<qz::ParameterCycleCarer> modeCycleCarer;
    std::unique_ptr<qz::ParameterSyncSwitchCarer> timeSyncCarer;
    std::unique_ptr<qz::SetParameterButtonCarer> setGainCarer;
    // Same size as the radios array above; the two must grow together if a button is added.
    std::unique_ptr<qz::ParameterRadioCarer> radioCarers[2];
    std::unique_ptr<qz::ParameterSwitchCarer> enabledCarer;
    std::unique_ptr<qz::ParameterComboCarer> rangeCarer;
    std::unique_ptr<qz::ParameterSpriteCarer> shapeSpriteCarer;
    std::unique_ptr<qz::UndoRedoButtonCarer> undoCarer, redoCarer;
    std::unique_ptr<qz::CurrentPresetNameDisplayCarer> presetNameCarer;
    std::unique_ptr<qz::CurrentPresetDirtyIndicatorCarer> dirtyCarer;
    // Gain and meter move together while shift is held.
    std::unique_ptr<qz::CaredSlidersLinker> linker;
};

}  // namespace testproduct
