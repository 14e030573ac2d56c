/*
 * Draws JUCE widgets and window frames in one light style, in which shallow gradients, thin dark
 * and white outlines and white shadows make parts look raised or sunken. The constructor prepares
 * colours, fonts and the tick shape once; the drawing methods, called by JUCE while it paints,
 * only read them. Button bodies, sunken fields and embossed symbols come from shared helpers, so a
 * change to one shows in several widgets. Widgets drawn with enabledAlpha fade when disabled,
 * while menus, alert boxes, title bars and call-outs do not use it.
 */
#include "effects/gui/SnowWhiteTheme.h"

#include "effects/gui/ThemeTypefaces.h"

namespace qz {

namespace {

using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Rectangle;

const Colour tickShadow{0xff73171b};
const Colour gripLine{0xffc9c8c6};

// The alpha of a component's drawing: full when enabled, 0.4 when not.
float enabledAlpha(bool enabled)
{
    return enabled ? 1.0f : 0.4f;
}

// Keeps sizes reduced by a fixed inset from going negative: a side of 1 less 2 gives 0. The int
// overload below does the same for pixel rectangles.
float max0(float v)
{
    return juce::jmax(0.0f, v);
}

int max0(int v)
{
    return juce::jmax(0, v);
}

juce::Font fontOf(const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font(typeface);
    font.setHeight(height);
    return font;
}

void fillThemeBackground(Graphics& g, Rectangle<int> r)
{
    g.setColour(themeBackground);
    g.fillRect(r);
}

// Light at the top, dark at the bottom; reversed puts the dark end on top.
juce::ColourGradient makeThemeGradient(float y, float h, bool reversed, float alpha)
{
    const Colour top = themeBackground.darker(0.02f).withAlpha(alpha);
    const Colour bottom = themeFrame.darker(0.06f).withAlpha(alpha);
    // Reversing swaps the end points, not the colours: with y = 1 and h = 20 the light colour then
    // sits at 21 and the dark one at 1.
    if (reversed)
        return {top, 0.0f, y + h, bottom, 0.0f, y, false};
    return {top, 0.0f, y, bottom, 0.0f, y + h, false};
}

void drawButtonBody(Graphics& g, Rectangle<int> r, bool enabled, bool down, bool over)
{
    const float a = enabledAlpha(enabled);
    // One pixel is left free on each side for the dark outline. For a body 100 wide the fill runs
    // from 1 to 99; the dark line, centred on 0.5, covers 0 to 1, and the white line, centred on
    // 1.5, covers 1 to 2. The radii 2.5, 2 and 1.5 keep the three curves parallel.
    const Rectangle<float> inner(float(r.getX() + 1), float(r.getY() + 1), float(max0(r.getWidth() - 2)),
                                 float(max0(r.getHeight() - 2)));
    // Passing down as the reversed flag turns the gradient over, so a pressed button looks pushed
    // in.
    g.setGradientFill(makeThemeGradient(inner.getY(), inner.getHeight(), down, a));
    g.fillRoundedRectangle(inner, 2.0f);
    g.setColour(Colours::black.withAlpha(0.2f * a));
    g.drawRoundedRectangle({inner.getX() - 0.5f, inner.getY() - 0.5f, max0(inner.getWidth() + 1),
                            max0(inner.getHeight() + 1)},
                           2.5f, 1.0f);
    g.setColour(Colours::white.withAlpha(0.2f * a));
    g.drawRoundedRectangle({inner.getX() + 0.5f, inner.getY() + 0.5f, max0(inner.getWidth() - 1),
                            max0(inner.getHeight() - 1)},
                           1.5f, 1.0f);
    // On an enabled button this white is opaque and hides the gradient and the inner white line;
    // the dark outline lies outside it and stays. A pressed button is left out so that its
    // reversed gradient remains visible.
    if (over && !down)
    {
        g.setColour(Colours::white.withAlpha(a));
        g.fillRoundedRectangle(inner, 2.0f);
    }
}

juce::ColourGradient makeInsetShadowGradient(float y, float h, float a)
{
    juce::ColourGradient gradient(Colours::black.withAlpha(a), 0.0f, y, Colours::white.withAlpha(a), 0.0f, y + h,
                                  false);
    // The dark tint fades to white within the first 14.5 % of the height, about 2.9 pixels of 20,
    // and the rest stays white. That puts the shadow under the top edge only.
    gradient.addColour(0.145, Colours::white.withAlpha(a));
    return gradient;
}

void drawInsetField(Graphics& g, Rectangle<float> r, float a)
{
    const Rectangle<float> inner(r.getX() + 1, r.getY() + 1, max0(r.getWidth() - 2), max0(r.getHeight() - 2));
    // The white base has to come first, because the shadow gradient is faint and only tints what
    // lies below it.
    g.setColour(Colours::white.withAlpha(a));
    g.fillRoundedRectangle(inner, 2.0f);
    g.setGradientFill(makeInsetShadowGradient(inner.getY(), inner.getHeight(), 0.1f));
    g.fillRoundedRectangle(inner, 2.0f);
    g.setColour(Colours::black.withAlpha(0.1f * a));
    g.drawRoundedRectangle({inner.getX() - 0.5f, inner.getY() - 0.5f, max0(inner.getWidth() + 1),
                            max0(inner.getHeight() + 1)},
                           2.5f, 1.0f);
}

// A shape fitted into (6, 6, w − 12, h − 12), with a white shadow 1.5 pixels
// below it.
void fillEmbossedShape(Graphics& g, const juce::Path& shape, int w, int h, float a)
{
    // The last argument keeps the shape's proportions, and its own position and size drop out: in
    // a 24 by 24 button a square shape of whatever size becomes 12 by 12 at (6, 6). Callers can
    // therefore build shapes in the units that suit them.
    const auto fit = shape.getTransformToScaleToFit(6.0f, 6.0f, float(w - 12), float(h - 12), true);
    g.setColour(Colours::white.withAlpha(a));
    // The shadow goes first, so the shape covers all but the sliver that sticks out below.
    g.fillPath(shape, fit.translated(0.0f, 1.5f));
    g.setColour(themeText.withAlpha(a));
    g.fillPath(shape, fit);
}

// The title bar buttons: close, minimise, maximise.
class WindowButton : public juce::Button
{
public:
    // Both shapes are stored by value, so the caller's local paths may end after construction. A
    // button that looks the same in both toggle states is given the same shape twice.
    WindowButton(const juce::String& name, const juce::Path& normal, const juce::Path& toggled)
        : juce::Button(name), normalShape(normal), toggledShape(toggled)
    {
    }

