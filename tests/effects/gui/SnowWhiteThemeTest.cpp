// The light theme's drawing, rendered headless into images and sampled at
// known places; its colour table, fonts and window buttons.
#include "effects/gui/SnowWhiteTheme.h"
#include "effects/gui/ThemeTypefaces.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

namespace {

using qz::getSnowWhiteTheme;

// Helpers shared by the tests: one renders a drawing into an image, the others read the result.
// The theme itself is one object shared by every test, so a test that attaches it to a component
// detaches it before it ends.
class SnowWhiteThemeTest : public MessageLoopTest
{
protected:
    // A transparent image drawn by `draw`.
    template <typename Draw>
    static juce::Image drawn(int w, int h, Draw draw)
    {
        // The last argument clears the image, so a pixel that nothing drew on has alpha 0. Several
        // checks below depend on that.
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        draw(g);
        return image;
    }

    // Compares channel by channel, alpha included, so a faint pixel does not match an opaque one
    // of the same colour. The channels are widened to int before subtracting, so a negative
    // difference does not wrap.
    static bool near(juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs(a.getAlpha() - b.getAlpha()) <= tolerance && std::abs(a.getRed() - b.getRed()) <= tolerance
               && std::abs(a.getGreen() - b.getGreen()) <= tolerance
               && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }

    // From 0 for black to 765 for white. Alpha is ignored, so an undrawn pixel counts as black;
    // compare only places known to be painted.
    static int brightness(juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    // For glyphs, whose exact pixels depend on text rendering: it asks whether the colour occurs
    // anywhere, not where.
    static bool hasPixel(const juce::Image& image, juce::Colour wanted, int tolerance)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (near(image.getPixelAt(x, y), wanted, tolerance))
                    return true;
            }
        return false;
    }

    // The number of rows that hold any drawn pixel.
    static int inkRows(const juce::Image& image)
    {
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 40)
                {
                    // A row counts once, at its first pixel above alpha 40; fainter antialiased
                    // edges are not ink. The break leaves only the inner loop, so the next row is
                    // still examined.
                    ++rows;
                    break;
                }
        return rows;
    }
};

