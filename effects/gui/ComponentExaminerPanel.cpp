// The component inspector panel, its shared font list and settings, and the
// picker that opens it.
#include "effects/gui/ComponentExaminerPanel.h"

#include "effects/runtime/DataFolders.h"
#include "effects/gui/DesktopFolders.h"
#include "effects/gui/FrameworkGuiUtilities.h"
#include "effects/runtime/LabelStyle.h"
#include "foundation/Log.h"
#include "effects/runtime/MessageBoxes.h"
#include "effects/runtime/PluginResources.h"
#include "effects/gui/SnowWhiteTheme.h"
#include "effects/gui/SpriteLookAndFeel.h"
#include "effects/runtime/StuffRepository.h"

#include <array>

namespace qz {

namespace {

constexpr int kCaptionWidth = 140;   // pixels
constexpr int kRowHeight = 20;       // pixels
// Also decides the width of the sliders' text boxes in sliderSettings().
constexpr int kBoundsCellWidth = 80; // pixels
constexpr int kCopyWidth = 50;       // pixels
constexpr int kPngBufferBytes = 32768;
const juce::String kDeletedText = "(component deleted!!!)";
const juce::String kNoFontText = "(click to choose a font)";

// The font list and settings shared by every panel of the process.
struct SharedState
{
    // Counts the living panels: the first one fills the list and opens the settings, the last one
    // clears both.
    int panels = 0;
    juce::Array<ComponentInspectorPanel::FontEntry> fonts;
    std::unique_ptr<PropertyFile> settings;
};

// The state is made on first use and stays for the whole process; only its contents come and go
// with the panels.
SharedState& shared()
{
    static SharedState state;
    return state;
}

// Null when there are no plugin resources, so each caller has to test the result before using it.
StuffRepository* repository()
{
    PluginResources* resources = getPluginResources();
    return resources != nullptr ? resources->getRepository() : nullptr;
}

// A font's position in this list is its identity: panels keep it as fontIndex and the font menu
// derives its item IDs from it. The list must therefore not be reordered while a panel is open.
// Embedded fonts come first, then one entry for each style of each installed family.
void buildSharedState(SharedState& state)
{
    if (StuffRepository* stuff = repository())
        for (const auto& name : stuff->getTypefaceNames())
            if (auto typeface = stuff->getTypeface(name))
                state.fonts.add({juce::Font(typeface), true});
    // The height of 20 is only a start value; applyFont() replaces it with the panel's own height.
    for (const auto& family : juce::Font::findAllTypefaceNames())
        for (const auto& style : juce::Font::findAllTypefaceStyles(family))
            state.fonts.add({juce::Font(family, style, 20.0f), false});

    // Every change is written at once.
    state.settings = std::make_unique<PropertyFile>(userHomeFolder().getChildFile(".ComponentInspector"), true);
}

struct AnchorItem
{
    const char* text;
    // Doubles as the item ID in the anchor combo box, so the selected ID can go straight into
    // anchorPoint(). It must not be 0, which a combo box uses for "nothing selected".
    int justification;  // juce::Justification flags
};

// Each number is one horizontal plus one vertical flag: topLeft is left 1 + top 8 = 9, centred is
// 4 + 32 = 36. The texts are also copied to the clipboard as names from juce::Justification, so
// they have to match that enum.
constexpr std::array<AnchorItem, 9> kAnchorItems{{{"topLeft", 9},
                                                  {"centredTop", 12},
                                                  {"topRight", 10},
                                                  {"centredLeft", 33},
                                                  {"centred", 36},
                                                  {"centredRight", 34},
                                                  {"bottomLeft", 17},
                                                  {"centredBottom", 20},
                                                  {"bottomRight", 18}}};

// Used for the four bounds sliders and the font height slider, which differ only in range and
// interval.
ProSlider::Settings sliderSettings(double minimum, double maximum, double interval)
{
    ProSlider::Settings settings;
    settings.minimum = minimum;
    settings.maximum = maximum;
    settings.interval = interval;
    settings.sliderStyle = juce::Slider::IncDecButtons;
    settings.incDecButtonMode = juce::Slider::incDecButtonsDraggable_Vertical;
    settings.hideMouseWhileDragging = true;
    settings.resetModifiers = juce::ModifierKeys::ctrlModifier;
    settings.snapSuspendModifiers = juce::ModifierKeys::altModifier;
    settings.fineDragModifiers = juce::ModifierKeys::shiftModifier;
    settings.dragPixels = 5000;
    settings.textBoxPosition = juce::Slider::TextBoxLeft;
    // The value box only displays; values are changed with the buttons or by dragging.
    settings.textBoxReadOnly = true;
    // Of a cell 80 pixels wide, the box takes 40 and leaves 40 for the two buttons.
    settings.textBoxWidth = kBoundsCellWidth - 40;
    settings.textBoxHeight = kRowHeight;
    return settings;
}

std::unique_ptr<juce::TextEditor> makeDisplay(const juce::String& name)
{
    auto display = std::make_unique<juce::TextEditor>(name);
    display->setReadOnly(true);
    return display;
}

}  // namespace

// Both flags passed to the base make it remove and delete the registered controls on destruction.
// The order of the steps matters: the shared state must exist before buildControls() reads the
// saved anchor, the layout must be solved before the controls are placed, and refresh() looks up
// controls that have to be there already.
ComponentInspectorPanel::ComponentInspectorPanel(const juce::String& componentName)
    : ComponentContainer(componentName, true, true)
{
    SharedState& state = shared();
    if (state.panels++ == 0)
        buildSharedState(state);
    buildControls();
    buildLayout();
    placeControls();
    applyTextColours();
    refresh();
}

// Letting go of the inspected component also runs refresh(), which reads the font list and writes
// to the controls. It therefore comes before the shared state is cleared and before the members
// and the base class take the controls down.
ComponentInspectorPanel::~ComponentInspectorPanel()
{
    setInspectedComponent(nullptr);
    SharedState& state = shared();
    if (--state.panels == 0)
    {
        state.fonts.clear();
        state.settings.reset();  // saves
    }
}

// Null while no panel exists, because the last panel's destructor releases the file.
PropertyFile* ComponentInspectorPanel::settings() const
{
    return shared().settings.get();
}

// The list is shared and is emptied with the last panel, so a reference to an entry must not be
// kept longer than that.
const juce::Array<ComponentInspectorPanel::FontEntry>& ComponentInspectorPanel::getFontList()
{
    return shared().fonts;
}

// The result is used as a submenu key in showFontMenu(), so "0-#" must be spelled the same there.
// "arial" gives "A"; a digit, an accented letter or an empty name gives "0-#".
juce::String ComponentInspectorPanel::getFontMenuSection(const juce::String& typefaceName)
{
    const juce::juce_wchar first = typefaceName.toUpperCase()[0];
    return first >= 'A' && first <= 'Z' ? juce::String::charToString(first) : juce::String("0-#");
}

juce::String ComponentInspectorPanel::describeFont(const juce::Font& font)
{
    return font.getTypefaceName() + " (" + font.getTypefaceStyle() + ")";
}

// Works out the two axes separately from the flags in j. For the rectangle x 10, y 20, width 101,
// height 50 and the flags 36 (centred), x is 10 + 101 / 2 = 60 and y is 20 + 50 / 2 = 45, as
// integer division drops the half. An axis without exactly one known flag stays 0, so j = 0 gives
// (0, 0).
juce::Point<int> ComponentInspectorPanel::anchorPoint(juce::Rectangle<int> rect, int j)
{
    int x = 0, y = 0;
    // 0x47 keeps the horizontal flags 1, 2, 4 and 64; the last one, horizontallyJustified, has no
    // case and leaves x at 0.
    switch (j & 0x47)
    {
        case juce::Justification::left: x = rect.getX(); break;
        case juce::Justification::right: x = rect.getX() + rect.getWidth(); break;
        case juce::Justification::horizontallyCentred: x = rect.getX() + rect.getWidth() / 2; break;
        default: break;
    }
    // 0x38 keeps the vertical flags 8, 16 and 32.
    switch (j & 0x38)
    {
        case juce::Justification::top: y = rect.getY(); break;
        case juce::Justification::bottom: y = rect.getY() + rect.getHeight(); break;
        case juce::Justification::verticallyCentred: y = rect.getY() + rect.getHeight() / 2; break;
        default: break;
    }
    return {x, y};
}

// Creates every control and ties it to the layout. A control's name is more than a label: the find
// functions look it up and the listener callbacks compare it to decide what to do, so a rename has
// to be made in all these places.
void ComponentInspectorPanel::buildControls()
{
    LabelStyle captionStyle;
    captionStyle.justification = juce::Justification::centredRight;
    // release() hands the label to the container, which deletes it with its other children.
    auto addCaption = [&](const juce::String& name, const juce::String& text) {
        addComponent(name, createLabel(name, text, captionStyle).release());
    };
    auto addTextButton = [&](const juce::String& name, const juce::String& text) {
        // TextButton takes its text as its component name too, so the real name is set afterwards;
        // the text on the button stays.
        auto* button = new juce::TextButton(text);
        button->setName(name);
        button->addListener(this);
        addComponent(name, button);
    };
    auto addBoundsSlider = [&](const juce::String& name) {
        auto* slider = new ProSlider(name, sliderSettings(-10000.0, 10000.0, 1.0));
        slider->addListener(this);
        addComponent(name, slider);
    };

    addCaption("nameCaption", "Name:");
    addComponent("nameDisplay", makeDisplay("nameDisplay").release());
    addTextButton("copyNameButton", "Copy");

    addCaption("boundsCaption", "Bounds:");
    for (const char* name : {"xSlider", "ySlider", "widthSlider", "heightSlider"})
        addBoundsSlider(name);
    addTextButton("copyBoundsButton", "Copy");

    addCaption("lafCaption", "Look & Feel:");
    // Item IDs start at 1, as 0 means no selection. Without a repository the list stays empty and
    // the combo box has no effect.
    auto* lafCombo = new juce::ComboBox("lafCombo");
    if (StuffRepository* stuff = repository())
        lafCombo->addItemList(stuff->getLookAndFeelNames(), 1);
    lafCombo->addListener(this);
    addComponent("lafCombo", lafCombo);
    addTextButton("copyLafButton", "Copy");

    // The font row is the panel's own, not the container's.
    fontCaption = createLabel("fontCaption", "Font:", captionStyle);
    addAndMakeVisible(*fontCaption);
    // These buttons are held by the panel's own pointers and have no node in the container, so
    // findNode() does not see them; findButton() has to test them by hand.
    auto makeFontButton = [this](const juce::String& name, const juce::String& text) {
        auto button = std::make_unique<juce::TextButton>(text);
        button->setName(name);
        button->addListener(this);
        addAndMakeVisible(*button);
        return button;
    };
    fontButton = makeFontButton("fontButton", {});
    fontPreviousButton = makeFontButton("fontPreviousButton", "<");
    fontNextButton = makeFontButton("fontNextButton", ">");
    fontHeightSlider = std::make_unique<ProSlider>("fontHeightSlider", sliderSettings(2.0, 100.0, 0.5));
    fontHeightSlider->addListener(this);
    addAndMakeVisible(*fontHeightSlider);
    writeButton = makeFontButton("Write", "Write");

    addCaption("anchorCaption", "SpriteFrames anchor:");
    auto* anchorCombo = new juce::ComboBox("anchorCombo");
    for (const auto& item : kAnchorItems)
        anchorCombo->addItem(item.text, item.justification);
    // The saved choice is restored before the listener is added and without a notification, so
    // that opening a panel does not write the setting back.
    anchorCombo->setSelectedItemIndex(settings()->getIntValue("anchor_index", 0), juce::dontSendNotification);
    anchorCombo->addListener(this);
    addComponent("anchorCombo", anchorCombo);
    // The placeholder shows whenever refresh() sets an empty text, which it does for a component
    // whose look and feel is not a SpriteLookAndFeel.
    auto anchorDisplay = makeDisplay("anchorPointDisplay");
    anchorDisplay->setTextToShowWhenEmpty(
        "(N/A)", anchorDisplay->findColour(juce::TextEditor::textColourId).withMultipliedAlpha(0.5f));
    addComponent("anchorPointDisplay", anchorDisplay.release());
    addTextButton("copyAnchorButton", "Copy");

    addCaption("inspectOtherCaption", "Inspect other:");
    addTextButton("inspectChildButton", "Child Component");
    addTextButton("inspectParentButton", "Parent Component");

    addCaption("utilitiesCaption", "Utilities:");
    addTextButton("snapshotButton", "Take snapshot");

    // Translates container names into the element names of buildLayout(). A control missing here
    // is never positioned, and an element name unknown to the layout would give its control empty
    // bounds.
    const std::map<juce::String, juce::String> elementOfControl{
        {"nameCaption", "nameCaption"},         {"nameDisplay", "nameDisplay"},
        {"copyNameButton", "nameCopy"},         {"boundsCaption", "boundsCaption"},
        {"xSlider", "boundsX"},                 {"ySlider", "boundsY"},
        {"widthSlider", "boundsW"},             {"heightSlider", "boundsH"},
        {"copyBoundsButton", "boundsCopy"},     {"lafCaption", "lafCaption"},
        {"lafCombo", "lafCombo"},               {"copyLafButton", "lafCopy"},
        {"anchorCaption", "anchorCaption"},     {"anchorCombo", "anchorCombo"},
        {"anchorPointDisplay", "anchorPoint"},  {"copyAnchorButton", "anchorCopy"},
        {"inspectOtherCaption", "inspectOtherCaption"}, {"inspectChildButton", "inspectChildButton"},
        {"inspectParentButton", "inspectParentButton"}, {"utilitiesCaption", "utilitiesCaption"},
        {"snapshotButton", "snapshot"}};
    for (const auto& [control, element] : elementOfControl)
        if (Node* node = findNode(control))
            controlsByElement[element] = node->getComponent();
    // The font row is entered by pointer, since the lookup above only reaches registered controls.
    controlsByElement["fontCaption"] = fontCaption.get();
    controlsByElement["fontButton"] = fontButton.get();
    controlsByElement["fontPrevious"] = fontPreviousButton.get();
    controlsByElement["fontNext"] = fontNextButton.get();
    controlsByElement["fontSize"] = fontHeightSlider.get();
    controlsByElement["fontSerialize"] = writeButton.get();
}

// Describes the panel as equations between edges and solves them once at the end. Until then edges
// are only symbols, so a row may refer to an edge that is fixed further down, as the name row does
// with the right edge of "boundsH". Only the first caption has an absolute position; the other
// elements follow from it directly or through their neighbours.
void ComponentInspectorPanel::buildLayout()
{
    auto c = [](float value) { return constantExpression(value); };
    for (const char* element :
         {"nameCaption", "nameDisplay", "nameCopy", "boundsCaption", "boundsX", "boundsY", "boundsW", "boundsH",
          "boundsCopy", "lafCaption", "lafCombo", "lafCopy", "fontCaption", "fontButton", "fontPrevious",
          "fontNext", "fontSize", "fontSerialize", "anchorCaption", "anchorCombo", "anchorPoint", "anchorCopy",
          "inspectOtherCaption", "inspectChildButton", "inspectParentButton", "utilitiesCaption", "snapshot"})
        edges[element] = makeEdgeSet(system, element);
    // The panel's own size is solved together with the controls, so it follows when a row or a
    // column changes.
    sizeX = addVariable(system, "size.x");
    sizeY = addVariable(system, "size.y");

    // All elements were entered by the loop above, so this only looks them up. A misspelt name
    // would quietly add an empty edge set.
    auto e = [this](const char* element) -> EdgeSet& { return edges[element]; };
    const float gap = static_cast<float>(kMargin);
    const EdgeSet& first = e("nameCaption");
    equate(first.left, c(gap));
    equate(first.top, c(gap));
    equate(first.right, first.left + c(static_cast<float>(kCaptionWidth)));
    equate(first.bottom, first.top + c(static_cast<float>(kRowHeight)));
    // An expression, not a number: changing the height of the first caption changes every row.
    const LinearExpression rowHeight = first.bottom - first.top;

    // Every further caption: under the row above, as wide and high as the first.
    auto caption = [&](const char* element, const LinearExpression& above) {
        const EdgeSet& edge = e(element);
        equate(edge.left, first.left);
        equate(edge.right, first.right);
        equate(edge.top, above + c(gap));
        equate(edge.bottom, edge.top + rowHeight);
    };
    // A control on its caption's row from left to right.
    auto cell = [&](const char* element, const char* row, const LinearExpression& left,
                    const LinearExpression& right) {
        const EdgeSet& edge = e(element);
        equate(edge.left, left);
        equate(edge.right, right);
        equate(edge.top, e(row).top);
        equate(edge.bottom, e(row).bottom);
    };
    // Usable before the width of "nameCopy" is set two statements further down, because nothing is
    // evaluated until the system is solved.
    const LinearExpression copyWidth = e("nameCopy").right - e("nameCopy").left;

    cell("nameDisplay", "nameCaption", first.right + c(gap), e("boundsH").right);
    // An element's right edge given relative to its own left edge is how a fixed width is
    // expressed, here 50 pixels.
    cell("nameCopy", "nameCaption", e("nameDisplay").right + c(gap), e("nameCopy").left + c(kCopyWidth));

    caption("boundsCaption", first.bottom);
    const char* boundsCells[] = {"boundsX", "boundsY", "boundsW", "boundsH"};
    // Each cell starts one gap after the one before it. With a gap of g, "boundsX" runs from 2g +
    // 140 to 2g + 220 and "boundsY" starts at 3g + 220. The rows below align with these columns.
    LinearExpression previousRight = e("boundsCaption").right;
    for (const char* element : boundsCells)
    {
        cell(element, "boundsCaption", previousRight + c(gap), e(element).left + c(kBoundsCellWidth));
        previousRight = e(element).right;
    }
    cell("boundsCopy", "boundsCaption", e("boundsH").right + c(gap), e("boundsCopy").left + copyWidth);

    caption("lafCaption", e("boundsCaption").bottom);
    cell("lafCombo", "lafCaption", e("lafCaption").right + c(gap), e("boundsH").right);
    cell("lafCopy", "lafCaption", e("lafCombo").right + c(gap), e("lafCopy").left + copyWidth);

    caption("fontCaption", e("lafCaption").bottom);
    // The row is laid out from right to left: both arrow buttons are as wide as the row is high
    // and touch each other, and the font button takes what is left. With a gap of g, that is 2g +
    // 200 pixels.
    const LinearExpression square = e("fontCaption").bottom - e("fontCaption").top;
    cell("fontNext", "fontCaption", e("fontNext").right - square, e("boundsW").right);
    cell("fontPrevious", "fontCaption", e("fontPrevious").right - square, e("fontNext").left);
    cell("fontButton", "fontCaption", e("boundsX").left, e("fontPrevious").left);
    cell("fontSize", "fontCaption", e("boundsH").left, e("boundsH").right);
    cell("fontSerialize", "fontCaption", e("nameCopy").left, e("nameCopy").right);

    caption("anchorCaption", e("fontCaption").bottom);
    cell("anchorCombo", "anchorCaption", e("anchorCaption").right + c(gap), e("boundsY").right);
    cell("anchorPoint", "anchorCaption", e("boundsW").left, e("boundsH").right);
    cell("anchorCopy", "anchorCaption", e("anchorPoint").right + c(gap), e("anchorCopy").left + copyWidth);

    caption("inspectOtherCaption", e("anchorCaption").bottom);
    cell("inspectChildButton", "inspectOtherCaption", e("boundsX").left, e("boundsY").right);
    cell("inspectParentButton", "inspectOtherCaption", e("boundsW").left, e("boundsH").right);

    // Any element of the row above would do, as all cells share their caption's top and bottom.
    caption("utilitiesCaption", e("inspectParentButton").bottom);
    cell("snapshot", "utilitiesCaption", e("nameDisplay").left, e("nameDisplay").right);

    // With a gap of g, the width comes to 7g + 510 and, for seven rows of 20 pixels, the height to
    // 8g + 140.
    equate(sizeX, e("anchorCopy").right + c(gap));
    equate(sizeY, e("utilitiesCaption").bottom + c(gap));

    // A failure is only logged, with the whole system as text; the constructor carries on and
    // places the controls from whatever the edges evaluate to.
    if (!solve(system))
        logError("Component inspector: its layout has no solution\n%s", system.toString().toRawUTF8());
}

// Needs the solved layout. The panel takes its size here, which openInspectorWindow() relies on to
// fit the window around it.
void ComponentInspectorPanel::placeControls()
{
    for (const auto& [element, control] : controlsByElement)
        control->setBounds(getLayoutBounds(element));
    setSize(static_cast<int>(evaluate(sizeX)), static_cast<int>(evaluate(sizeY)));
}

// An unknown element gives an empty rectangle.
juce::Rectangle<int> ComponentInspectorPanel::getLayoutBounds(const juce::String& element) const
{
    const auto found = edges.find(element);
    return found != edges.end() ? getEdgeBounds(found->second) : juce::Rectangle<int>();
}

juce::ComboBox* ComponentInspectorPanel::findComboBox(const juce::String& name) const
{
    return getChild<juce::ComboBox>(name);
}

juce::TextEditor* ComponentInspectorPanel::findTextEditor(const juce::String& name) const
{
    return getChild<juce::TextEditor>(name);
}

// The font height slider is tested first because it is not registered in the container. Null means
// that there is no such slider or that the name belongs to another type of control.
juce::Slider* ComponentInspectorPanel::findSlider(const juce::String& name) const
{
    if (name == fontHeightSlider->getName())
        return fontHeightSlider.get();
    return getChild<juce::Slider>(name);
}

juce::Button* ComponentInspectorPanel::findButton(const juce::String& name) const
{
    for (auto* button : {fontButton.get(), fontPreviousButton.get(), fontNextButton.get(), writeButton.get()})
        if (button->getName() == name)
            return button;
    return getChild<juce::Button>(name);
}

// Moves the listener from the old component to the new one; null just lets go. Passing the current
// component again is harmless, as it is removed before it is added and so stays registered once.
void ComponentInspectorPanel::setInspectedComponent(juce::Component* component)
{
    if (auto* previous = inspected.getComponent())
        previous->removeComponentListener(this);
    inspected = component;
    if (component != nullptr)
        component->addComponentListener(this);
    // -1 makes refresh() look up the font of the new component; the old index would otherwise stay
    // in force.
    fontIndex = -1;
    refresh();
}

// Also called for changes made with the panel's own sliders. That does not loop, because refresh()
// sets the sliders without notifying.
void ComponentInspectorPanel::componentMovedOrResized(juce::Component&, bool, bool)
{
    refresh();
}

void ComponentInspectorPanel::lookAndFeelChanged()
{
    ComponentContainer::lookAndFeelChanged();
    applyTextColours();
}

// A panel is built before it has a parent, so the look and feel it inherits from its window only
// becomes known here.
void ComponentInspectorPanel::parentHierarchyChanged()
{
    ComponentContainer::parentHierarchyChanged();
    applyTextColours();
}

// Text already in an editor keeps the colour it was entered with, so it has to be recoloured when
// the look and feel changes. The placeholder uses the same colour at half opacity.
void ComponentInspectorPanel::applyTextColours()
{
    const juce::Colour text = getLookAndFeel().findColour(juce::TextEditor::textColourId);
    for (const char* name : {"nameDisplay", "anchorPointDisplay"})
        if (auto* editor = findTextEditor(name))
        {
            editor->applyColourToAllText(text, true);
            editor->setTextToShowWhenEmpty(editor->getTextToShowWhenEmpty(), text.withMultipliedAlpha(0.5f));
        }
    for (const char* name : {"xSlider", "ySlider", "widthSlider", "heightSlider", "fontHeightSlider"})
        if (auto* slider = findSlider(name))
            slider->setColour(juce::Slider::textBoxTextColourId, text);
}

// editorName has to be one of the editors made in buildControls(), as the result of the lookup is
// not tested. The text is coloured again after each change, and setting it sends no change
// message.
void ComponentInspectorPanel::setDisplayText(const juce::String& editorName, const juce::String& text)
{
    auto* editor = findTextEditor(editorName);
    editor->setText(text, false);
    editor->applyColourToAllText(editor->findColour(juce::TextEditor::textColourId), true);
}

// By now the derived parts of the component are destroyed. The pointer is therefore cleared before
// refresh(), which would otherwise still read names, bounds and fonts from it.
void ComponentInspectorPanel::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    inspected = nullptr;
    refresh();
}

