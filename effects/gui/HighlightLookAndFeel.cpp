#include "effects/gui/HighlightLookAndFeel.h"

#include "foundation/Log.h"

#include <utility>

namespace qz {

HighlightLookAndFeel::HighlightLookAndFeel(juce::LookAndFeel* lookAndFeel, bool takeOwnership,
                                           juce::BorderSize<int> border)
    : wrappedLookAndFeel(lookAndFeel), ownsWrapped(takeOwnership), highlightBorder(border)
{
    if (wrappedLookAndFeel == nullptr)
        logError("A highlight look-and-feel without a look-and-feel to wrap draws as LookAndFeel_V2\n");
    copyColoursFrom(wrapped());
}

void HighlightLookAndFeel::copyColoursFrom(const juce::LookAndFeel& source)
{
    // JUCE's colour ids lie in 0x1000000 ... 0x100ffff, the framework's from
    // 0x20000000 on; juce::LookAndFeel cannot list the ids it holds.
    constexpr int kIdRanges[][2] = {{0x1000000, 0x1010000}, {0x20000000, 0x20010000}};
    for (const auto& range : kIdRanges)
        for (int id = range[0]; id < range[1]; ++id)
            if (source.isColourSpecified(id))
                setColour(id, source.findColour(id));
}

HighlightLookAndFeel::~HighlightLookAndFeel()
{
    if (ownsWrapped)
        delete wrappedLookAndFeel;
}

juce::LookAndFeel& HighlightLookAndFeel::wrapped()
{
    if (wrappedLookAndFeel != nullptr)
        return *wrappedLookAndFeel;
    if (fallback == nullptr)
        fallback = std::make_unique<juce::LookAndFeel_V2>();
    return *fallback;
}

void HighlightLookAndFeel::drawWriteEnableFrame(juce::Graphics& g, const juce::Component& component) const
{
    if (!static_cast<bool>(component.getProperties().getWithDefault("write_enable", juce::var())))
        return;
    g.setColour(juce::Colour(kFrameColour));
    g.drawRect(highlightBorder.subtractedFrom(component.getLocalBounds()), 1);
}

void HighlightLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& background, bool shouldDrawButtonAsHighlighted,
                                                bool shouldDrawButtonAsDown)
{
    static_cast<juce::Button::LookAndFeelMethods&>(wrapped())
        .drawButtonBackground(g, button, background, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    drawWriteEnableFrame(g, button);
}

void HighlightLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    static_cast<juce::Label::LookAndFeelMethods&>(wrapped()).drawLabel(g, label);
    drawWriteEnableFrame(g, label);
}

void HighlightLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    static_cast<juce::Slider::LookAndFeelMethods&>(wrapped())
        .drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawWriteEnableFrame(g, slider);
}

void HighlightLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    static_cast<juce::Slider::LookAndFeelMethods&>(wrapped())
        .drawRotarySlider(g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider);
    drawWriteEnableFrame(g, slider);
}

int HighlightLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).getSliderThumbRadius(slider);
}

// Forwarded operations.

juce::Font HighlightLookAndFeel::getTextButtonFont(juce::TextButton& a0, int a1)
{
    return static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).getTextButtonFont(a0, a1);
}

int HighlightLookAndFeel::getTextButtonWidthToFitText(juce::TextButton& a0, int a1)
{
    return static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).getTextButtonWidthToFitText(a0, a1);
}

void HighlightLookAndFeel::drawButtonText(juce::Graphics& a0, juce::TextButton& a1, bool a2, bool a3)
{
    static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).drawButtonText(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawToggleButton(juce::Graphics& a0, juce::ToggleButton& a1, bool a2, bool a3)
{
    static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).drawToggleButton(a0, a1, a2, a3);
}

void HighlightLookAndFeel::changeToggleButtonWidthToFitText(juce::ToggleButton& a0)
{
    static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).changeToggleButtonWidthToFitText(a0);
}

