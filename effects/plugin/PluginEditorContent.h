// The generic binder of a product's editor content: widgets it creates carry
// their parameter address and control type as component properties; the
// content listens to them, turns their events into parameter changes of the
// core and copies parameter values back through its update helpers. Four
// mouse helpers add change gestures, value editors opened by a double click,
// tap buttons shown while the mouse is over a control, and a right-click hook.
#pragma once

#include "effects/gui/ParameterAddress.h"
#include "effects/plugin/PluginSimpleEditorContent.h"
#include "effects/gui/ProSlider.h"
#include "effects/gui/RichTextButton.h"
#include "effects/gui/TallyButton.h"
#include "effects/gui/TapDetector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace qz {

// The types from here to TextEditorSettings are used below through references and pointers alone,
// so the header does without their definitions. A file that fills in settings for a factory needs
// their real headers.
struct LabelStyle;
class PluginPresetManagerComponent;
class SpriteComponent;
class SpriteStrip;
struct TextEditorSettings;

// Values run in two directions. A widget event enters through the listener overrides and goes to
// the core; a change in the core comes back through parameterValueChanged or parameterSyncChanged
// to refreshParameter, where the product is expected to call the update helpers. Because those set
// widgets without notification, the way back does not set off the way in. refreshParameter has no
// default here, while the find functions answer null, so a product overrides just those for the
// kinds of widget it has.
class PluginEditorContent : public PluginSimpleEditorContent,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public juce::TextEditor::Listener,
                            public juce::ComboBox::Listener
{
public:
    // The four helpers are defined after this class. Each keeps a plain reference to the content
    // that owns it, so none of them may outlive it.
    class SwitchOrButtonBeginEndChangeHelper;
    class ParameterEditorVisibilityHelper;
    class ParameterTapButtonVisibilityHelper;
    class ParameterControlRightClickHelper;

    PluginEditorContent(PluginCore& core, const EditorContentOptions& options);
    ~PluginEditorContent() override;

    // Only the pointer is stored, and it does not notice the panel's deletion. If the panel goes
    // before the content, set this to nullptr first.
    void setPresetManagerComponent(PluginPresetManagerComponent* panel) { presetPanel = panel; }
    PluginPresetManagerComponent* getPresetManagerComponent() const { return presetPanel; }

    // Widgets the product looks up by address.
    virtual juce::Slider* findSlider(const ParameterAddress&) { return nullptr; }
    virtual TallyButton* findTallyButton(const ParameterAddress&) { return nullptr; }
    virtual juce::Button* findSwitch(const ParameterAddress&) { return nullptr; }
    virtual juce::Button* findSyncSwitch(const ParameterAddress&) { return nullptr; }
    // The radio buttons of one parameter share its address, so the step index is needed to tell
    // them apart.
    virtual juce::Button* findRadioButton(const ParameterAddress&, int /*stepIndex*/) { return nullptr; }
    virtual juce::Label* findDisplay(const ParameterAddress&) { return nullptr; }
    virtual bool showsDisplayWhileDragging(const ParameterAddress&) { return false; }
    virtual juce::TextEditor* findValueEditor(const ParameterAddress&) { return nullptr; }
    // The answer is not derived from findValueEditor: a product that overrides just that one still
    // answers false here. hasTapButton and findTapButton are independent in the same way.
    virtual bool hasValueEditor(const ParameterAddress&) { return false; }
    virtual juce::Button* findTapButton(const ParameterAddress&) { return nullptr; }
    virtual bool hasTapButton(const ParameterAddress&) { return false; }
    virtual juce::ComboBox* findCombo(const ParameterAddress&) { return nullptr; }
    virtual SpriteComponent* findSprite(const ParameterAddress&) { return nullptr; }
    virtual void afterTempoChange(PluginCore&) {}
    // Reached from both busesLayoutChanged and sampleRateChanged with no hint of which one it was,
    // so an override has to be ready for either.
    virtual void afterAudioSetupChange(PluginCore&) {}
    virtual void afterUndoHistoryChange(PluginCore&) {}
    // Copies the parameter's value into its widgets, as a rule through the
    // update helpers below.
    virtual void refreshParameter(const ParameterAddress& address) = 0;
    virtual void parameterControlRightClicked(juce::Component&, const ParameterAddress&) {}

    // Widget factories: the widget is the caller's to add to its tree.
    std::unique_ptr<ProSlider> createSlider(const ParameterAddress& address, const juce::String& name,
                                            const ProSlider::Settings& settings);
    std::unique_ptr<RichTextButton> createButton(const ParameterAddress& address, const juce::String& name,
                                                 const RichTextButton::Settings& settings);
    std::unique_ptr<TallyButton> createTallyButton(const ParameterAddress& address, const juce::String& name,
                                                   const SpriteStrip& strip);
    std::unique_ptr<juce::ToggleButton> createToggleSwitch(const ParameterAddress& address, const juce::String& text);
    std::unique_ptr<RichTextButton> createSwitch(const ParameterAddress& address, const juce::String& name,
                                                 const RichTextButton::Settings& settings);
    std::unique_ptr<RichTextButton> createSyncSwitch(const ParameterAddress& address, const juce::String& name,
                                                     const RichTextButton::Settings& settings);
    std::unique_ptr<RichTextButton> createRadioButton(const ParameterAddress& address, int stepIndex,
                                                      const juce::String& name,
                                                      const RichTextButton::Settings& settings);
    std::unique_ptr<juce::Label> createDisplay(const ParameterAddress& address, const juce::String& name,
                                               const LabelStyle& style);
    std::unique_ptr<juce::TextEditor> createValueEditor(const ParameterAddress& address, const juce::String& name,
                                                        const TextEditorSettings& settings);
    std::unique_ptr<RichTextButton> createTapButton(const ParameterAddress& address, const juce::String& name,
                                                    const RichTextButton::Settings& settings);
    std::unique_ptr<juce::ComboBox> createCombo(const ParameterAddress& address, const juce::String& name);

    // The prepare steps of the factories, for widgets made elsewhere.
    void prepareSlider(juce::Slider& slider, const ParameterAddress& address);
    void prepareButton(juce::Button& button, const ParameterAddress& address);
    void prepareTallyButton(TallyButton& button, const ParameterAddress& address);
    void prepareSwitch(juce::Button& button, const ParameterAddress& address);
    void prepareSyncSwitch(juce::Button& button, const ParameterAddress& address);
    void prepareRadioButton(juce::Button& button, const ParameterAddress& address, int stepIndex);
    void prepareDisplay(juce::Label& label, const ParameterAddress& address);
    void prepareValueEditor(juce::TextEditor& editor, const ParameterAddress& address);
    void prepareTapButton(juce::Button& button, const ParameterAddress& address);
    void prepareCombo(juce::ComboBox& combo, const ParameterAddress& address);

    // Update helpers: values set without notification; nothing happens for
    // a widget the product does not provide.
    void updateSlider(const ParameterAddress& address);
    void updateTallyButton(const ParameterAddress& address);
    void updateSwitch(const ParameterAddress& address, bool withText);
    void updateSyncSwitch(const ParameterAddress& address);
    void updateRadioButtons(const ParameterAddress& address);
    void updateDisplay(const ParameterAddress& address, bool withUnit);
    void updateValueEditor(const ParameterAddress& address);
    void updateCombo(const ParameterAddress& address);
    void updateSprite(const ParameterAddress& address);

    // The tap detector (3 taps, at most 3000 ms apart); the clock is for tests.
    TapDetector& getTapDetector() { return *tapDetector; }
    void setTapClock(TapDetector::Clock clock);

    // This getter and the next three return references to objects the content owns; they are valid
    // no longer than the content itself.
    SwitchOrButtonBeginEndChangeHelper& getBeginEndChangeHelper() { return *beginEndHelper; }
    ParameterEditorVisibilityHelper& getEditorVisibilityHelper() { return *editorHelper; }
    ParameterTapButtonVisibilityHelper& getTapButtonVisibilityHelper() { return *tapHelper; }
    ParameterControlRightClickHelper& getRightClickHelper() { return *rightClickHelper; }

    // juce::Slider::Listener, juce::Button::Listener, juce::TextEditor::Listener,
    // juce::ComboBox::Listener.
    void sliderValueChanged(juce::Slider* slider) override;
    // JUCE calls this before the value changes of a drag and sliderDragEnded after them, which
    // lets the pair enclose the drag as one gesture. Buttons have no such pair of callbacks, hence
    // the begin/end helper below.
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    // One callback serves push buttons, switches, sync switches, radio buttons and tap buttons
    // alike. The pointer alone does not say which kind was clicked; that is what the type stored
    // on the widget is for.
    void buttonClicked(juce::Button* button) override;
    // This class overrides the return key alone. Loss of focus goes to
    // ParameterEditorVisibilityHelper, which is a text editor listener in its own right.
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    // A JUCE combo box also reports changes made by code unless told otherwise, so a value copied
    // from the core has to be set without notification or it would come back here as a user's
    // choice.
    void comboBoxChanged(juce::ComboBox* combo) override;

    // PluginCore::Listener.
    using PluginSimpleEditorContent::stateLoaded;
    void tempoChanged(PluginCore& core) override { afterTempoChange(core); }
    void busesLayoutChanged(PluginCore& core) override { afterAudioSetupChange(core); }
    void sampleRateChanged(PluginCore& core) override { afterAudioSetupChange(core); }
    void undoHistoryChanged(PluginCore& core) override { afterUndoHistoryChange(core); }
    // An override hides the other functions of the same name in the base class; the using
    // declaration above keeps those overloads visible.
    void stateLoaded(PluginCore& core, int reason) override;
    void presetNameChanged(PluginCore& core) override;
    void dirtyChanged(PluginCore& core) override;
    void parameterValueChanged(PluginCore&, const ParameterAddress& address) override { refreshParameter(address); }
    // Value and sync changes end in the same function, so refreshParameter has to bring the sync
    // switch up to date as well as the value widgets.
    void parameterSyncChanged(PluginCore&, const ParameterAddress& address) override { refreshParameter(address); }

    // The address a component carries; none (handle 0, empty name) without one.
    static ParameterAddress addressOf(const juce::Component& component);

private:
    // The type tells apart widgets that have the same C++ class and may even have the same
    // address, such as a switch and a tap button that are both RichTextButtons.
    void prepare(juce::Component& widget, const ParameterAddress& address, const char* type);
    // Takes no address, so the button it returns is not yet bound to a parameter; that is left to
    // a prepare step.
    static std::unique_ptr<RichTextButton> createToggling(const juce::String& name,
                                                          const RichTextButton::Settings& settings);
    // A JUCE component keeps its mouse listeners as raw pointers. A widget that outlives the
    // content must therefore have the helpers taken off before they are destroyed.
    void addHelpers(juce::Component& widget, std::initializer_list<juce::MouseListener*> helpers);
    void handleTap(juce::Button& button, const ParameterAddress& address);
    void showCurrentPresetInPanel();
    // The step count, or 0 with a log line when a stepped action has none.
    int stepsFor(const ParameterAddress& address, const char* action);

    juce::Label* draggingDisplay(const ParameterAddress& address);

    // Members are destroyed after the destructor's body, in reverse order: the list of prepared
    // widgets goes first and the helpers last. Detaching widgets from helpers therefore belongs in
    // the body, while both still exist.
    std::unique_ptr<SwitchOrButtonBeginEndChangeHelper> beginEndHelper;
    std::unique_ptr<ParameterEditorVisibilityHelper> editorHelper;
    std::unique_ptr<ParameterTapButtonVisibilityHelper> tapHelper;
    std::unique_ptr<ParameterControlRightClickHelper> rightClickHelper;
    std::unique_ptr<TapDetector> tapDetector;
    ParameterAddress lastTapped;
    PluginPresetManagerComponent* presetPanel = nullptr;   // not owned
    // Every prepared widget, to be let go of in the destructor.
    juce::Array<juce::Component::SafePointer<juce::Component>> prepared;
};