// Copies the state of the inspected component into the controls and never the other way round. All
// values are set without notifications, so the panel's own callbacks do not run and write them
// back.
void ComponentInspectorPanel::refresh()
{
    juce::Component* component = inspected.getComponent();
    if (component != nullptr)
    {
        setDisplayText("nameDisplay", component->getName());
        const std::array<std::pair<const char*, int>, 4> bounds{{{"xSlider", component->getX()},
                                                                 {"ySlider", component->getY()},
                                                                 {"widthSlider", component->getWidth()},
                                                                 {"heightSlider", component->getHeight()}}};
        for (const auto& [name, value] : bounds)
            findSlider(name)->setValue(value, juce::dontSendNotification);

        juce::String anchorText;
        if (auto* sprite = dynamic_cast<SpriteLookAndFeel*>(&component->getLookAndFeel()))
        {
            const auto anchor =
                anchorPoint(sprite->strip.getBounds(), findComboBox("anchorCombo")->getSelectedId());
            // Adding the component's position turns the anchor into its parent's coordinates. For
            // a component at (100, 50) and a strip at (0, 0) of 40 by 40 pixels, "centred" gives
            // (20, 20) and the text "(120, 70)".
            anchorText = juce::String::formatted("(%d, %d)", component->getX() + anchor.x,
                                                 component->getY() + anchor.y);
        }
        setDisplayText("anchorPointDisplay", anchorText);

        // Searched only while no font is known, so that a font picked in the panel is not
        // replaced. If nothing matches, the index stays -1 and the next refresh searches again.
        if (fontIndex == -1)
            if (auto* label = dynamic_cast<juce::Label*>(component))
            {
                const juce::Font labelFont = label->getFont();
                const auto& fonts = getFontList();
                // Runs backwards, so when an embedded and an installed font share family and
                // style, the installed one, which is later in the list, is taken.
                for (int i = fonts.size(); --i >= 0;)
                    if (fonts[i].font.getTypefaceName() == labelFont.getTypefaceName() &&
                        fonts[i].font.getTypefaceStyle() == labelFont.getTypefaceStyle())
                    {
                        fontIndex = i;
                        fontHeight = labelFont.getHeight();
                        break;
                    }
            }
    }
    else
        setDisplayText("nameDisplay", kDeletedText);

    findButton("inspectChildButton")->setEnabled(component != nullptr && component->getNumChildComponents() > 0);
    findButton("inspectParentButton")->setEnabled(component != nullptr && component->getParentComponent() != nullptr);

    // Stepping, resizing and writing need a listed font. The font button stays enabled, since it
    // is the way to choose one.
    const bool validFont = fontIndex >= 0 && fontIndex < getFontList().size();
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             fontPreviousButton.get(), fontNextButton.get(), fontHeightSlider.get(), writeButton.get()})
        control->setEnabled(validFont);
    fontButton->setButtonText(validFont ? describeFont(getFontList()[fontIndex].font) : kNoFontText);
    fontHeightSlider->setValue(fontHeight, juce::dontSendNotification);
}