    void paintButton(Graphics& g, bool over, bool down) override
    {
        const float a = enabledAlpha(isEnabled());
        const int x = 0, y = 0, w = getWidth(), h = getHeight();
        // With a side of 20 the fill takes pixels 1 to 18, the dark frame 0 to 19 and the white
        // frame 2 to 17, so one row of gradient shows between the frames.
        const Rectangle<int> inner(x + 1, y + 1, max0(w - 2), max0(h - 2));
        g.setGradientFill(makeThemeGradient(float(inner.getY()), float(inner.getHeight()), down, a));
        g.fillRect(inner);
        g.setColour(Colours::black.withAlpha(0.1f * a));
        g.drawRect(x, y, max0(inner.getWidth() + 2), max0(inner.getHeight() + 2), 1);
        g.setColour(Colours::white.withAlpha(0.2f * a));
        g.drawRect(x + 2, y + 2, max0(inner.getWidth() - 2), max0(inner.getHeight() - 2), 1);
        if (over && !down)
        {
            g.setColour(Colours::white.withAlpha(a));
            g.fillRect(inner);
        }
        // Drawn last, since the hover fill above would otherwise cover the symbol.
        fillEmbossedShape(g, getToggleState() ? toggledShape : normalShape, w, h, a);
    }

private:
    juce::Path normalShape;
    juce::Path toggledShape;
};

} // namespace

SnowWhiteTheme::SnowWhiteTheme()
{
    setColour(juce::Label::textColourId, themeText);
    // The uint8 cast picks the overload that takes alpha as 0 to 255, not as 0.0 to 1.0. At 254
    // the colour does not count as fully opaque, yet fillTextEditorBackground still draws, as it
    // skips alpha 0 only.
    setColour(juce::TextEditor::backgroundColourId, themeBackground.withAlpha(juce::uint8(0xfe)));
    setColour(juce::TextEditor::textColourId, themeText);
    setColour(juce::CaretComponent::caretColourId, themeText);
    setColour(juce::TextEditor::highlightColourId, themeAccent);
    setColour(juce::TextEditor::highlightedTextColourId, themeBackground);
    setColour(juce::HyperlinkButton::textColourId, themeAccent);
    setColour(juce::ProgressBar::foregroundColourId, themeAccent);
    setColour(juce::ProgressBar::backgroundColourId, themeFrame);
    setColour(juce::PopupMenu::textColourId, themeText);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, themeAccent);
    setColour(juce::PopupMenu::highlightedTextColourId, themeBackground);
    setColour(juce::AlertWindow::textColourId, themeText);
    setColour(juce::ComboBox::textColourId, themeText);
    setColour(juce::ListBox::backgroundColourId, themeBackground);