void HighlightLookAndFeel::drawTickBox(juce::Graphics& a0, juce::Component& a1, float a2, float a3, float a4, float a5, bool a6, bool a7, bool a8, bool a9)
{
    static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).drawTickBox(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

void HighlightLookAndFeel::drawDrawableButton(juce::Graphics& a0, juce::DrawableButton& a1, bool a2, bool a3)
{
    static_cast<juce::Button::LookAndFeelMethods&>(wrapped()).drawDrawableButton(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawImageButton(juce::Graphics& a0, juce::Image* a1, int a2, int a3, int a4, int a5, const juce::Colour& a6, float a7, juce::ImageButton& a8)
{
    static_cast<juce::ImageButton::LookAndFeelMethods&>(wrapped()).drawImageButton(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void HighlightLookAndFeel::fillTextEditorBackground(juce::Graphics& a0, int a1, int a2, juce::TextEditor& a3)
{
    static_cast<juce::TextEditor::LookAndFeelMethods&>(wrapped()).fillTextEditorBackground(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawTextEditorOutline(juce::Graphics& a0, int a1, int a2, juce::TextEditor& a3)
{
    static_cast<juce::TextEditor::LookAndFeelMethods&>(wrapped()).drawTextEditorOutline(a0, a1, a2, a3);
}

juce::CaretComponent* HighlightLookAndFeel::createCaretComponent(juce::Component* a0)
{
    return static_cast<juce::TextEditor::LookAndFeelMethods&>(wrapped()).createCaretComponent(a0);
}

const juce::Drawable* HighlightLookAndFeel::getDefaultFolderImage()
{
    return static_cast<juce::FileBrowserComponent::LookAndFeelMethods&>(wrapped()).getDefaultFolderImage();
}

const juce::Drawable* HighlightLookAndFeel::getDefaultDocumentFileImage()
{
    return static_cast<juce::FileBrowserComponent::LookAndFeelMethods&>(wrapped()).getDefaultDocumentFileImage();
}

juce::AttributedString HighlightLookAndFeel::createFileChooserHeaderText(const juce::String& a0, const juce::String& a1)
{
    return static_cast<juce::FileBrowserComponent::LookAndFeelMethods&>(wrapped()).createFileChooserHeaderText(a0, a1);
}

void HighlightLookAndFeel::drawFileBrowserRow(juce::Graphics& a0, int a1, int a2, const juce::File& a3, const juce::String& a4, juce::Image* a5, const juce::String& a6, const juce::String& a7, bool a8, bool a9, int a10, juce::DirectoryContentsDisplayComponent& a11)
{
    static_cast<juce::FileBrowserComponent::LookAndFeelMethods&>(wrapped()).drawFileBrowserRow(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);
}

juce::Button* HighlightLookAndFeel::createFileBrowserGoUpButton()
{
    return static_cast<juce::FileBrowserComponent::LookAndFeelMethods&>(wrapped()).createFileBrowserGoUpButton();
}

void HighlightLookAndFeel::layoutFileBrowserComponent(juce::FileBrowserComponent& a0, juce::DirectoryContentsDisplayComponent* a1, juce::FilePreviewComponent* a2, juce::ComboBox* a3, juce::TextEditor* a4, juce::Button* a5)
{
    static_cast<juce::FileBrowserComponent::LookAndFeelMethods&>(wrapped()).layoutFileBrowserComponent(a0, a1, a2, a3, a4, a5);
}

void HighlightLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& a0, const juce::Rectangle<float>& a1, juce::Colour a2, bool a3, bool a4)
{
    static_cast<juce::TreeView::LookAndFeelMethods&>(wrapped()).drawTreeviewPlusMinusBox(a0, a1, a2, a3, a4);
}

bool HighlightLookAndFeel::areLinesDrawnForTreeView(juce::TreeView& a0)
{
    return static_cast<juce::TreeView::LookAndFeelMethods&>(wrapped()).areLinesDrawnForTreeView(a0);
}

int HighlightLookAndFeel::getTreeViewIndentSize(juce::TreeView& a0)
{
    return static_cast<juce::TreeView::LookAndFeelMethods&>(wrapped()).getTreeViewIndentSize(a0);
}

void HighlightLookAndFeel::drawBubble(juce::Graphics& a0, juce::BubbleComponent& a1, const juce::Point<float>& a2, const juce::Rectangle<float>& a3)
{
    static_cast<juce::BubbleComponent::LookAndFeelMethods&>(wrapped()).drawBubble(a0, a1, a2, a3);
}

juce::AlertWindow* HighlightLookAndFeel::createAlertWindow(const juce::String& a0, const juce::String& a1, const juce::String& a2, const juce::String& a3, const juce::String& a4, juce::MessageBoxIconType a5, int a6, juce::Component* a7)
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).createAlertWindow(a0, a1, a2, a3, a4, a5, a6, a7);
}

void HighlightLookAndFeel::drawAlertBox(juce::Graphics& a0, juce::AlertWindow& a1, const juce::Rectangle<int>& a2, juce::TextLayout& a3)
{
    static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).drawAlertBox(a0, a1, a2, a3);
}

int HighlightLookAndFeel::getAlertBoxWindowFlags()
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).getAlertBoxWindowFlags();
}

juce::Array<int> HighlightLookAndFeel::getWidthsForTextButtons(juce::AlertWindow& a0, const juce::Array<juce::TextButton*>& a1)
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).getWidthsForTextButtons(a0, a1);
}

