// A look-and-feel that lets another one do all the drawing and frames, in
// red, the buttons, labels and sliders whose component property
// "write_enable" is true. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qz {

// Decorates another juce::LookAndFeel: components are given this object, and each drawing or
// measuring call is passed to the wrapped one, so the interface keeps its appearance. The
// overrides for button backgrounds, labels and linear and rotary sliders then hand the component
// to drawWriteEnableFrame, which decides from that component's own property whether to add a frame
// on top. wrapped() supplies the look-and-feel that draws, and copyColoursFrom fills this object's
// own colour table, because widgets query that table directly. JUCE declares most of these
// operations pure virtual, so the long list of overrides is what makes the class instantiable.
class HighlightLookAndFeel : public juce::LookAndFeel
{
public:
    // Packed as alpha, red, green, blue, the order juce::Colour's uint32 constructor reads: ff
    // alpha, ff red, 00 green, 00 blue, so an opaque red that hides what the wrapped look-and-feel
    // drew beneath it.
    static constexpr juce::uint32 kFrameColour = 0xffff0000;

    // A null wrapped look-and-feel is logged and drawing falls back to
    // juce::LookAndFeel_V2. The colours JUCE's and the framework's widgets
    // look up are copied from the look-and-feel that draws (JUCE finds a
    // component's colours in the look-and-feel it is given, this one).
    HighlightLookAndFeel(juce::LookAndFeel* wrapped, bool takeOwnership, juce::BorderSize<int> border);
    // JUCE expects no component to be using a look-and-feel when it is destroyed and asserts in
    // debug builds otherwise. Call setLookAndFeel(nullptr) on the components, or destroy them,
    // before this object goes.
    ~HighlightLookAndFeel() override;

    // A copy would hold the same raw wrappedLookAndFeel together with the same ownsWrapped flag,
    // leaving two objects responsible for one deletion. Declaring these also suppresses the
    // implicit moves, so an instance stays at one address, which components rely on when they
    // refer to it.
    HighlightLookAndFeel(const HighlightLookAndFeel&) = delete;
    HighlightLookAndFeel& operator=(const HighlightLookAndFeel&) = delete;

    // Drawn by the wrapped look-and-feel, then framed.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // A label inside a combo box or slider finds its look-and-feel through its parents and so
    // arrives here too. It is judged by its own property, not its parent's: setting "write_enable"
    // on a slider leaves the slider's text box label unframed.
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    // Slider positions are pixel coordinates, not values; the minimum and maximum ones matter to
    // the two- and three-value styles. The rectangle covers only the track area, whereas the frame
    // follows the whole component: with a 60-pixel text box at the left of a 200-pixel slider, the
    // track gets at most 140 pixels but the frame starts from all 200.
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    // The position runs from 0 to 1 between the two angles, which are in radians clockwise from
    // the top. With angles 1.0 and 5.0, a position of 0.5 points at 1.0 + 0.5 * 4.0 = 3.0.
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;

    // A 1-pixel red frame on the component's local bounds less the border,
    // when its "write_enable" property is true.
    void drawWriteEnableFrame(juce::Graphics& g, const juce::Component& component) const;

