// A developer's panel carried in the plug-in: shows and edits the name,
// bounds, look-and-feel, label font and sprite anchor of one component of the
// running GUI, walks to its children and parent, copies values and code
// snippets, saves snapshots and exports fonts. The inspector picker opens it
// for the component under the mouse. Message thread only.
#pragma once

#include "effects/gui/ComponentContainer.h"
#include "effects/gui/LinearSystem.h"
#include "effects/gui/ProSlider.h"
#include "effects/runtime/PropertyFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qz {

class ComponentInspectorPanel : public ComponentContainer,
                                public juce::ComponentListener,
                                public juce::Slider::Listener,
                                public juce::ComboBox::Listener,
                                public juce::Button::Listener
{
public:
    struct FontEntry
    {
        juce::Font font;
        bool embedded = false;
    };

    explicit ComponentInspectorPanel(const juce::String& componentName);
    ~ComponentInspectorPanel() override;

    // Null stops inspecting.
    void setInspectedComponent(juce::Component* component);
    juce::Component* getInspectedComponent() const { return inspected.getComponent(); }

    void refresh();

    int getFontIndex() const noexcept { return fontIndex; }
    float getFontHeight() const noexcept { return fontHeight; }
    // Stores both; a label being inspected takes the list's font at that height.
    void applyFont(int index, float height);

    // The panel's named controls (null when absent or of another kind).
    juce::ComboBox* findComboBox(const juce::String& name) const;
    juce::TextEditor* findTextEditor(const juce::String& name) const;
    juce::Slider* findSlider(const juce::String& name) const;
    juce::Button* findButton(const juce::String& name) const;
    juce::Label* getFontCaption() const noexcept { return fontCaption.get(); }

    // The solved rectangle of an element of the layout (empty when unknown).
    juce::Rectangle<int> getLayoutBounds(const juce::String& element) const;
    const LinearSystem& getLayoutSystem() const noexcept { return system; }

    // The list shared by all panels of the process (empty when none exists).
    static const juce::Array<FontEntry>& getFontList();
    // The font menu's submenu for a typeface name: "0-#" unless it begins
    // with a letter A-Z (after upper-casing), else that letter.
    static juce::String getFontMenuSection(const juce::String& typefaceName);
    // "<typeface> (<style>)".
    static juce::String describeFont(const juce::Font& font);

    // The files the buttons write: the snapshot as PNG in the folder, the
    // font's typeface as "<typeface> <style>.bin". Each failure is shown in
    // a message box and answered false.
    bool writeSnapshot(const juce::File& folder);
    bool writeFont(const juce::File& folder);
    juce::File getLastWrittenFile() const { return lastWrittenFile; }

    // The anchor point of a sprite strip rectangle for a juce::Justification
    // flag set.
    static juce::Point<int> anchorPoint(juce::Rectangle<int> rect, int justification);

    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    // Texts already shown keep the colour they were written in; a new
    // look-and-feel (the inspector window's theme) recolours them.
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    // Shows the deletion at once; editing then does nothing.
    void componentBeingDeleted(juce::Component& component) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void buttonClicked(juce::Button* button) override;

    static constexpr int kMargin = 5;  // pixels between cells and around the panel

private:
    void buildLayout();
    void buildControls();
    void placeControls();
    void applyTextColours();
    void setDisplayText(const juce::String& editorName, const juce::String& text);
    void showFontMenu();
    void showChildMenu();
    PropertyFile* settings() const;

    juce::Component::SafePointer<juce::Component> inspected;
    int fontIndex = -1;
    float fontHeight = 10.0f;
    std::unique_ptr<juce::Label> fontCaption;
    std::unique_ptr<juce::TextButton> fontButton, fontPreviousButton, fontNextButton, writeButton;
    std::unique_ptr<ProSlider> fontHeightSlider;

    LinearSystem system{"inspector"};
    std::map<juce::String, EdgeSet> edges;  // element → its edge variables
    LinearExpression sizeX, sizeY;
    std::map<juce::String, juce::Component*> controlsByElement;  // not owned
    juce::File lastWrittenFile;
};

// Arms with a crosshair cursor; once armed, opens an inspector window for the
// component under the mouse. Nothing in the program arms it by itself.
class InspectorPicker : public juce::Component
{
public:
    InspectorPicker() = default;

    void armInspectorPicker();
    void openInspectorAtMouse();
    bool isArmed() const noexcept { return armed; }

    void paint(juce::Graphics& g) override;

private:
    bool armed = false;
};

// The "Component Inspector" window for a component, placed at the right of
// it, always on top; it deletes itself when its close button is pressed.
juce::DocumentWindow* openInspectorWindow(juce::Component& component);

}  // namespace qz