int HighlightLookAndFeel::getAlertWindowButtonHeight()
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).getAlertWindowButtonHeight();
}

juce::Font HighlightLookAndFeel::getAlertWindowTitleFont()
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).getAlertWindowTitleFont();
}

juce::Font HighlightLookAndFeel::getAlertWindowMessageFont()
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).getAlertWindowMessageFont();
}

juce::Font HighlightLookAndFeel::getAlertWindowFont()
{
    return static_cast<juce::AlertWindow::LookAndFeelMethods&>(wrapped()).getAlertWindowFont();
}

void HighlightLookAndFeel::drawPopupMenuBackgroundWithOptions(juce::Graphics& a0, int a1, int a2, const juce::PopupMenu::Options& a3)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawPopupMenuBackgroundWithOptions(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& a0, const juce::Rectangle<int>& a1, bool a2, const juce::PopupMenu::Item& a3, const juce::PopupMenu::Options& a4)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawPopupMenuItemWithOptions(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::drawPopupMenuSectionHeaderWithOptions(juce::Graphics& a0, const juce::Rectangle<int>& a1, const juce::String& a2, const juce::PopupMenu::Options& a3)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawPopupMenuSectionHeaderWithOptions(a0, a1, a2, a3);
}

juce::Font HighlightLookAndFeel::getPopupMenuFont()
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getPopupMenuFont();
}

void HighlightLookAndFeel::drawPopupMenuUpDownArrowWithOptions(juce::Graphics& a0, int a1, int a2, bool a3, const juce::PopupMenu::Options& a4)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawPopupMenuUpDownArrowWithOptions(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::getIdealPopupMenuItemSizeWithOptions(const juce::String& a0, bool a1, int a2, int& a3, int& a4, const juce::PopupMenu::Options& a5)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getIdealPopupMenuItemSizeWithOptions(a0, a1, a2, a3, a4, a5);
}

int HighlightLookAndFeel::getMenuWindowFlags()
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getMenuWindowFlags();
}

void HighlightLookAndFeel::drawMenuBarBackground(juce::Graphics& a0, int a1, int a2, bool a3, juce::MenuBarComponent& a4)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawMenuBarBackground(a0, a1, a2, a3, a4);
}

int HighlightLookAndFeel::getDefaultMenuBarHeight()
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getDefaultMenuBarHeight();
}

int HighlightLookAndFeel::getMenuBarItemWidth(juce::MenuBarComponent& a0, int a1, const juce::String& a2)
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getMenuBarItemWidth(a0, a1, a2);
}

juce::Font HighlightLookAndFeel::getMenuBarFont(juce::MenuBarComponent& a0, int a1, const juce::String& a2)
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getMenuBarFont(a0, a1, a2);
}