// The choice is kept even if the component is not a label; then it only serves the controls and
// writeFont(). An index outside the list leaves the label's font alone.
void ComponentInspectorPanel::applyFont(int index, float height)
{
    fontIndex = index;
    fontHeight = height;
    if (auto* label = dynamic_cast<juce::Label*>(inspected.getComponent()))
        if (index >= 0 && index < getFontList().size())
            label->setFont(getFontList()[index].font.withHeight(height));
    refresh();
}

// Each bounds slider changes one value and reads the other from the component, so values the user
// did not touch are kept.
void ComponentInspectorPanel::sliderValueChanged(juce::Slider* slider)
{
    juce::Component* component = inspected.getComponent();
    if (component == nullptr)
        return;
    // Cutting off the fraction suits the bounds sliders, which move in whole steps. The font
    // height moves in steps of 0.5 and is read again below, as 12.5 would become 12.
    const int value = static_cast<int>(slider->getValue());
    const juce::String name = slider->getName();
    if (slider == fontHeightSlider.get())
        applyFont(fontIndex, static_cast<float>(slider->getValue()));
    else if (name == "xSlider")
        component->setTopLeftPosition(value, component->getY());
    else if (name == "ySlider")
        component->setTopLeftPosition(component->getX(), value);
    else if (name == "widthSlider")
        component->setSize(value, component->getHeight());
    else if (name == "heightSlider")
        component->setSize(component->getWidth(), value);
}