// Gives buttons the start and end of a gesture that sliders report by themselves: a press is one
// event and the release another, with the click falling between or beside them.
class PluginEditorContent::SwitchOrButtonBeginEndChangeHelper : public juce::MouseListener
{
public:
    explicit SwitchOrButtonBeginEndChangeHelper(PluginEditorContent& owner) : content(owner) {}
    // A change begun here has to be ended in mouseUp. JUCE sends the release to the component that
    // was pressed even if the mouse has left it by then, so the two stay paired.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    PluginEditorContent& content;
};

// Keeps no state between events; it needs the content just to reach parameterControlRightClicked,
// whose default does nothing.
class PluginEditorContent::ParameterControlRightClickHelper : public juce::MouseListener
{
public:
    explicit ParameterControlRightClickHelper(PluginEditorContent& owner) : content(owner) {}
    void mouseUp(const juce::MouseEvent& event) override;

private:
    PluginEditorContent& content;
};

// Keeps at most one value editor open at a time. It plays three roles: mouse listener on the
// controls, text listener for the editor's loss of focus, and component listener for the editor's
// deletion.
class PluginEditorContent::ParameterEditorVisibilityHelper : public juce::MouseListener,
                                                             public juce::TextEditor::Listener,
                                                             public juce::ComponentListener
{
public:
    explicit ParameterEditorVisibilityHelper(PluginEditorContent& owner) : content(owner) {}
    ~ParameterEditorVisibilityHelper() override;

    // Null while no editor is open.
    juce::TextEditor* getShownEditor() const { return shown; }
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    // The shown editor belongs to the product and may be deleted while open. This call is the
    // helper's chance to drop its raw pointer before it dangles, so the helper must be registered
    // with the editor for as long as the pointer is set.
    void componentBeingDeleted(juce::Component& component) override;
    void hideEditor();

private:
    PluginEditorContent& content;
    juce::TextEditor* shown = nullptr;   // not owned
};