    const auto regular = regularTypefaceData();
    const auto semibold = semiboldTypefaceData();
    // The typefaces must be loaded before the fonts below are built from them. The regular one is
    // also used later, when drawToggleButton makes its own font of height 17.
    regularTypeface = loadEmbeddedTypeface(regular.data(), regular.size());
    semiboldTypeface = loadEmbeddedTypeface(semibold.data(), semibold.size());
    popupMenuFont = fontOf(regularTypeface, 16.0f);
    titleFont = fontOf(regularTypeface, 18.0f);
    buttonFont = fontOf(semiboldTypeface, 16.0f);
    comboBoxFont = fontOf(semiboldTypeface, 18.0f);
    alertFont = fontOf(regularTypeface, 18.0f);

    // The outline lies in the unit square, so drawTickBox can scale it by the size of the box.
    tickShape.startNewSubPath(0.2043f, 0.3771f);
    tickShape.lineTo(0.3829f, 0.5557f);
    tickShape.lineTo(0.7957f, 0.1429f);
    tickShape.lineTo(0.9286f, 0.2757f);
    tickShape.lineTo(0.3829f, 0.8214f);
    tickShape.lineTo(0.0714f, 0.5093f);
    tickShape.closeSubPath();
}

SnowWhiteTheme::~SnowWhiteTheme() = default;

