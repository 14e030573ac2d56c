// The framework's light look-and-feel for its own windows and dialogs: an
// off-white background, dark brown-grey text, a red accent, soft vertical
// gradients and embedded sans-serif faces. One shared instance,
// getSnowWhiteTheme(). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

// The palette.
inline const juce::Colour themeBackground{0xfff1f0ed};
// The eight hex digits are alpha, red, green and blue. The leading ff keeps the colour fully
// opaque, so drawing with it hides what lies beneath.
inline const juce::Colour themeText{0xff413b33};
inline const juce::Colour themeAccent{0xffc1272d};
inline const juce::Colour themeFrame{0xffdedddb};

// JUCE calls these overrides while it lays out and paints components; whatever is not overridden
// keeps the LookAndFeel_V2 drawing. Components do not own their look-and-feel, so this object must
// outlive every component that uses it, or be detached from it first.
class SnowWhiteTheme : public juce::LookAndFeel_V2
{
public:
    SnowWhiteTheme();
    ~SnowWhiteTheme() override;

    // The typefaces are reference-counted, so a caller that keeps the returned pointer keeps the
    // typeface alive by itself.
    juce::Typeface::Ptr getRegularTypeface() const { return regularTypeface; }
    juce::Typeface::Ptr getSemiboldTypeface() const { return semiboldTypeface; }
    // Returned by reference: it is valid only as long as the theme, and a caller that wants to
    // scale or move the shape must work on a copy.
    const juce::Path& getTickShapePath() const { return tickShape; }

    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isHighlighted, bool isDown) override;
    // The thumb's start and size run along the bar's long axis: y values for a vertical bar, x
    // values for a horizontal one.
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    // Equal to the default bar width, so at that width the thumb's area shrinks to a 22 by 22
    // square at the least and stays easy to grab in long documents.
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override { return 22; }
    int getDefaultScrollbarWidth() override { return 22; }
    int getScrollbarButtonSize(juce::ScrollBar&) override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    // The empty body replaces the V2 outline, so an editor has no border unless
    // fillTextEditorBackground paints one.
    void drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) override {}

    // The caller takes ownership of the returned window. numButtons tells how many of the three
    // button texts count.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    // icon and textColour may be null, for an item without a picture or without a colour of its
    // own, so test both before use.
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;

    void fillResizableWindowBackground(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                       juce::ResizableWindow&) override;
    // Nothing is drawn here, which leaves the window's look to fillResizableWindowBackground
    // alone.
    void drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                   juce::ResizableWindow&) override
    {
    }

    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    // The window that asks for the button takes ownership of the returned object, so it must be
    // newly allocated on each call.
    juce::Button* createDocumentWindowButton(int buttonType) override;
    // A button the window was not asked to have arrives as a null pointer, so each of the three
    // needs a test before it is placed.
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    // The image belongs to the call-out box and survives between paints. It is null until
    // something has been rendered into it, so costly drawing can be done once and reused.
    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path& path,
                                  juce::Image& cachedImage) override;

private:
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr semiboldTypeface;
    // Members are initialised in declaration order, so the typefaces above are ready before the
    // fonts. Moving them below would give empty pointers to any font initialised from them.
    juce::Font popupMenuFont;
    juce::Font titleFont;
    juce::Font buttonFont;
    juce::Font comboBoxFont;
    juce::Font alertFont;
    juce::Path tickShape;
};

// The shared instance, made on first use.
SnowWhiteTheme& getSnowWhiteTheme();

} // namespace qz