// Keeps at most one tap button on show. The timer complements mouseEnter and mouseExit, so that
// hiding need not depend on a single exit event.
class PluginEditorContent::ParameterTapButtonVisibilityHelper : public juce::MouseListener, public juce::Timer
{
public:
    explicit ParameterTapButtonVisibilityHelper(PluginEditorContent& owner) : content(owner) {}
    ~ParameterTapButtonVisibilityHelper() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    // JUCE runs timer callbacks on the message thread, where mouse events arrive too, so the shown
    // address and button need no lock.
    void timerCallback() override;
    // Hides the shown tap button: faded, or at once.
    void hideTapButton(bool immediately);

    // Null when nothing is shown, but also when the product has deleted the button in the
    // meantime; the address can still be set in that case.
    juce::Button* getShownButton() const { return shownButton.getComponent(); }
    const std::optional<ParameterAddress>& getShownAddress() const { return shownAddress; }
    juce::ComponentAnimator& getAnimator() { return animator; }

    // Both times are in milliseconds. They are separate constants, so the fade can be changed
    // without changing how often the mouse is checked.
    static constexpr int kFadeMs = 500;
    static constexpr int kCheckMs = 500;

private:
    PluginEditorContent& content;
    // Optional, so that "no button shown" is distinct from every address, including the empty one
    // with handle 0.
    std::optional<ParameterAddress> shownAddress;
    juce::Component::SafePointer<juce::Button> shownButton;
    juce::ComponentAnimator animator;
};

}  // namespace qz