void SnowWhiteTheme::drawScrollbar(Graphics& g, juce::ScrollBar& bar, int x, int y, int w, int h, bool vertical,
                                   int thumbStart, int thumbSize, bool, bool)
{
    const float a = enabledAlpha(bar.isEnabled());
    g.setColour(themeFrame.withAlpha(0.3f * a));
    g.fillRect(x, y, w, h);
    g.setColour(themeFrame.withAlpha(a));
    if (vertical)
        g.fillRect(x, y, 1, h);
    else
        g.fillRect(x, y, w, 1);

    // The thumb keeps two pixels clear on the side of the edge line and one on the far side: in a
    // vertical bar 16 wide it takes columns 2 to 14.
    const Rectangle<int> t = vertical ? Rectangle<int>(x + 2, thumbStart, w - 3, thumbSize)
                                      : Rectangle<int>(thumbStart, y + 2, thumbSize, h - 3);
    g.setColour(Colours::black.withAlpha(0.1f * a));
    g.drawRect(t, 1);
    const Rectangle<int> body(t.getX() + 1, t.getY() + 1, max0(t.getWidth() - 2), max0(t.getHeight() - 2));
    g.setColour(themeFrame.withAlpha(a));
    g.fillRect(body);
    // A thin white layer over the frame colour makes the thumb lighter than the edge line, which
    // has the same base colour.
    g.setColour(Colours::white.withAlpha(0.2f * a));
    g.fillRect(body);

    // Light ends fading into the thumb.
    const int m = juce::jmin(t.getWidth(), t.getHeight());
    const Colour light = themeBackground.withAlpha(a);
    const Colour clear = themeFrame.withAlpha(0.0f);
    if (vertical)
    {
        // Each fade is as long as the thumb's shorter side. For a thumb 13 wide and 60 long, m is
        // 13: the first fade fills rows 1 to 11 and the last one rows 47 to 58, so both stay
        // inside the dark frame at rows 0 and 59.
        g.setGradientFill({light, 0.0f, float(t.getY()), clear, 0.0f, float(t.getY() + m), false});
        g.fillRect(t.getX() + 1, t.getY() + 1, m - 2, m - 2);
        g.setGradientFill({clear, 0.0f, float(t.getBottom() - m), light, 0.0f, float(t.getBottom()), false});
        g.fillRect(t.getX() + 1, t.getBottom() - m, m - 2, m - 1);
    }
    else
    {
        g.setGradientFill({light, float(t.getX()), 0.0f, clear, float(t.getX() + m), 0.0f, false});
        g.fillRect(t.getX() + 1, t.getY() + 1, m - 2, m - 2);
        g.setGradientFill({clear, float(t.getRight() - m), 0.0f, light, float(t.getRight()), 0.0f, false});
        g.fillRect(t.getRight() - m, t.getY() + 1, m - 1, m - 2);
    }

    // Grips: three line pairs near each end of the thumb.
    for (const int offset : {7, 10, 13})
    {
        if (vertical)
        {
            const int length = max0(t.getWidth() - 10);
            for (const int lineY : {t.getY() + offset, t.getBottom() - offset})
            {
                g.setColour(Colours::white.withAlpha(a));
                g.fillRect(t.getX() + 5, lineY - 1, length, 1);
                g.setColour(gripLine.withAlpha(a));
                g.fillRect(t.getX() + 5, lineY, length, 1);
            }
        }
        else
        {
            const int length = max0(t.getHeight() - 10);
            for (const int lineX : {t.getX() + offset, t.getRight() - offset})
            {
                g.setColour(Colours::white.withAlpha(a));
                g.fillRect(lineX - 1, t.getY() + 5, 1, length);
                g.setColour(gripLine.withAlpha(a));
                g.fillRect(lineX, t.getY() + 5, 1, length);
            }
        }
    }
}

void SnowWhiteTheme::drawScrollbarButton(Graphics& g, juce::ScrollBar& bar, int w, int h, int direction,
                                         bool isScrollbarVertical, bool over, bool down)
{
    const float a = enabledAlpha(bar.isEnabled());
    g.setColour(themeFrame.withAlpha(a));
    if (isScrollbarVertical)
        g.fillRect(0, 0, 1, h);
    else
        g.fillRect(0, 0, w, 1);

    // Leaves room for the edge line and for the dark frame drawn one pixel outside the body: in a
    // vertical bar, a 15 by 15 button has its body at columns 3 to 12 and rows 2 to 12.
    const Rectangle<int> body = bar.isVertical() ? Rectangle<int>(3, 2, w - 5, h - 4) : Rectangle<int>(2, 3, w - 4, h - 5);
    // The up button is light on top while released, the other three the other way round.
    const bool reversed = (direction == 0) == down;
    g.setGradientFill(makeThemeGradient(float(body.getY()), float(body.getHeight()), reversed, a));
    g.fillRect(body);
    g.setColour(Colours::black.withAlpha(0.1f * a));
    g.drawRect(body.getX() - 1, body.getY() - 1, max0(body.getWidth() + 2), max0(body.getHeight() + 2), 1);
    g.setColour(Colours::white.withAlpha(0.2f * a));
    g.drawRect(body, 1);
    if (over && !down)
    {
        g.setColour(Colours::white.withAlpha(a));
        g.fillRect(body);
    }

    juce::Path arrow;
    // The triangle points up and is centred on the origin, so turning it by direction quarter
    // turns clockwise gives up, right, down and left for 0 to 3. Its size does not matter, as
    // fillEmbossedShape fits it to the button.
    arrow.addTriangle(-1.0f, 0.5f, 0.0f, -0.5f, 1.0f, 0.5f);
    arrow.applyTransform(juce::AffineTransform::rotation(float(direction) * juce::MathConstants<float>::halfPi));
    fillEmbossedShape(g, arrow, w, h, a);
}