void ComponentInspectorPanel::comboBoxChanged(juce::ComboBox* comboBox)
{
    if (comboBox->getName() == "lafCombo")
    {
        const juce::String name = comboBox->getText();
        juce::Component* component = inspected.getComponent();
        StuffRepository* stuff = repository();
        // A component does not own its look and feel, so the object from the repository has to
        // live as long as it is in use.
        if (name.isNotEmpty() && component != nullptr && stuff != nullptr)
            component->setLookAndFeel(stuff->getLookAndFeel(name));
    }
    else if (comboBox->getName() == "anchorCombo")
    {
        // The index is stored, not the ID, to match how buildControls() restores it. The refresh
        // then recomputes the anchor point for the new choice.
        settings()->setValue("anchor_index", comboBox->getSelectedItemIndex());
        refresh();
    }
}

// Without an inspected component no button does anything. Registered buttons are told apart by
// name, the font row by pointer.
void ComponentInspectorPanel::buttonClicked(juce::Button* button)
{
    juce::Component* component = inspected.getComponent();
    if (component == nullptr)
        return;
    const juce::String name = button->getName();
    // Alt held while writing a font or a snapshot also opens the file's place in the file browser,
    // provided the write succeeded.
    const bool alt = juce::ModifierKeys::currentModifiers.isAltDown();
    if (name == "copyNameButton")
        juce::SystemClipboard::copyTextToClipboard(component->getName());
    else if (name == "copyBoundsButton")
        juce::SystemClipboard::copyTextToClipboard(juce::String::formatted(
            "(%d, %d, %d, %d)", component->getX(), component->getY(), component->getWidth(), component->getHeight()));
    else if (name == "copyLafButton")
    {
        const juce::String laf = findComboBox("lafCombo")->getText();
        if (laf.isNotEmpty())
            juce::SystemClipboard::copyTextToClipboard(laf);
    }
    else if (name == "copyAnchorButton")
        juce::SystemClipboard::copyTextToClipboard("getComponentBoundsWithAnchor (Justification::" +
                                                   findComboBox("anchorCombo")->getText() + ", Point <int> " +
                                                   findTextEditor("anchorPointDisplay")->getText() + ");");
    else if (name == "inspectChildButton")
        showChildMenu();
    else if (name == "inspectParentButton")
        setInspectedComponent(component->getParentComponent());
    else if (button == fontButton.get())
        showFontMenu();
    else if (button == fontPreviousButton.get() || button == fontNextButton.get())
    {
        const int index = fontIndex + (button == fontNextButton.get() ? 1 : -1);
        // Stepping stops at both ends of the list. fontIndex is tested as well, because from -1
        // the next button would reach index 0 and pass the range test.
        if (fontIndex >= 0 && index >= 0 && index < getFontList().size())
            applyFont(index, fontHeight);
    }
    else if (button == writeButton.get())
    {
        if (writeFont(userDesktopFolder()) && alt)
            showInFileBrowser(lastWrittenFile);
    }
    else if (name == "snapshotButton")
    {
        if (writeSnapshot(userDesktopFolder()) && alt)
            showInFileBrowser(lastWrittenFile);
    }
}