void HighlightLookAndFeel::drawMenuBarItem(juce::Graphics& a0, int a1, int a2, int a3, const juce::String& a4, bool a5, bool a6, bool a7, juce::MenuBarComponent& a8)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawMenuBarItem(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

juce::Component* HighlightLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& a0)
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getParentComponentForMenuOptions(a0);
}

void HighlightLookAndFeel::preparePopupMenuWindow(juce::Component& a0)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).preparePopupMenuWindow(a0);
}

bool HighlightLookAndFeel::shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options& a0)
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).shouldPopupMenuScaleWithTargetComponent(a0);
}

int HighlightLookAndFeel::getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options& a0)
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getPopupMenuBorderSizeWithOptions(a0);
}

void HighlightLookAndFeel::drawPopupMenuColumnSeparatorWithOptions(juce::Graphics& a0, const juce::Rectangle<int>& a1, const juce::PopupMenu::Options& a2)
{
    static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).drawPopupMenuColumnSeparatorWithOptions(a0, a1, a2);
}

int HighlightLookAndFeel::getPopupMenuColumnSeparatorWidthWithOptions(const juce::PopupMenu::Options& a0)
{
    return static_cast<juce::PopupMenu::LookAndFeelMethods&>(wrapped()).getPopupMenuColumnSeparatorWidthWithOptions(a0);
}

void HighlightLookAndFeel::drawComboBox(juce::Graphics& a0, int a1, int a2, bool a3, int a4, int a5, int a6, int a7, juce::ComboBox& a8)
{
    static_cast<juce::ComboBox::LookAndFeelMethods&>(wrapped()).drawComboBox(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

juce::Font HighlightLookAndFeel::getComboBoxFont(juce::ComboBox& a0)
{
    return static_cast<juce::ComboBox::LookAndFeelMethods&>(wrapped()).getComboBoxFont(a0);
}

juce::Label* HighlightLookAndFeel::createComboBoxTextBox(juce::ComboBox& a0)
{
    return static_cast<juce::ComboBox::LookAndFeelMethods&>(wrapped()).createComboBoxTextBox(a0);
}

void HighlightLookAndFeel::positionComboBoxText(juce::ComboBox& a0, juce::Label& a1)
{
    static_cast<juce::ComboBox::LookAndFeelMethods&>(wrapped()).positionComboBoxText(a0, a1);
}

juce::PopupMenu::Options HighlightLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& a0, juce::Label& a1)
{
    return static_cast<juce::ComboBox::LookAndFeelMethods&>(wrapped()).getOptionsForComboBoxPopupMenu(a0, a1);
}

void HighlightLookAndFeel::drawComboBoxTextWhenNothingSelected(juce::Graphics& a0, juce::ComboBox& a1, juce::Label& a2)
{
    static_cast<juce::ComboBox::LookAndFeelMethods&>(wrapped()).drawComboBoxTextWhenNothingSelected(a0, a1, a2);
}

juce::Font HighlightLookAndFeel::getLabelFont(juce::Label& a0)
{
    return static_cast<juce::Label::LookAndFeelMethods&>(wrapped()).getLabelFont(a0);
}

juce::BorderSize<int> HighlightLookAndFeel::getLabelBorderSize(juce::Label& a0)
{
    return static_cast<juce::Label::LookAndFeelMethods&>(wrapped()).getLabelBorderSize(a0);
}

void HighlightLookAndFeel::drawLinearSliderBackground(juce::Graphics& a0, int a1, int a2, int a3, int a4, float a5, float a6, float a7, juce::Slider::SliderStyle a8, juce::Slider& a9)
{
    static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).drawLinearSliderBackground(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

void HighlightLookAndFeel::drawLinearSliderThumb(juce::Graphics& a0, int a1, int a2, int a3, int a4, float a5, float a6, float a7, juce::Slider::SliderStyle a8, juce::Slider& a9)
{
    static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).drawLinearSliderThumb(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

juce::Button* HighlightLookAndFeel::createSliderButton(juce::Slider& a0, bool a1)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).createSliderButton(a0, a1);
}

juce::Label* HighlightLookAndFeel::createSliderTextBox(juce::Slider& a0)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).createSliderTextBox(a0);
}