int SnowWhiteTheme::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    // A bar 16 thick gets buttons 15 long.
    return bar.isVertical() ? bar.getWidth() - 1 : bar.getHeight() - 1;
}

void SnowWhiteTheme::drawButtonBackground(Graphics& g, juce::Button& button, const Colour&, bool over, bool down)
{
    // The colour argument is ignored, so a background colour set on a single button has no effect
    // under this theme.
    drawButtonBody(g, button.getLocalBounds(), button.isEnabled(), down, over);
}

juce::Font SnowWhiteTheme::getTextButtonFont(juce::TextButton&, int)
{
    return buttonFont;
}

void SnowWhiteTheme::drawButtonText(Graphics& g, juce::TextButton& button, bool, bool)
{
    const float a = enabledAlpha(button.isEnabled());
    g.setFont(getTextButtonFont(button, button.getHeight()));
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour(Colours::white.withAlpha(0.75f * a));
    // The white copy is placed one pixel lower and drawn first, as a shadow. Both boxes are h - 1
    // high, so the lowered one still ends at the button's bottom edge. A minimum scale of 1 means
    // that text too wide for the button is shortened, not squeezed.
    g.drawFittedText(button.getButtonText(), 0, 1, w, h - 1, juce::Justification::centred, 1, 1.0f);
    g.setColour(themeText.withAlpha(a));
    g.drawFittedText(button.getButtonText(), 0, 0, w, h - 1, juce::Justification::centred, 1, 1.0f);
}

void SnowWhiteTheme::drawTickBox(Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                 bool isEnabled, bool, bool)
{
    const float a = enabledAlpha(isEnabled);
    drawInsetField(g, {x, y, w, h}, a);
    if (!ticked)
        return;
    // Maps the unit square onto the box less one pixel on each side. In a box of 22 at (0, 0) the
    // scale is 20, so the tick's lowest point (0.3829, 0.8214) lands near (8.7, 17.4).
    const auto t = juce::AffineTransform::scale(w - 2, h - 2).translated(x + 1, y + 1);
    g.setColour(tickShadow.withAlpha(a));
    g.fillPath(tickShape, t.translated(0.0f, 1.0f));
    g.setColour(themeAccent.withAlpha(a));
    g.fillPath(tickShape, t);
}

void SnowWhiteTheme::drawToggleButton(Graphics& g, juce::ToggleButton& button, bool over, bool down)
{
    // The tick box is a square as high as the button, and the text starts 5 pixels after it: a
    // button of 400 by 20 has its text at x = 25, 375 wide.
    const int s = button.getHeight();
    drawTickBox(g, button, 0.0f, 0.0f, float(s), float(s), button.getToggleState(), button.isEnabled(), over, down);
    g.setColour(themeText.withAlpha(enabledAlpha(button.isEnabled())));
    g.setFont(fontOf(regularTypeface, 17.0f));
    if (button.getButtonText().isNotEmpty())
        g.drawFittedText(button.getButtonText(), s + 5, 0, button.getWidth() - (s + 5), s,
                         juce::Justification::centredLeft, 10, 0.0f);
}

void SnowWhiteTheme::fillTextEditorBackground(Graphics& g, int w, int h, juce::TextEditor& editor)
{
    // The editor's background colour serves only as a switch here: alpha 0 draws nothing, and with
    // other values the field is painted in the theme's own colours.
    if (editor.findColour(juce::TextEditor::backgroundColourId).getAlpha() == 0)
        return;
    const float a = enabledAlpha(editor.isEnabled());
    if (!editor.isMultiLine())
    {
        drawInsetField(g, editor.getLocalBounds().toFloat(), a);
        return;
    }
    g.setColour(themeBackground.withAlpha(a));
    g.fillRoundedRectangle(1.0f, 1.0f, float(max0(w - 2)), float(max0(h - 2)), 2.0f);
    g.setColour(Colours::black.withAlpha(0.1f * a));
    g.drawRoundedRectangle(0.5f, 0.5f, float(w - 1), float(h - 1), 2.5f, 1.0f);
}

