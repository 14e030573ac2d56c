// The small look-and-feels drawn into images: the thumb picture's place in
// logical units, the red frame of writable controls inset by the border, and
// bare text buttons in their state's colour; the highlight forwards every
// other operation to the look-and-feel it wraps.
#include "effects/gui/HighlightLookAndFeel.h"
#include "effects/gui/SmallLookAndFeels.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/PixelProbes.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to its base. It exists so that TEST_F groups these tests under one name and builds
// a fresh fixture object for each.
class SmallLookAndFeels : public MessageLoopTest
{};

// The sizes are logical units and the scale sets how many pixels stand for each. The fill covers
// the whole picture, because the tests find the thumb again as the box of pixels that are not
// transparent.
qz::ScaledImage thumbOf(int logicalWidth, int logicalHeight, int scale, juce::Colour colour)
{
    auto thumb = qz::ScaledImage::createBlank(logicalWidth, logicalHeight, scale);
    thumb.clearRegion(thumb.getBounds(), colour);
    return thumb;
}

TEST_F(SmallLookAndFeels, TheThumbIsPlacedInLogicalUnits)
{
    // The slider is only an argument here: the radius comes from the picture or from the number
    // given to the look-and-feel.
    juce::Slider slider;
    // With -1 the radius follows the picture: 40 / 2 = 20, half the height rather than half the
    // width of 21.
    EXPECT_EQ(qz::ThumbSliderLookAndFeel(thumbOf(21, 40, 1, juce::Colours::green), -1, 0.5f)
                  .getSliderThumbRadius(slider),
              20);
    // A 2x picture of 42 x 80 pixels is 21 x 40 logical units too.
    EXPECT_EQ(qz::ThumbSliderLookAndFeel(thumbOf(21, 40, 2, juce::Colours::green), -1, 0.5f)
                  .getSliderThumbRadius(slider),
              20);
    // A radius of 7 replaces the 20 that the same picture gave above.
    EXPECT_EQ(qz::ThumbSliderLookAndFeel(thumbOf(21, 40, 1, juce::Colours::green), 7, 0.5f)
                  .getSliderThumbRadius(slider),
              7);

    // At scale 1 a logical unit is one pixel, so the boxes measured in the images below compare
    // directly with the computed positions.
    qz::ThumbSliderLookAndFeel lookAndFeel(thumbOf(10, 20, 1, juce::Colours::green), -1, 0.5f);
    const struct
    {
        int x, y, width, height;
        // Where the thumb's centre lies along the slider's direction. Across it, the thumb is
        // centred in the area: in the last case x = 50 - 10 / 2 = 45 and y = 4 + (31 - 20) / 2 =
        // 9.
        float position;
        juce::Slider::SliderStyle style;
        juce::Point<int> topLeft;
    } cases[] = {
        // roundToInt (100.4) - 20 / 2
        {0, 0, 40, 200, 100.4f, juce::Slider::LinearVertical, {15, 90}},
        // (width - thumb width) / 2 in one division: (31 - 10) / 2 = 10
        {5, 0, 31, 200, 40.0f, juce::Slider::LinearVertical, {15, 30}},
        {0, 4, 200, 31, 50.5f, juce::Slider::LinearHorizontal, {45, 9}},   // 50.5 rounds to even
    };
    for (const auto& c : cases)
    {
        // Each case is checked twice, first as the computed position and then as the pixels that
        // drawing leaves, so the arithmetic and the painting cannot drift apart.
        EXPECT_EQ(lookAndFeel.thumbPosition(c.x, c.y, c.width, c.height, c.position, c.style), c.topLeft);
        juce::Image image(juce::Image::ARGB, 240, 240, true);
        juce::Graphics g(image);
        // The background is drawn into the same image on purpose: a track painted outside the
        // thumb would widen the box measured below.
        lookAndFeel.drawLinearSliderBackground(g, c.x, c.y, c.width, c.height, c.position, 0, 0, c.style, slider);
        lookAndFeel.drawLinearSliderThumb(g, c.x, c.y, c.width, c.height, c.position, 0, 0, c.style, slider);
        EXPECT_EQ(boxOf(image, [](juce::Colour p) { return p.getAlpha() != 0; }),
                  juce::Rectangle<int>(c.topLeft.x, c.topLeft.y, 10, 20));
    }

    // A disabled slider's thumb is drawn at the 0.5 given to the constructor: 255 * 0.5 = 127.5,
    // hence 128 with a tolerance of 1. The thumb covers x 15 to 24 and y 10 to 29, so (20, 20)
    // lies well inside it.
    slider.setEnabled(false);
    juce::Image image(juce::Image::ARGB, 50, 50, true);
    juce::Graphics g(image);
    lookAndFeel.drawLinearSliderThumb(g, 0, 0, 40, 40, 20.0f, 0, 0, juce::Slider::LinearVertical, slider);
    EXPECT_NEAR(image.getPixelAt(20, 20).getAlpha(), 128, 1);
}