juce::ImageEffectFilter* HighlightLookAndFeel::getSliderEffect(juce::Slider& a0)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).getSliderEffect(a0);
}

juce::Font HighlightLookAndFeel::getSliderPopupFont(juce::Slider& a0)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).getSliderPopupFont(a0);
}

int HighlightLookAndFeel::getSliderPopupPlacement(juce::Slider& a0)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).getSliderPopupPlacement(a0);
}

juce::Slider::SliderLayout HighlightLookAndFeel::getSliderLayout(juce::Slider& a0)
{
    return static_cast<juce::Slider::LookAndFeelMethods&>(wrapped()).getSliderLayout(a0);
}

void HighlightLookAndFeel::drawCornerResizer(juce::Graphics& a0, int a1, int a2, bool a3, bool a4)
{
    static_cast<juce::ResizableWindow::LookAndFeelMethods&>(wrapped()).drawCornerResizer(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::drawResizableFrame(juce::Graphics& a0, int a1, int a2, const juce::BorderSize<int>& a3)
{
    static_cast<juce::ResizableWindow::LookAndFeelMethods&>(wrapped()).drawResizableFrame(a0, a1, a2, a3);
}

void HighlightLookAndFeel::fillResizableWindowBackground(juce::Graphics& a0, int a1, int a2, const juce::BorderSize<int>& a3, juce::ResizableWindow& a4)
{
    static_cast<juce::ResizableWindow::LookAndFeelMethods&>(wrapped()).fillResizableWindowBackground(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::drawResizableWindowBorder(juce::Graphics& a0, int a1, int a2, const juce::BorderSize<int>& a3, juce::ResizableWindow& a4)
{
    static_cast<juce::ResizableWindow::LookAndFeelMethods&>(wrapped()).drawResizableWindowBorder(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& a0, juce::Graphics& a1, int a2, int a3, int a4, int a5, const juce::Image* a6, bool a7)
{
    static_cast<juce::DocumentWindow::LookAndFeelMethods&>(wrapped()).drawDocumentWindowTitleBar(a0, a1, a2, a3, a4, a5, a6, a7);
}

juce::Button* HighlightLookAndFeel::createDocumentWindowButton(int a0)
{
    return static_cast<juce::DocumentWindow::LookAndFeelMethods&>(wrapped()).createDocumentWindowButton(a0);
}

void HighlightLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow& a0, int a1, int a2, int a3, int a4, juce::Button* a5, juce::Button* a6, juce::Button* a7, bool a8)
{
    static_cast<juce::DocumentWindow::LookAndFeelMethods&>(wrapped()).positionDocumentWindowButtons(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

juce::Rectangle<int> HighlightLookAndFeel::getTooltipBounds(const juce::String& a0, juce::Point<int> a1, juce::Rectangle<int> a2)
{
    return static_cast<juce::TooltipWindow::LookAndFeelMethods&>(wrapped()).getTooltipBounds(a0, a1, a2);
}

void HighlightLookAndFeel::drawTooltip(juce::Graphics& a0, const juce::String& a1, int a2, int a3)
{
    static_cast<juce::TooltipWindow::LookAndFeelMethods&>(wrapped()).drawTooltip(a0, a1, a2, a3);
}

int HighlightLookAndFeel::getTabButtonSpaceAroundImage()
{
    return static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).getTabButtonSpaceAroundImage();
}

int HighlightLookAndFeel::getTabButtonOverlap(int a0)
{
    return static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).getTabButtonOverlap(a0);
}

int HighlightLookAndFeel::getTabButtonBestWidth(juce::TabBarButton& a0, int a1)
{
    return static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).getTabButtonBestWidth(a0, a1);
}

juce::Rectangle<int> HighlightLookAndFeel::getTabButtonExtraComponentBounds(const juce::TabBarButton& a0, juce::Rectangle<int>& a1, juce::Component& a2)
{
    return static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).getTabButtonExtraComponentBounds(a0, a1, a2);
}

void HighlightLookAndFeel::drawTabButton(juce::TabBarButton& a0, juce::Graphics& a1, bool a2, bool a3)
{
    static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).drawTabButton(a0, a1, a2, a3);
}

juce::Font HighlightLookAndFeel::getTabButtonFont(juce::TabBarButton& a0, float a1)
{
    return static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).getTabButtonFont(a0, a1);
}