juce::AlertWindow* SnowWhiteTheme::createAlertWindow(const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);
    // The alert takes over the look-and-feel in effect for the component it belongs to, which need
    // not be this theme. The window does not own it. Without an associated component the window
    // stays as the base made it.
    if (window != nullptr && associatedComponent != nullptr)
        window->setLookAndFeel(&associatedComponent->getLookAndFeel());
    return window;
}

void SnowWhiteTheme::drawAlertBox(Graphics& g, juce::AlertWindow& alert, const Rectangle<int>& textArea,
                                  juce::TextLayout& layout)
{
    // The background covers the whole window, so it has to come before the text and the outline.
    // No icon is drawn, whatever type the alert has.
    fillThemeBackground(g, alert.getLocalBounds());
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    layout.draw(g, textArea.toFloat());
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight(), 1);
}

juce::Font SnowWhiteTheme::getAlertWindowMessageFont()
{
    return alertFont;
}

juce::Font SnowWhiteTheme::getAlertWindowFont()
{
    return alertFont;
}

void SnowWhiteTheme::drawPopupMenuBackground(Graphics& g, int w, int h)
{
    g.setGradientFill(makeThemeGradient(0.0f, float(h), false, 1.0f));
    // Without an argument fillAll uses the current fill, here the gradient set above.
    g.fillAll();
    g.setColour(Colours::black.withAlpha(0.1f));
    g.drawRect(0, 0, w, h, 1);
    g.setColour(Colours::white.withAlpha(0.2f));
    g.drawRect(1, 1, max0(w - 2), max0(h - 2), 1);
}