TEST_F(SnowWhiteThemeTest, ColoursFontsAndFacesAreTheTheme)
{
    auto& theme = getSnowWhiteTheme();
    // Each call returns the same object, so components can keep a pointer to it.
    EXPECT_EQ(&theme, &getSnowWhiteTheme());
    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // Whole ARGB values are listed because alpha matters: the text editor's background is 0xfe
    // where the list box has 0xff over the same colour.
    const Case cases[] = {
        {juce::Label::textColourId, 0xff413b33},          {juce::TextEditor::backgroundColourId, 0xfef1f0ed},
        {juce::TextEditor::highlightColourId, 0xffc1272d}, {juce::TextEditor::highlightedTextColourId, 0xfff1f0ed},
        {juce::CaretComponent::caretColourId, 0xff413b33}, {juce::HyperlinkButton::textColourId, 0xffc1272d},
        {juce::ProgressBar::backgroundColourId, 0xffdedddb}, {juce::PopupMenu::highlightedTextColourId, 0xfff1f0ed},
        {juce::ListBox::backgroundColourId, 0xfff1f0ed},   {juce::ComboBox::textColourId, 0xff413b33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(theme.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
    // Untouched identifiers keep the base's colours.
    EXPECT_EQ(theme.findColour(juce::TextButton::buttonColourId),
              juce::LookAndFeel_V2().findColour(juce::TextButton::buttonColourId));

    // Asserted rather than expected, since the lines below dereference both faces.
    ASSERT_NE(theme.getRegularTypeface(), nullptr);
    ASSERT_NE(theme.getSemiboldTypeface(), nullptr);
    EXPECT_EQ(theme.getRegularTypeface()->getName(), "Open Sans Regular");
    EXPECT_EQ(theme.getSemiboldTypeface()->getName(), "Open Sans Semibold");
    // The faces keep Open Sans' ascent: 2189 of 2789 font units.
    EXPECT_NEAR(theme.getRegularTypeface()->getAscent(), 2189.0f / 2789.0f, 1e-4);
    EXPECT_FLOAT_EQ(theme.getAlertWindowFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ(theme.getPopupMenuFont().getHeight(), 16.0f);
    juce::TextButton button;
    juce::ComboBox box;
    // Compares the pointers, so the font must use the theme's own face and not another one of the
    // same name.
    EXPECT_EQ(theme.getTextButtonFont(button, 30).getTypefacePtr(), theme.getSemiboldTypeface());
    EXPECT_FLOAT_EQ(theme.getTextButtonFont(button, 30).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ(theme.getComboBoxFont(box).getHeight(), 18.0f);
    // Semibold is wider than regular.
    EXPECT_GT(theme.getComboBoxFont(box).getStringWidthFloat("Marovia"),
              theme.getAlertWindowFont().getStringWidthFloat("Marovia"));
    juce::ScrollBar bar(true);
    EXPECT_EQ(theme.getDefaultScrollbarWidth(), 22);
    EXPECT_EQ(theme.getMinimumScrollbarThumbSize(bar), 22);
}

TEST_F(SnowWhiteThemeTest, ButtonsShowStateThroughGradientAndAlpha)
{
    auto& theme = getSnowWhiteTheme();
    juce::TextButton button("OK");
    button.setBounds(0, 0, 60, 40);
    button.setLookAndFeel(&theme);
    // Takes the button's enabled state as it is when called. The colour argument is left empty,
    // yet the body must come out opaque below, so it is not taken from that argument.
    const auto body = [&](bool over, bool down) {
        return drawn(60, 40, [&](juce::Graphics& g) { theme.drawButtonBackground(g, button, {}, over, down); });
    };

    const auto released = body(false, false);
    const auto pressed = body(false, true);
    // Released, the body runs from light at the top to dark at the bottom; pressed, the direction
    // is reversed. Rows 4 and 35 of 40 lie near the two ends.
    EXPECT_GT(brightness(released.getPixelAt(30, 4)), brightness(released.getPixelAt(30, 35)));
    EXPECT_LT(brightness(pressed.getPixelAt(30, 4)), brightness(pressed.getPixelAt(30, 35)));
    EXPECT_EQ(body(true, false).getPixelAt(30, 20), juce::Colours::white);
    // With both flags set, pressing wins over hovering: the plain white of the hovered state is
    // gone.
    EXPECT_NE(body(true, true).getPixelAt(30, 20), juce::Colours::white);
    EXPECT_EQ(released.getPixelAt(30, 20).getAlpha(), 255);

    // Large letters, so that whole pixels of text lie clear of the shadow below them.
    struct LargeText : qz::SnowWhiteTheme
    {
        // Takes effect because drawButtonText asks for its font through this virtual method. If it
        // stopped doing so, the letters would be small again and the colour checks below could
        // miss.
        juce::Font getTextButtonFont(juce::TextButton&, int) override
        {
            return juce::Font(getSemiboldTypeface()).withHeight(80.0f);
        }
    } large;
    juce::TextButton big("H");
    big.setBounds(0, 0, 100, 100);
    const auto text = [&] {
        return drawn(100, 100, [&](juce::Graphics& g) { large.drawButtonText(g, big, false, false); });
    };
    EXPECT_TRUE(hasPixel(text(), juce::Colour(0xff413b33), 1));
    big.setEnabled(false);
    const auto disabledText = text();
    // Inside the letters the text colour 0x66413b33 lies over its white
    // shadow at 0.75 × 0.4.
    const auto overShadow = juce::Colour(0x4cffffff).overlaidWith(juce::Colour(0x66413b33));
    // 0x66 is 0.4 of 255, the disabled opacity, and 0x4c is the shadow's 0.3 of 255. Together they
    // cover about 0.58, an alpha near 148.
    EXPECT_TRUE(hasPixel(disabledText, overShadow, 2));
    // Even with the wide tolerance of 60 there is no match, because an alpha near 148 is more than
    // 100 away from 255.
    EXPECT_FALSE(hasPixel(disabledText, juce::Colour(0xff413b33), 60));

    button.setEnabled(false);
    // 0x66 is 102, or 0.4 * 255: the whole body fades by the same factor as the text.
    EXPECT_EQ(body(false, false).getPixelAt(30, 20).getAlpha(), 0x66);
    button.setLookAndFeel(nullptr);
}

TEST_F(SnowWhiteThemeTest, TickBoxesAndEditorsDrawTheirFields)
{
    auto& theme = getSnowWhiteTheme();
    // A plain component that only fills the parameter; the tick box's state comes from the flags.
    juce::Component owner;
    const auto unticked = drawn(20, 20, [&](juce::Graphics& g) {
        theme.drawTickBox(g, owner, 0, 0, 20, 20, false, true, false, false);
    });
    const auto ticked = drawn(20, 20, [&](juce::Graphics& g) {
        theme.drawTickBox(g, owner, 0, 0, 20, 20, true, true, false, false);
    });
    // The tick's stroke crosses (0.38, 0.69) of the box in the accent colour.
    EXPECT_TRUE(near(ticked.getPixelAt(8, 14), qz::themeAccent, 6));
    // The same pixel without the tick, at least 735 of 765, shows that the red comes from the tick
    // and not from the box.
    EXPECT_GT(brightness(unticked.getPixelAt(8, 14)), 3 * 245);   // the white field

    juce::TextEditor single, multi;
    multi.setMultiLine(true);
    for (auto* editor : {&single, &multi})
        editor->setBounds(0, 0, 100, 40);
    // The theme is called directly with the editor's size, so no text, caret or outline gets into
    // the image.
    const auto field = [&](juce::TextEditor& editor) {
        return drawn(100, 40, [&](juce::Graphics& g) { theme.fillTextEditorBackground(g, 100, 40, editor); });
    };
    const auto singleImage = field(single);
    const auto multiImage = field(multi);
    EXPECT_GT(brightness(singleImage.getPixelAt(50, 25)), 3 * 250);     // white inset
    EXPECT_LT(brightness(singleImage.getPixelAt(50, 2)), brightness(singleImage.getPixelAt(50, 25)));   // shadow on top
    EXPECT_EQ(multiImage.getPixelAt(50, 20), qz::themeBackground);      // flat off-white
    // Row 2 is where the single-line field shows its shadow. Here it equals the middle exactly, so
    // the multi-line field has none.
    EXPECT_EQ(multiImage.getPixelAt(50, 2), qz::themeBackground);
    // Seen through, nothing is drawn.
    single.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    EXPECT_EQ(field(single).getPixelAt(50, 20).getAlpha(), 0);
}

TEST_F(SnowWhiteThemeTest, ScrollBarButtonsFollowTheirDirection)
{
    auto& theme = getSnowWhiteTheme();
    juce::ScrollBar bar(true);
    bar.setBounds(0, 0, 22, 200);
    // One less than the bar's width of 22. The buttons below are drawn at this size.
    EXPECT_EQ(theme.getScrollbarButtonSize(bar), 21);
    const auto button = [&](int direction, bool down) {
        return drawn(21, 21, [&](juce::Graphics& g) {
            theme.drawScrollbarButton(g, bar, 21, 21, direction, true, false, down);
        });
    };
    // The shading a button must show: direction 2 is the down button and 0 the up button. The down
    // button is dark at the top when released, the up button is the mirror image, and pressing
    // flips either one.
    struct Case
    {
        int direction;
        bool down;
        bool darkTop;
    };
    for (const Case c : {Case{2, false, true}, Case{2, true, false}, Case{0, false, false}, Case{0, true, true}})
    {
        // Names the case in a failure message, as the checks in the loop are the same lines for
        // all four.
        SCOPED_TRACE(testing::Message() << c.direction << (c.down ? " pressed" : " released"));
        const auto image = button(c.direction, c.down);
        // Near the left edge, clear of the arrow.
        const int top = brightness(image.getPixelAt(5, 4));
        const int bottom = brightness(image.getPixelAt(5, 17));
        // Equal brightness counts as not dark on top, so a flat button would pass two of the cases
        // but fail the other two.
        EXPECT_EQ(top < bottom, c.darkTop);
    }
    // The arrow of the down button is the text colour, its tip below its base.
    const auto down = button(2, false);
    EXPECT_TRUE(near(down.getPixelAt(10, 10), qz::themeText, 2));
    // Three pixels left of the centre and two lower, a downward arrow has already narrowed past
    // this point. An upward one would be widening there.
    EXPECT_FALSE(near(down.getPixelAt(7, 12), qz::themeText, 40));
}

TEST_F(SnowWhiteThemeTest, PopupItemsShrinkTheirFontToTheRow)
{
    auto& theme = getSnowWhiteTheme();
    // Only the row's height varies; the text, the width and the flags stay the same, so a
    // difference in ink comes from the font size.
    const auto item = [&](int height) {
        return drawn(120, height, [&](juce::Graphics& g) {
            theme.drawPopupMenuItem(g, {0, 0, 120, height}, false, true, false, false, false, "|||", {}, nullptr,
                                    nullptr);
        });
    };
    // "|" spans 0.75 of the font's height: 16 pixels in a tall row, at most
    // 13 / 1.3 = 10 in a 13-pixel one.
    EXPECT_GE(inkRows(item(40)), 12);
    // A font of 10 gives bars of 10 * 0.75 = 7.5, so at most 8 rows. An unshrunk font of 16 would
    // give 12 and fail.
    EXPECT_LE(inkRows(item(13)), 8);

    const auto highlighted = drawn(120, 20, [&](juce::Graphics& g) {
        theme.drawPopupMenuItem(g, {0, 0, 120, 20}, false, true, true, true, false, "Item", {}, nullptr, nullptr);
    });
    // Near the right end, clear of the short text, so the pixel shows the bare highlight.
    EXPECT_EQ(highlighted.getPixelAt(110, 10), qz::themeAccent);
    EXPECT_EQ(highlighted.getPixelAt(11, 10), qz::themeBackground);   // the tick dot, highlighted text colour
    // The highlight does not reach the corner of the row, which stays undrawn.
    EXPECT_EQ(highlighted.getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(SnowWhiteThemeTest, TitleBarsAndWindowButtons)
{
    auto& theme = getSnowWhiteTheme();
    juce::DocumentWindow window("Title", juce::Colours::grey, 0, false);
    // The image is kept at least one pixel high, while the theme is given the height itself.
    const auto bar = [&](int h) {
        return drawn(100, juce::jmax(1, h), [&](juce::Graphics& g) {
            theme.drawDocumentWindowTitleBar(window, g, 100, h, 0, 100, nullptr, false);
        });
    };
    const auto flat = bar(1);
    // A bar one pixel high draws nothing at all. The assertion stops at the first painted pixel
    // instead of reporting up to 100 of them.
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(flat.getPixelAt(x, 0).getAlpha(), 0);
    const auto tall = bar(24);
    EXPECT_EQ(tall.getPixelAt(3, 12).getAlpha(), 255);
    // Lighter at the top than at the bottom by more than 30 of the possible 765, so a rounding
    // difference does not pass as a gradient.
    EXPECT_GT(brightness(tall.getPixelAt(3, 3)), brightness(tall.getPixelAt(3, 19)) + 30);

    // 3 is not the value of any single button, and the theme answers with null instead of a
    // default button.
    EXPECT_EQ(theme.createDocumentWindowButton(3), nullptr);
    // The caller owns the buttons that the theme creates, so they are held in unique pointers and
    // lent out as raw ones below.
    std::unique_ptr<juce::Button> close(theme.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> minimise(theme.createDocumentWindowButton(juce::DocumentWindow::minimiseButton));
    std::unique_ptr<juce::Button> maximise(theme.createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    ASSERT_TRUE(close && minimise && maximise);
    EXPECT_EQ(close->getName(), "close");
    EXPECT_EQ(minimise->getName(), "minimise");
    EXPECT_EQ(maximise->getName(), "maximise");

    // With a height of 26 the buttons are 20 square with a margin of 3. From the right, close
    // starts at 200 - 3 - 20 = 177, and the others follow 20 apart without a gap.
    theme.positionDocumentWindowButtons(window, 0, 0, 200, 26, minimise.get(), maximise.get(), close.get(), false);
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(177, 3, 20, 20));
    EXPECT_EQ(maximise->getBounds(), juce::Rectangle<int>(157, 3, 20, 20));
    EXPECT_EQ(minimise->getBounds(), juce::Rectangle<int>(137, 3, 20, 20));
    // On the left the row starts with close at the margin of 3. The null maximise button takes no
    // space, so minimise comes directly after it at 3 + 20 = 23.
    theme.positionDocumentWindowButtons(window, 0, 0, 200, 26, minimise.get(), nullptr, close.get(), true);
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(3, 3, 20, 20));
    EXPECT_EQ(minimise->getBounds(), juce::Rectangle<int>(23, 3, 20, 20));

    // The close cross: its centre is drawn in the text colour.
    close->setBounds(0, 0, 30, 30);
    EXPECT_EQ(close->createComponentSnapshot({0, 0, 30, 30}).getPixelAt(15, 15), qz::themeText);
}

} // namespace