// Called only with an inspected component, as buttonClicked() has tested it.
void ComponentInspectorPanel::showChildMenu()
{
    juce::Component* component = inspected.getComponent();
    juce::Button* button = findButton("inspectChildButton");
    juce::PopupMenu menu;
    menu.setLookAndFeel(&button->getLookAndFeel());
    // IDs are the child index plus 1, since the menu answers 0 when it is dismissed.
    for (int i = 0; i < component->getNumChildComponents(); ++i)
        menu.addItem(i + 1, component->getChildComponent(i)->getName());
    const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetComponent(button));
    // The menu's loop may have outlived the component.
    if (chosen > 0 && inspected.getComponent() == component && chosen <= component->getNumChildComponents())
        setInspectedComponent(component->getChildComponent(chosen - 1));
}

// Sorts the fonts into submenus by origin first, then by initial letter. An embedded font appears
// only under "Embedded", whatever its name begins with.
void ComponentInspectorPanel::showFontMenu()
{
    juce::PopupMenu embedded, symbols;
    std::map<juce::String, juce::PopupMenu> letters;
    const auto& fonts = getFontList();
    for (int i = 0; i < fonts.size(); ++i)
    {
        const juce::String section = getFontMenuSection(fonts[i].font.getTypefaceName());
        juce::PopupMenu& submenu = fonts[i].embedded ? embedded : section == "0-#" ? symbols : letters[section];
        // The ID is the list index plus 1, so it stays valid across all submenus; the current font
        // is ticked.
        submenu.addItem(i + 1, describeFont(fonts[i].font), true, i == fontIndex);
    }
    juce::PopupMenu menu;
    menu.setLookAndFeel(&fontButton->getLookAndFeel());
    menu.addSubMenu("Embedded", embedded);
    menu.addSubMenu("0-#", symbols);
    // Submenus are copied when they are added, so they had to be filled before. A letter without
    // fonts gets an empty submenu, which cannot be opened.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        menu.addSubMenu(juce::String::charToString(letter), letters[juce::String::charToString(letter)]);
    const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetComponent(fontButton.get()));
    if (chosen > 0 && chosen <= fonts.size())
        applyFont(chosen - 1, fontHeight);
}