void HighlightLookAndFeel::drawTabButtonText(juce::TabBarButton& a0, juce::Graphics& a1, bool a2, bool a3)
{
    static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).drawTabButtonText(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawTabbedButtonBarBackground(juce::TabbedButtonBar& a0, juce::Graphics& a1)
{
    static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).drawTabbedButtonBarBackground(a0, a1);
}

void HighlightLookAndFeel::drawTabAreaBehindFrontButton(juce::TabbedButtonBar& a0, juce::Graphics& a1, int a2, int a3)
{
    static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).drawTabAreaBehindFrontButton(a0, a1, a2, a3);
}

void HighlightLookAndFeel::createTabButtonShape(juce::TabBarButton& a0, juce::Path& a1, bool a2, bool a3)
{
    static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).createTabButtonShape(a0, a1, a2, a3);
}

void HighlightLookAndFeel::fillTabButtonShape(juce::TabBarButton& a0, juce::Graphics& a1, const juce::Path& a2, bool a3, bool a4)
{
    static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).fillTabButtonShape(a0, a1, a2, a3, a4);
}

juce::Button* HighlightLookAndFeel::createTabBarExtrasButton()
{
    return static_cast<juce::TabbedButtonBar::LookAndFeelMethods&>(wrapped()).createTabBarExtrasButton();
}