TEST_F(SmallLookAndFeels, WritableControlsGetARedFrameInsetByTheBorder)
{
    // Declared before the highlight, which gets false and so does not delete it. In this order the
    // highlight is destroyed first.
    juce::LookAndFeel_V2 plain;
    // JUCE's BorderSize takes top, left, bottom, right.
    qz::HighlightLookAndFeel highlight(&plain, false, juce::BorderSize<int>(2, 3, 4, 5));
    const juce::Colour red(0xffff0000);
    // The image has the component's size and starts out transparent, so positions in it are the
    // component's own coordinates. The component is only measured; the drawing comes from the
    // function passed in.
    const auto frameOf = [&](juce::Component& component, const std::function<void(juce::Graphics&)>& draw) {
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g(image);
        draw(g);
        return image;
    };

    juce::Label label("label", "text");
    label.setBounds(0, 0, 60, 30);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::white);
    // Holds the label by reference, so each call draws with the property as it is set at that
    // moment.
    const auto drawLabel = [&](juce::Graphics& g) { highlight.drawLabel(g, label); };
    auto image = frameOf(label, drawLabel);
    EXPECT_EQ(countOf(image, red), 0);
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colours::white);   // the wrapped look-and-feel drew

    // The property is looked up at drawing time, so nothing has to be told about the change before
    // the next drawing.
    label.getProperties().set("write_enable", true);
    image = frameOf(label, drawLabel);
    fixtures::keepPicture(image, "highlighted-label");
    // top 2, left 3, bottom 4, right 5: (3, 2) to (54, 25), one pixel wide.
    const auto isRed = [&](juce::Colour p) { return p == red; };
    // 60 - 3 - 5 = 52 wide and 30 - 2 - 4 = 24 high.
    EXPECT_EQ(boxOf(image, isRed), juce::Rectangle<int>(3, 2, 52, 24));
    // Two full rows of 52, and two sides of 24 less the corners already counted. The exact total
    // of 148 shows that the frame is one pixel wide and unblended.
    EXPECT_EQ(countOf(image, red), 2 * 52 + 2 * 22);
    // The value counts, not the presence: the property still exists but is false, and the frame is
    // gone.
    label.getProperties().set("write_enable", false);
    EXPECT_EQ(countOf(frameOf(label, drawLabel), red), 0);

    juce::TextButton button("b");
    button.setBounds(0, 0, 40, 20);
    // The integer 1 turns the frame on just as true does.
    button.getProperties().set("write_enable", 1);
    image = frameOf(button, [&](juce::Graphics& g) {
        highlight.drawButtonBackground(g, button, juce::Colours::blue, false, false);
    });
    // 40 - 3 - 5 = 32 wide and 20 - 2 - 4 = 14 high.
    EXPECT_EQ(boxOf(image, isRed), juce::Rectangle<int>(3, 2, 32, 14));

    // Rotary sliders are framed on their own bounds, not on the area drawn.
    juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds(0, 0, 50, 50);
    slider.getProperties().set("write_enable", true);
    image = frameOf(slider, [&](juce::Graphics& g) {
        highlight.drawRotarySlider(g, 10, 10, 20, 20, 0.5f, 0.0f, 5.0f, slider);
    });
    // 50 - 3 - 5 = 42 by 50 - 2 - 4 = 44. Framed on the 20 x 20 area passed in, the box would be
    // far smaller.
    EXPECT_EQ(boxOf(image, isRed), juce::Rectangle<int>(3, 2, 42, 44));
}

// Records which operations reach it.
struct RecordingLookAndFeel : juce::LookAndFeel_V2
{
    // The returned number is itself the evidence of forwarding, so this call is left out of the
    // count.
    int getSliderThumbRadius(juce::Slider&) override { return 33; }
    juce::Font getComboBoxFont(juce::ComboBox&) override
    {
        ++calls;
        return juce::Font(17.0f);
    }
    int getTabButtonBestWidth(juce::TabBarButton&, int) override { return 123; }
    juce::Path getTickShape(float) override
    {
        ++calls;
        return {};
    }
    // Fills everything white, so a pixel of another colour must have been painted after this call.
    void drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                          juce::Slider&) override
    {
        ++calls;
        g.fillAll(juce::Colours::white);
    }
    int calls = 0;
};