void SnowWhiteTheme::drawPopupMenuItem(Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                       bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                       const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                       const Colour* textColour)
{
    if (isSeparator)
    {
        // Two adjoining lines look like a groove: in an item 10 high they lie at rows 5 and 6. The
        // remaining arguments play no part for a separator.
        const int y = area.getHeight() / 2;
        g.setColour(themeFrame);
        g.drawHorizontalLine(y, 0.0f, float(area.getWidth()));
        g.setColour(Colours::white.withAlpha(0.4f));
        g.drawHorizontalLine(y + 1, 0.0f, float(area.getWidth()));
        return;
    }

    Colour colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    const Rectangle<int> r(area.getX() + 1, area.getY() + 1, max0(area.getWidth() - 2), max0(area.getHeight() - 2));
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        // Highlighting wins over a colour given for the single item, so the text keeps its
        // contrast with the highlight.
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    g.setColour(colour);
    // Has to follow setColour, which would replace the opacity. It then holds for the tick dot,
    // the submenu arrow, the text and the shortcut; an icon is drawn with its own opacity of 1.
    if (!isActive)
        g.setOpacity(0.3f);

    juce::Font font = getPopupMenuFont();
    // In a row 13 high the font may be at most 10, while a row of 22 allows 16.9 and leaves the
    // usual 16 alone. Only the local copy of the font is changed.
    const float maxHeight = float(area.getHeight()) / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight(maxHeight);
    g.setFont(font);

    // The icon column: a little wider than the row is high.
    const int k = juce::jmin(r.getWidth(), r.getHeight() * 5 / 4);
    // For an item 24 high, r is 22 high and k is 27, which gives an icon box of 21 by 16. Very
    // narrow items get a width of 0 instead of a negative one.
    const Rectangle<float> iconBox(float(r.getX() + 3), float(r.getY() + 3), float(k < 7 ? 0 : k - 6),
                                   float(max0(r.getHeight() - 6)));
    // The icon column is set aside even when there is neither icon nor tick, so the texts of all
    // items line up.
    Rectangle<int> textArea(r.getX() + k, r.getY(), r.getWidth() - k, r.getHeight());
    // An icon takes the place of the tick dot, so a ticked item with an icon shows the icon alone.
    // Icons are shrunk to fit but not enlarged.
    if (icon != nullptr)
        icon->drawWithin(g, iconBox, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    else if (isTicked)
    {
        const float d = juce::jmin(iconBox.getWidth(), iconBox.getHeight()) * 0.5f;
        g.fillEllipse(iconBox.withSizeKeepingCentre(d, d));
    }

    if (hasSubMenu)
    {
        // Takes the arrow's space off the text area first. With an ascent of 15, a is 9: the text
        // loses 9 pixels, and the arrow fills 5.4 of them and is 9 high. The jmin keeps the width
        // from dropping below zero.
        const float a = 0.6f * getPopupMenuFont().getAscent();
        textArea.setWidth(textArea.getWidth() - juce::jmin(textArea.getWidth(), int(a)));
        const float x = float(textArea.getRight());
        const float centreY = float(r.getY()) + float(r.getHeight()) / 2.0f;
        juce::Path arrow;
        arrow.addTriangle(x, centreY - a / 2.0f, x, centreY + a / 2.0f, x + 0.6f * a, centreY);
        g.fillPath(arrow);
    }

    textArea.setWidth(textArea.getWidth() - juce::jmin(textArea.getWidth(), 3));
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text area but is aligned to its right end, at three quarters of
        // the item's font height: 12 for 16. Starting from the local font carries over the
        // reduction made for low rows.
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

juce::Font SnowWhiteTheme::getPopupMenuFont()
{
    return popupMenuFont;
}

void SnowWhiteTheme::drawComboBox(Graphics& g, int, int, bool down, int bx, int by, int bw, int bh,
                                  juce::ComboBox& box)
{
    const float a = enabledAlpha(box.isEnabled());
    drawInsetField(g, box.getLocalBounds().toFloat(), a);
    // Insets the button within the sunken field so that the field's border stays visible around
    // it.
    const Rectangle<int> b(bx + 1, by + 2, bw - 3, bh - 4);
    drawButtonBody(g, b, box.isEnabled(), down, false);
    // The arrow is twice as wide as it is high and centred in the button: a button 20 wide gives a
    // size of 9, so the triangle is 9 by 4.5 and starts 2.25 above the middle.
    const float size = float(b.getWidth()) * 0.45f;
    const float l = float(b.getX()) + float(b.getWidth()) / 2.0f - size / 2.0f;
    const float t = float(b.getY()) + float(b.getHeight()) / 2.0f - size / 4.0f;
    juce::Path arrow;
    arrow.addTriangle(l, t, l + size, t, l + size / 2.0f, t + size / 2.0f);
    g.setColour(box.findColour(juce::ComboBox::textColourId).withMultipliedAlpha(a));
    g.fillPath(arrow);
}

juce::Font SnowWhiteTheme::getComboBoxFont(juce::ComboBox&)
{
    return comboBoxFont;
}

void SnowWhiteTheme::fillResizableWindowBackground(Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                   juce::ResizableWindow&)
{
    fillThemeBackground(g, {0, 0, w, h});
}

void SnowWhiteTheme::drawDocumentWindowTitleBar(juce::DocumentWindow& window, Graphics& g, int w, int h, int, int,
                                                const juce::Image*, bool)
{
    // The bottom row is reserved for the dividing line and the gradient gets h - 1 rows, so at
    // least two rows are needed.
    if (w <= 0 || h <= 1)
        return;
    g.setGradientFill(makeThemeGradient(0.0f, float(h - 1), false, 1.0f));
    g.fillRect(0, 0, w, h - 1);
    g.setColour(Colours::white.withAlpha(0.5f));
    g.drawRect(1, 1, max0(w - 2), max0(h - 3), 1);
    g.setColour(Colours::black.withAlpha(0.1f));
    g.drawHorizontalLine(h - 1, 1.0f, float(w - 1));
    g.setFont(titleFont);
    g.setColour(Colours::white.withAlpha(0.75f));
    // The title is centred over the full width of the bar; the space between the buttons, which
    // JUCE passes in, is not used, and neither is the icon.
    g.drawText(window.getName(), 0, 1, w, h - 1, juce::Justification::centred, false);
    g.setColour(themeText);
    g.drawText(window.getName(), 0, 0, w, h - 1, juce::Justification::centred, false);
}

juce::Button* SnowWhiteTheme::createDocumentWindowButton(int buttonType)
{
    // Line segments in the unit square.
    constexpr float thickness = 0.25f;
    // The symbols must be closed shapes that can be filled, because WindowButton fills paths and
    // does not stroke them; addLineSegment produces such bars. The caller takes ownership of the
    // returned button.
    juce::Path shape;
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment({0.0f, 0.0f, 1.0f, 1.0f}, thickness);
        shape.addLineSegment({1.0f, 0.0f, 0.0f, 1.0f}, thickness);
        return new WindowButton("close", shape, shape);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
        return new WindowButton("minimise", shape, shape);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment({0.5f, 0.0f, 0.5f, 1.0f}, thickness);
        shape.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
        // Restore: two overlapping frames.
        juce::Path frames;
        // The rear frame is left open from (45, 100) round to (100, 45), where the front frame,
        // spanning 45 to 145, covers its corner.
        frames.startNewSubPath(45.0f, 100.0f);
        frames.lineTo(0.0f, 100.0f);
        frames.lineTo(0.0f, 0.0f);
        frames.lineTo(100.0f, 0.0f);
        frames.lineTo(100.0f, 45.0f);
        frames.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
        juce::Path toggled;
        // Turns the frame lines into a fillable outline. The units differ from the unit square
        // above, which is harmless because the shape is scaled to the button when drawn.
        juce::PathStrokeType(30.0f).createStrokedPath(toggled, frames);
        return new WindowButton("maximise", shape, toggled);
    }
    // An unknown button type gets no button.
    return nullptr;
}

void SnowWhiteTheme::positionDocumentWindowButtons(juce::DocumentWindow&, int tx, int ty, int tw, int th,
                                                   juce::Button* minimise, juce::Button* maximise,
                                                   juce::Button* close, bool onLeft)
{
    // Buttons are squares with 3 pixels free above and below: a title bar 26 high gives a side of
    // 20.
    const int s = th - 6;
    const int top = ty + 3;
    if (onLeft)
    {
        int x = tx + 3;
        // Goes from the outer edge inwards, so close is outermost on either side. A null button is
        // skipped without moving x, which leaves no gap.
        for (auto* button : {close, minimise, maximise})
            if (button != nullptr)
            {
                button->setBounds(x, top, s, s);
                x += s;
            }
        return;
    }
    // The first button ends 3 pixels before the right edge: with tx = 0, tw = 400 and th = 26 it
    // starts at 377 and ends at 397, and the next one starts at 357.
    int x = tx + tw - th + 3;
    for (auto* button : {close, maximise, minimise})
        if (button != nullptr)
        {
            button->setBounds(x, top, s, s);
            x -= s;
        }
}

void SnowWhiteTheme::drawCallOutBoxBackground(juce::CallOutBox& box, Graphics& g, const juce::Path& path,
                                              juce::Image& cachedImage)
{
    // The blurred shadow is rendered once and then reused for as long as the caller keeps the
    // image. After a change of outline or size the caller has to pass a null image to get a new
    // shadow.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        Graphics shadowGraphics(cachedImage);
        juce::DropShadow(Colours::black.withAlpha(0.7f), 8, {0, 2}).drawForPath(shadowGraphics, path);
    }
    // Images are drawn with the opacity of the current colour, so an opaque one is set first to
    // show the shadow at full strength.
    g.setColour(Colours::black);
    g.drawImageAt(cachedImage, 0, 0);
    g.setColour(themeBackground);
    g.fillPath(path);
    g.setColour(Colours::black.withAlpha(0.1f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

SnowWhiteTheme& getSnowWhiteTheme()
{
    // Built at the first call, when the embedded typefaces are loaded too. Later calls return the
    // same object, which callers share and must not delete.
    static SnowWhiteTheme theme;
    return theme;
}

} // namespace qz