// Needs a chosen font but no label. "Arial" in the style "Bold" becomes "Arial Bold.bin" in the
// folder. lastWrittenFile changes only on success, so it never points at a failed export.
bool ComponentInspectorPanel::writeFont(const juce::File& folder)
{
    if (fontIndex < 0 || fontIndex >= getFontList().size())
        return false;
    const juce::Font& font = getFontList()[fontIndex].font;
    const juce::File file =
        folder.getChildFile(font.getTypefaceName() + " " + font.getTypefaceStyle() + ".bin");
    if (!exportTypefaceStandard(font.getTypefaceName(), font.getTypefaceStyle(), 0, file))
    {
        logError("Component inspector: cannot write the font file \"%s\"\n", file.getFullPathName().toRawUTF8());
        getMessageBoxes().showMessage("Component Inspector",
                                      "The font could not be written to " + file.getFullPathName());
        return false;
    }
    lastWrittenFile = file;
    return true;
}

bool ComponentInspectorPanel::writeSnapshot(const juce::File& folder)
{
    juce::Component* component = inspected.getComponent();
    if (component == nullptr)
        return false;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Renders at the resolution of the primary display: at a scale of 2, a component of 100 by 50
    // pixels gives an image of 200 by 100. Without a display the scale is 1.
    const float scale = display != nullptr ? static_cast<float>(display->scale) : 1.0f;
    const juce::Image image = component->createComponentSnapshot(component->getLocalBounds(), true, scale);
    const juce::File file = folder.getNonexistentChildFile("juce_snapshot", ".png", true);
    // A FileOutputStream appends to an existing file, so anything at that path has to go before
    // the image is written.
    file.deleteFile();
    bool written = false;
    {
        // The inner block closes the stream before the file is reported or shown in the file
        // browser.
        juce::FileOutputStream stream(file, kPngBufferBytes);
        written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
        if (written)
        {
            // Data may still sit in the buffer after the image is encoded, so the stream is
            // flushed before its status is checked; a full disk may only show up then.
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }
    if (!written)
    {
        logError("Component inspector: cannot write the snapshot \"%s\"\n", file.getFullPathName().toRawUTF8());
        getMessageBoxes().showMessage("Component Inspector",
                                      "The snapshot could not be written to " + file.getFullPathName());
        return false;
    }
    lastWrittenFile = file;
    return true;
}

namespace {

// Owns itself: closing it deletes it together with the panel inside, so it has to be created with
// new.
class InspectorWindow : public juce::DocumentWindow
{
public:
    InspectorWindow()
        : juce::DocumentWindow("Component Inspector", juce::Colour(241, 240, 237),
                               juce::DocumentWindow::closeButton, true)
    {
    }
    void closeButtonPressed() override { delete this; }
};

}  // namespace

// The answer is valid only until the user closes the window, as the window then deletes itself;
// callers must not delete it a second time by way of a kept pointer.
juce::DocumentWindow* openInspectorWindow(juce::Component& component)
{
    auto panel = std::make_unique<ComponentInspectorPanel>("inspectorPanel");
    panel->setInspectedComponent(&component);
    auto* window = new InspectorWindow();
    window->setUsingNativeTitleBar(true);
    window->setLookAndFeel(&getSnowWhiteTheme());
    window->setAlwaysOnTop(true);
    // The window takes over the panel and sizes itself to it. Joining the themed window also
    // triggers the panel's parentHierarchyChanged(), which recolours its texts.
    window->setContentOwned(panel.release(), true);
    const auto screen = component.getScreenBounds();
    // The window opens to the right of the component with the tops level: for a component at
    // screen position (100, 50) and 200 pixels wide, that is (300, 50).
    window->setTopLeftPosition(screen.getRight(), screen.getY());
    window->setVisible(true);
    return window;
}

// Only sets up the next pick; openInspectorAtMouse() does the work and disarms again.
void InspectorPicker::armInspectorPicker()
{
    armed = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    repaint();
}

// Filled while armed, otherwise a one pixel outline, so each change of the armed state needs a
// repaint.
void InspectorPicker::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0, 255, 255));
    if (armed)
        g.fillAll();
    else
        g.drawRect(getLocalBounds(), 1);
}

// Each arming allows one attempt: the picker is disarmed even when there is no component under the
// mouse.
void InspectorPicker::openInspectorAtMouse()
{
    if (!armed)
        return;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    if (juce::Component* target = juce::Desktop::getInstance().findComponentAt(mouse))
        openInspectorWindow(*target);
    // Replaces the crosshair with the parent's cursor, or with the normal one if the picker has no
    // parent.
    setMouseCursor(getParentComponent() != nullptr ? getParentComponent()->getMouseCursor()
                                                   : juce::MouseCursor::NormalCursor);
    armed = false;
    repaint();
}

}  // namespace qz