    // Every other operation is the wrapped look-and-feel's.
    juce::Font getTextButtonFont(juce::TextButton&, int) override;
    int getTextButtonWidthToFitText(juce::TextButton&, int) override;
    // TextButton calls this after drawButtonBackground, so the text is painted over any frame
    // already drawn there.
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool, bool) override;
    void changeToggleButtonWidthToFitText(juce::ToggleButton&) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override;
    void drawDrawableButton(juce::Graphics&, juce::DrawableButton&, bool, bool) override;
    void drawImageButton(juce::Graphics&, juce::Image*, int, int, int, int, const juce::Colour&, float, juce::ImageButton&) override;
    void fillTextEditorBackground(juce::Graphics&, int, int, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) override;
    // By JUCE's convention the raw pointer returned by a create method is a new object that the
    // caller takes over and deletes. Nothing here may keep or delete it afterwards.
    juce::CaretComponent* createCaretComponent(juce::Component*) override;
    // Unlike the create methods, this lends an image that stays the property of the look-and-feel
    // supplying it, so the caller must not delete it.
    const juce::Drawable* getDefaultFolderImage() override;
    const juce::Drawable* getDefaultDocumentFileImage() override;
    juce::AttributedString createFileChooserHeaderText(const juce::String&, const juce::String&) override;
    void drawFileBrowserRow(juce::Graphics&, int, int, const juce::File&, const juce::String&, juce::Image*, const juce::String&, const juce::String&, bool, bool, int, juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent(juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*, juce::ComboBox*, juce::TextEditor*, juce::Button*) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) override;
    bool areLinesDrawnForTreeView(juce::TreeView&) override;
    int getTreeViewIndentSize(juce::TreeView&) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>&, const juce::Rectangle<float>&) override;
    juce::AlertWindow* createAlertWindow(const juce::String&, const juce::String&, const juce::String&, const juce::String&, const juce::String&, juce::MessageBoxIconType, int, juce::Component*) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>&, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    juce::Array<int> getWidthsForTextButtons(juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    // JUCE's menus call the variants taking Options. LookAndFeel_V2 implements several of them by
    // calling its older variants on itself, so a wrapped class derived from it that overrides only
    // the older ones is still reached through this call.
    void drawPopupMenuBackgroundWithOptions(juce::Graphics&, int, int, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions(juce::Graphics&, const juce::Rectangle<int>&, bool, const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions(juce::Graphics&, const juce::Rectangle<int>&, const juce::String&, const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrowWithOptions(juce::Graphics&, int, int, bool, const juce::PopupMenu::Options&) override;
    // The ideal width and height come back through the two int references, so the caller's own
    // variables have to be passed on rather than copies.
    void getIdealPopupMenuItemSizeWithOptions(const juce::String&, bool, int, int&, int&, const juce::PopupMenu::Options&) override;
    int getMenuWindowFlags() override;
    void drawMenuBarBackground(juce::Graphics&, int, int, bool, juce::MenuBarComponent&) override;
    int getDefaultMenuBarHeight() override;
    int getMenuBarItemWidth(juce::MenuBarComponent&, int, const juce::String&) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&) override;
    void drawMenuBarItem(juce::Graphics&, int, int, int, const juce::String&, bool, bool, bool, juce::MenuBarComponent&) override;
    // A null result is meaningful: the menu then opens as its own desktop window instead of inside
    // a component.
    juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options&) override;
    void preparePopupMenuWindow(juce::Component&) override;
    bool shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options&) override;
    void drawPopupMenuColumnSeparatorWithOptions(juce::Graphics&, const juce::Rectangle<int>&, const juce::PopupMenu::Options&) override;
    int getPopupMenuColumnSeparatorWidthWithOptions(const juce::PopupMenu::Options&) override;
    void drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont(juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize(juce::Label&) override;
    // LookAndFeel_V2's drawLinearSlider calls the background and thumb steps on itself. With such
    // a class wrapped, those calls stay inside it and don't come back through this object, so
    // changing these two overrides wouldn't alter a slider drawn that way.
    void drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Button* createSliderButton(juce::Slider&, bool) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
    // The effect is lent, not handed over, and null means that no effect is applied.
    juce::ImageEffectFilter* getSliderEffect(juce::Slider&) override;
    juce::Font getSliderPopupFont(juce::Slider&) override;
    int getSliderPopupPlacement(juce::Slider&) override;
    // The layout splits the slider into track and text box areas, and its track area becomes the
    // rectangle that Slider passes to the drawing calls.
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;
    void drawCornerResizer(juce::Graphics&, int, int, bool, bool) override;
    void drawResizableFrame(juce::Graphics&, int, int, const juce::BorderSize<int>&) override;
    void fillResizableWindowBackground(juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override;
    void drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool) override;
    juce::Button* createDocumentWindowButton(int) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int, int, int, int, juce::Button*, juce::Button*, juce::Button*, bool) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String&, juce::Point<int>, juce::Rectangle<int>) override;
    void drawTooltip(juce::Graphics&, const juce::String&, int, int) override;
    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap(int) override;
    int getTabButtonBestWidth(juce::TabBarButton&, int) override;
    // The rectangle reference is the tab's text area and is both input and output: an
    // implementation shrinks it to make room for the extra component, so it must reach the wrapped
    // look-and-feel as the same object.
    juce::Rectangle<int> getTabButtonExtraComponentBounds(const juce::TabBarButton&, juce::Rectangle<int>&, juce::Component&) override;
    void drawTabButton(juce::TabBarButton&, juce::Graphics&, bool, bool) override;
    juce::Font getTabButtonFont(juce::TabBarButton&, float) override;
    void drawTabButtonText(juce::TabBarButton&, juce::Graphics&, bool, bool) override;
    void drawTabbedButtonBarBackground(juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics&, int, int) override;
    void createTabButtonShape(juce::TabBarButton&, juce::Path&, bool, bool) override;
    void fillTabButtonShape(juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool, bool) override;
    juce::Button* createTabBarExtrasButton() override;
    void drawPropertyPanelSectionHeader(juce::Graphics&, const juce::String&, bool, int, int) override;
    void drawPropertyComponentBackground(juce::Graphics&, int, int, juce::PropertyComponent&) override;
    void drawPropertyComponentLabel(juce::Graphics&, int, int, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition(juce::PropertyComponent&) override;
    int getPropertyPanelSectionHeaderHeight(const juce::String&) override;
    juce::Button* createFilenameComponentBrowseButton(const juce::String&) override;
    void layoutFilenameComponent(juce::FilenameComponent&, juce::ComboBox*, juce::Button*) override;
    void drawGroupComponentOutline(juce::Graphics&, int, int, const juce::String&, const juce::Justification&, juce::GroupComponent&) override;
    void drawTableHeaderBackground(juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn(juce::Graphics&, juce::TableHeaderComponent&, const juce::String&, int, int, int, bool, bool, int) override;
    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize(const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize(const juce::CallOutBox&) override;
    void paintToolbarBackground(juce::Graphics&, int, int, juce::Toolbar&) override;
    juce::Button* createToolbarMissingItemsButton(juce::Toolbar&) override;
    void paintToolbarButtonBackground(juce::Graphics&, int, int, bool, bool, juce::ToolbarItemComponent&) override;
    void paintToolbarButtonLabel(juce::Graphics&, int, int, int, int, const juce::String&, juce::ToolbarItemComponent&) override;
    void drawConcertinaPanelHeader(juce::Graphics&, const juce::Rectangle<int>&, bool, bool, juce::ConcertinaPanel&, juce::Component&) override;
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int, int, double, const juce::String&) override;
    bool isProgressBarOpaque(juce::ProgressBar&) override;
    void drawStretchableLayoutResizerBar(juce::Graphics&, int, int, bool, bool, bool) override;
    void drawKeymapChangeButton(juce::Graphics&, int, int, juce::Button&, const juce::String&) override;
    void drawLevelMeter(juce::Graphics&, int, int, float) override;
    void drawLasso(juce::Graphics&, juce::Component&) override;
    juce::Font getSidePanelTitleFont(juce::SidePanel&) override;
    juce::Justification getSidePanelTitleJustification(juce::SidePanel&) override;
    juce::Path getSidePanelDismissButtonShape(juce::SidePanel&) override;
    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int, int, int, int, bool, int, int, bool, bool) override;
    juce::ImageEffectFilter* getScrollbarEffect() override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;
    void drawSpinningWaitAnimation(juce::Graphics&, const juce::Colour&, int, int, int, int) override;
    juce::Path getTickShape(float) override;
    juce::Path getCrossShape(float) override;
    // Here the return type itself transfers ownership, unlike the create methods that return raw
    // pointers.
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent(juce::Component&) override;
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent(juce::Component&) override;

    // A plain pointer, so it isn't cleared if the object is deleted elsewhere. Pointing it at
    // another look-and-feel doesn't by itself refresh the colours already copied into this one.
    juce::LookAndFeel* wrappedLookAndFeel;
    // Tells whether the wrapped object belongs to this one. When false, its owner must keep it
    // alive for as long as components draw through this object.
    bool ownsWrapped;
    // Inset of the frame from each edge of the component. With 2 on every side, a 100 by 30
    // component is framed around a 96 by 26 rectangle at (2, 2); with 0 the frame lies on the
    // outermost pixels.
    juce::BorderSize<int> highlightBorder;

private:
    // Returns a reference, so the forwarding methods need no null test of their own. It isn't
    // const and therefore can't be called from const methods such as drawWriteEnableFrame.
    juce::LookAndFeel& wrapped();
    // Takes a snapshot: a later setColour on the source doesn't show up here. LookAndFeel has no
    // public way to list its colours, so copying has to work from known ids. A colour id absent
    // from this object's table makes findColour assert and return black.
    void copyColoursFrom(const juce::LookAndFeel& source);

    // Held by a unique_ptr, so its lifetime doesn't depend on ownsWrapped, which concerns only the
    // look-and-feel passed in.
    std::unique_ptr<juce::LookAndFeel> fallback;
};

}  // namespace qz