void HighlightLookAndFeel::drawPropertyPanelSectionHeader(juce::Graphics& a0, const juce::String& a1, bool a2, int a3, int a4)
{
    static_cast<juce::PropertyComponent::LookAndFeelMethods&>(wrapped()).drawPropertyPanelSectionHeader(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::drawPropertyComponentBackground(juce::Graphics& a0, int a1, int a2, juce::PropertyComponent& a3)
{
    static_cast<juce::PropertyComponent::LookAndFeelMethods&>(wrapped()).drawPropertyComponentBackground(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawPropertyComponentLabel(juce::Graphics& a0, int a1, int a2, juce::PropertyComponent& a3)
{
    static_cast<juce::PropertyComponent::LookAndFeelMethods&>(wrapped()).drawPropertyComponentLabel(a0, a1, a2, a3);
}

juce::Rectangle<int> HighlightLookAndFeel::getPropertyComponentContentPosition(juce::PropertyComponent& a0)
{
    return static_cast<juce::PropertyComponent::LookAndFeelMethods&>(wrapped()).getPropertyComponentContentPosition(a0);
}

int HighlightLookAndFeel::getPropertyPanelSectionHeaderHeight(const juce::String& a0)
{
    return static_cast<juce::PropertyComponent::LookAndFeelMethods&>(wrapped()).getPropertyPanelSectionHeaderHeight(a0);
}

juce::Button* HighlightLookAndFeel::createFilenameComponentBrowseButton(const juce::String& a0)
{
    return static_cast<juce::FilenameComponent::LookAndFeelMethods&>(wrapped()).createFilenameComponentBrowseButton(a0);
}

void HighlightLookAndFeel::layoutFilenameComponent(juce::FilenameComponent& a0, juce::ComboBox* a1, juce::Button* a2)
{
    static_cast<juce::FilenameComponent::LookAndFeelMethods&>(wrapped()).layoutFilenameComponent(a0, a1, a2);
}

void HighlightLookAndFeel::drawGroupComponentOutline(juce::Graphics& a0, int a1, int a2, const juce::String& a3, const juce::Justification& a4, juce::GroupComponent& a5)
{
    static_cast<juce::GroupComponent::LookAndFeelMethods&>(wrapped()).drawGroupComponentOutline(a0, a1, a2, a3, a4, a5);
}

void HighlightLookAndFeel::drawTableHeaderBackground(juce::Graphics& a0, juce::TableHeaderComponent& a1)
{
    static_cast<juce::TableHeaderComponent::LookAndFeelMethods&>(wrapped()).drawTableHeaderBackground(a0, a1);
}

void HighlightLookAndFeel::drawTableHeaderColumn(juce::Graphics& a0, juce::TableHeaderComponent& a1, const juce::String& a2, int a3, int a4, int a5, bool a6, bool a7, int a8)
{
    static_cast<juce::TableHeaderComponent::LookAndFeelMethods&>(wrapped()).drawTableHeaderColumn(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void HighlightLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& a0, juce::Graphics& a1, const juce::Path& a2, juce::Image& a3)
{
    static_cast<juce::CallOutBox::LookAndFeelMethods&>(wrapped()).drawCallOutBoxBackground(a0, a1, a2, a3);
}

int HighlightLookAndFeel::getCallOutBoxBorderSize(const juce::CallOutBox& a0)
{
    return static_cast<juce::CallOutBox::LookAndFeelMethods&>(wrapped()).getCallOutBoxBorderSize(a0);
}

float HighlightLookAndFeel::getCallOutBoxCornerSize(const juce::CallOutBox& a0)
{
    return static_cast<juce::CallOutBox::LookAndFeelMethods&>(wrapped()).getCallOutBoxCornerSize(a0);
}

void HighlightLookAndFeel::paintToolbarBackground(juce::Graphics& a0, int a1, int a2, juce::Toolbar& a3)
{
    static_cast<juce::Toolbar::LookAndFeelMethods&>(wrapped()).paintToolbarBackground(a0, a1, a2, a3);
}

juce::Button* HighlightLookAndFeel::createToolbarMissingItemsButton(juce::Toolbar& a0)
{
    return static_cast<juce::Toolbar::LookAndFeelMethods&>(wrapped()).createToolbarMissingItemsButton(a0);
}

void HighlightLookAndFeel::paintToolbarButtonBackground(juce::Graphics& a0, int a1, int a2, bool a3, bool a4, juce::ToolbarItemComponent& a5)
{
    static_cast<juce::Toolbar::LookAndFeelMethods&>(wrapped()).paintToolbarButtonBackground(a0, a1, a2, a3, a4, a5);
}

void HighlightLookAndFeel::paintToolbarButtonLabel(juce::Graphics& a0, int a1, int a2, int a3, int a4, const juce::String& a5, juce::ToolbarItemComponent& a6)
{
    static_cast<juce::Toolbar::LookAndFeelMethods&>(wrapped()).paintToolbarButtonLabel(a0, a1, a2, a3, a4, a5, a6);
}

void HighlightLookAndFeel::drawConcertinaPanelHeader(juce::Graphics& a0, const juce::Rectangle<int>& a1, bool a2, bool a3, juce::ConcertinaPanel& a4, juce::Component& a5)
{
    static_cast<juce::ConcertinaPanel::LookAndFeelMethods&>(wrapped()).drawConcertinaPanelHeader(a0, a1, a2, a3, a4, a5);
}

void HighlightLookAndFeel::drawProgressBar(juce::Graphics& a0, juce::ProgressBar& a1, int a2, int a3, double a4, const juce::String& a5)
{
    static_cast<juce::ProgressBar::LookAndFeelMethods&>(wrapped()).drawProgressBar(a0, a1, a2, a3, a4, a5);
}

bool HighlightLookAndFeel::isProgressBarOpaque(juce::ProgressBar& a0)
{
    return static_cast<juce::ProgressBar::LookAndFeelMethods&>(wrapped()).isProgressBarOpaque(a0);
}

void HighlightLookAndFeel::drawStretchableLayoutResizerBar(juce::Graphics& a0, int a1, int a2, bool a3, bool a4, bool a5)
{
    static_cast<juce::StretchableLayoutResizerBar::LookAndFeelMethods&>(wrapped()).drawStretchableLayoutResizerBar(a0, a1, a2, a3, a4, a5);
}

void HighlightLookAndFeel::drawKeymapChangeButton(juce::Graphics& a0, int a1, int a2, juce::Button& a3, const juce::String& a4)
{
    static_cast<juce::ExtraLookAndFeelBaseClasses::KeyMappingEditorComponentMethods&>(wrapped()).drawKeymapChangeButton(a0, a1, a2, a3, a4);
}

void HighlightLookAndFeel::drawLevelMeter(juce::Graphics& a0, int a1, int a2, float a3)
{
    static_cast<juce::ExtraLookAndFeelBaseClasses::AudioDeviceSelectorComponentMethods&>(wrapped()).drawLevelMeter(a0, a1, a2, a3);
}

void HighlightLookAndFeel::drawLasso(juce::Graphics& a0, juce::Component& a1)
{
    static_cast<juce::ExtraLookAndFeelBaseClasses::LassoComponentMethods&>(wrapped()).drawLasso(a0, a1);
}

juce::Font HighlightLookAndFeel::getSidePanelTitleFont(juce::SidePanel& a0)
{
    return static_cast<juce::SidePanel::LookAndFeelMethods&>(wrapped()).getSidePanelTitleFont(a0);
}

juce::Justification HighlightLookAndFeel::getSidePanelTitleJustification(juce::SidePanel& a0)
{
    return static_cast<juce::SidePanel::LookAndFeelMethods&>(wrapped()).getSidePanelTitleJustification(a0);
}

juce::Path HighlightLookAndFeel::getSidePanelDismissButtonShape(juce::SidePanel& a0)
{
    return static_cast<juce::SidePanel::LookAndFeelMethods&>(wrapped()).getSidePanelDismissButtonShape(a0);
}

bool HighlightLookAndFeel::areScrollbarButtonsVisible()
{
    return static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).areScrollbarButtonsVisible();
}

void HighlightLookAndFeel::drawScrollbarButton(juce::Graphics& a0, juce::ScrollBar& a1, int a2, int a3, int a4, bool a5, bool a6, bool a7)
{
    static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).drawScrollbarButton(a0, a1, a2, a3, a4, a5, a6, a7);
}

void HighlightLookAndFeel::drawScrollbar(juce::Graphics& a0, juce::ScrollBar& a1, int a2, int a3, int a4, int a5, bool a6, int a7, int a8, bool a9, bool a10)
{
    static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).drawScrollbar(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

juce::ImageEffectFilter* HighlightLookAndFeel::getScrollbarEffect()
{
    return static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).getScrollbarEffect();
}

int HighlightLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& a0)
{
    return static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).getMinimumScrollbarThumbSize(a0);
}

int HighlightLookAndFeel::getDefaultScrollbarWidth()
{
    return static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).getDefaultScrollbarWidth();
}

int HighlightLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& a0)
{
    return static_cast<juce::ScrollBar::LookAndFeelMethods&>(wrapped()).getScrollbarButtonSize(a0);
}

void HighlightLookAndFeel::drawSpinningWaitAnimation(juce::Graphics& a0, const juce::Colour& a1, int a2, int a3, int a4, int a5)
{
    static_cast<juce::LookAndFeel&>(wrapped()).drawSpinningWaitAnimation(a0, a1, a2, a3, a4, a5);
}

juce::Path HighlightLookAndFeel::getTickShape(float a0)
{
    return static_cast<juce::LookAndFeel&>(wrapped()).getTickShape(a0);
}

juce::Path HighlightLookAndFeel::getCrossShape(float a0)
{
    return static_cast<juce::LookAndFeel&>(wrapped()).getCrossShape(a0);
}

std::unique_ptr<juce::DropShadower> HighlightLookAndFeel::createDropShadowerForComponent(juce::Component& a0)
{
    return static_cast<juce::LookAndFeel&>(wrapped()).createDropShadowerForComponent(a0);
}

std::unique_ptr<juce::FocusOutline> HighlightLookAndFeel::createFocusOutlineForComponent(juce::Component& a0)
{
    return static_cast<juce::LookAndFeel&>(wrapped()).createFocusOutlineForComponent(a0);
}

}  // namespace qz