TEST_F(SmallLookAndFeels, TheHighlightForwardsEveryOtherOperation)
{
    // The highlight below takes ownership, so this pointer may be used only inside the block.
    auto* recording = new RecordingLookAndFeel();
    {
        qz::HighlightLookAndFeel highlight(recording, true, {});
        juce::Slider slider;
        juce::ComboBox combo;
        EXPECT_EQ(highlight.getSliderThumbRadius(slider), 33);
        EXPECT_EQ(highlight.getComboBoxFont(combo).getHeight(), 17.0f);
        highlight.getTickShape(1.0f);
        // The font and the tick shape were counted; the thumb radius does not count itself.
        EXPECT_EQ(recording->calls, 2);

        // Through a component that uses it, as JUCE calls it, with the wrapped
        // look-and-feel's colours.
        recording->setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xff123456));
        // A second wrapper around the same object, this time without ownership, so that it is
        // deleted once. The colour is set before this wrapper is built; the test does not show
        // what a later change would do.
        qz::HighlightLookAndFeel colours(recording, false, {});
        EXPECT_EQ(colours.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xff123456));
        EXPECT_EQ(colours.findColour(juce::Label::textColourId), juce::LookAndFeel_V2().findColour(juce::Label::textColourId));
        juce::ComboBox used;
        used.setLookAndFeel(&colours);
        EXPECT_EQ(used.getLookAndFeel().getComboBoxFont(used).getHeight(), 17.0f);
        EXPECT_EQ(used.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xff123456));
        // A component refers to its look-and-feel without owning it, so it is detached before the
        // wrapper goes away.
        used.setLookAndFeel(nullptr);

        slider.setBounds(0, 0, 20, 20);
        slider.getProperties().set("write_enable", true);
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        highlight.drawLinearSlider(g, 0, 0, 20, 20, 5.0f, 0.0f, 20.0f, juce::Slider::LinearHorizontal, slider);
        EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::white);
        // The border is empty, so the frame runs along the image's edge. It shows only because it
        // is drawn after the wrapped look-and-feel, whose fill would otherwise cover it.
        EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xffff0000));
        // Two from before, one for the font asked through the combo box and one for the slider
        // just drawn.
        EXPECT_EQ(recording->calls, 4);
    }
    // Owned: deleted with the highlight (the sanitizer sees a leak otherwise).

    // Without a wrapped look-and-feel, LookAndFeel_V2 draws.
    qz::HighlightLookAndFeel bare(nullptr, false, {});
    juce::Slider slider;
    EXPECT_EQ(bare.getSliderThumbRadius(slider), juce::LookAndFeel_V2().getSliderThumbRadius(slider));
}

TEST_F(SmallLookAndFeels, AMinimalTextButtonDrawsOnlyItsTextInItsStatesColour)
{
    qz::MinimalTextButtonLookAndFeel lookAndFeel;
    juce::TextButton button("HH");
    button.setBounds(0, 0, 200, 60);
    // Stems wide enough to have fully covered pixels.
    const juce::Font big(40.0f);
    lookAndFeel.setFont(&big);
    // The two state colours differ from each other and from the red passed as background, so a
    // single pixel tells which one was used.
    button.setColour(juce::TextButton::textColourOnId, juce::Colour(0xff00ff00));
    button.setColour(juce::TextButton::textColourOffId, juce::Colour(0xff0000ff));
    button.setLookAndFeel(&lookAndFeel);
    // Over and down are both true throughout, so the colour checks also show that hovering and
    // pressing leave the text colour alone.
    const auto draw = [&] {
        juce::Image image(juce::Image::ARGB, 200, 60, true);
        juce::Graphics g(image);
        lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, true, true);
        lookAndFeel.drawButtonText(g, button, true, true);
        return image;
    };
    // The most opaque pixel of the text.
    const auto strongest = [](const juce::Image& image) {
        // Starts fully transparent and is replaced only by a strictly higher alpha, so the first
        // of equally opaque pixels wins. A painted red background would therefore win at the top
        // left corner and fail the checks.
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt(x, y);
        return best;
    };

    auto text = strongest(draw());
    EXPECT_EQ(text, juce::Colour(0xff0000ff));   // off, no background
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(strongest(draw()), juce::Colour(0xff00ff00));
    // The button stays toggled on, so the colour is still the green one and only its opacity
    // changes.
    button.setEnabled(false);
    text = strongest(draw());
    EXPECT_NEAR(text.getGreen(), 255, 3);   // un-premultiplied from half alpha
    EXPECT_NEAR(text.getAlpha(), 128, 1);   // half alpha

    // The font that was set is returned as it is: 40 high, although the button height passed is
    // 24.
    EXPECT_EQ(lookAndFeel.getTextButtonFont(button, 24).getHeight(), 40.0f);
    // Null takes the font away again, and the base's choice for the button's height returns.
    lookAndFeel.setFont(nullptr);
    EXPECT_EQ(lookAndFeel.getTextButtonFont(button, 24).getHeight(),
              juce::LookAndFeel_V2().getTextButtonFont(button, 24).getHeight());
    EXPECT_EQ(lookAndFeel.textJustification.getFlags(), 36);
    button.setLookAndFeel(nullptr);
}

}  // namespace
