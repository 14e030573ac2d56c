// The older small look-and-feels drawn into images: the thumb picture's
// place, the red frame of writable controls, text buttons without a
// background; and the scoped counter.
#include "effects/gui/LegacyLookAndFeels.h"
#include "effects/gui/ScopedCounter.h"

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/PixelProbes.h"

#include <gtest/gtest.h>

namespace {

using qz::legacy::HighlightLookAndFeel;
using qz::legacy::MinimalTextButtonLookAndFeel;
using qz::legacy::ThumbSliderLookAndFeel;

class LegacyLookAndFeels : public MessageLoopTest
{};

TEST_F(LegacyLookAndFeels, TheThumbPictureIsCentredInWholePixels)
{
    const auto thumb21 = solidImage(21, 21, juce::Colours::green);
    ThumbSliderLookAndFeel round(thumb21, -1, 0.5f);
    juce::Slider slider;
    EXPECT_EQ(round.getSliderThumbRadius(slider), 10);
    EXPECT_EQ(ThumbSliderLookAndFeel(solidImage(10, 31, {}), -5, 1.0f).getSliderThumbRadius(slider), 15);
    EXPECT_EQ(ThumbSliderLookAndFeel(thumb21, 4, 1.0f).getSliderThumbRadius(slider), 4);

    const auto thumb10 = solidImage(10, 7, juce::Colours::green);
    ThumbSliderLookAndFeel narrow(thumb10, 3, 0.5f);
    struct Case
    {
        ThumbSliderLookAndFeel* lookAndFeel;
        int x, y, width, height;
        float position;
        juce::Slider::SliderStyle style;
        juce::Point<int> topLeft;
    };
    const Case cases[] = {
        // 10 + 30 / 2 - 21 / 2 = 15
        {&round, 10, 0, 30, 100, 40.0f, juce::Slider::LinearVertical, {15, 30}},
        // 50.4 rounds to 50, less half the 10-wide thumb
        {&narrow, 0, 4, 100, 20, 50.4f, juce::Slider::LinearHorizontal, {45, 11}},
        // halves round to even, and each term is halved on its own: 3 + 0 - 3
        {&narrow, 0, 3, 100, 1, 52.5f, juce::Slider::LinearHorizontal, {47, 0}},
        {&round, 0, 0, 31, 100, 12.5f, juce::Slider::LinearVertical, {5, 2}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.lookAndFeel->thumbPosition(c.x, c.y, c.width, c.height, c.position, c.style), c.topLeft)
            << c.position;
        juce::Image canvas(juce::Image::ARGB, 120, 120, true);
        {
            juce::Graphics g(canvas);
            c.lookAndFeel->drawLinearSliderBackground(g, c.x, c.y, c.width, c.height, c.position, 0.0f, 100.0f,
                                                      c.style, slider);
            c.lookAndFeel->drawLinearSliderThumb(g, c.x, c.y, c.width, c.height, c.position, 0.0f, 100.0f, c.style,
                                                 slider);
        }
        const auto box = boxOf(canvas, juce::Colours::green);
        EXPECT_EQ(box.getPosition(), c.topLeft) << c.position;
        EXPECT_EQ(countOf(canvas, juce::Colours::green), box.getWidth() * box.getHeight());
    }

    // A disabled slider's thumb at the disabled opacity.
    slider.setEnabled(false);
    juce::Image canvas(juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g(canvas);
        narrow.drawLinearSliderThumb(g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    }
    EXPECT_NEAR(canvas.getPixelAt(50, 10).getAlpha(), 128, 2);
}

// Deleted with its owner or not.
class WatchedLookAndFeel : public juce::LookAndFeel_V2
{
public:
    explicit WatchedLookAndFeel(bool& deletedFlag) : deleted(deletedFlag) {}
    ~WatchedLookAndFeel() override { deleted = true; }

private:
    bool& deleted;
};

TEST_F(LegacyLookAndFeels, WritableControlsGetARedFrameOnTheirOutermostPixels)
{
    juce::LookAndFeel_V2 wrapped;
    HighlightLookAndFeel highlight(&wrapped, false);
    const juce::Colour red(HighlightLookAndFeel::kFrameColour);

    juce::TextButton button("b");
    button.setBounds(0, 0, 40, 20);
    button.getProperties().set("write_enable", true);
    juce::Image withFrame(juce::Image::ARGB, 40, 20, true), plain(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(withFrame);
        highlight.drawButtonBackground(g, button, juce::Colours::grey, false, false);
        juce::Graphics h(plain);
        wrapped.drawButtonBackground(h, button, juce::Colours::grey, false, false);
    }
    // Every pixel of the outline is red; inside, the wrapped drawing is left.
    EXPECT_EQ(countOf(withFrame, red), 2 * 40 + 2 * 18);
    EXPECT_EQ(boxOf(withFrame, red), juce::Rectangle<int>(0, 0, 40, 20));
    for (const auto& p : {juce::Point<int>(20, 10), juce::Point<int>(5, 5), juce::Point<int>(34, 14)})
        EXPECT_EQ(withFrame.getPixelAt(p.x, p.y), plain.getPixelAt(p.x, p.y));

    juce::Label label("l", "Text");
    label.setBounds(0, 0, 40, 20);
    juce::Image labelImage(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(labelImage);
        highlight.drawLabel(g, label);
    }
    EXPECT_EQ(countOf(labelImage, red), 0);
    label.getProperties().set("write_enable", false);
    {
        juce::Graphics g(labelImage);
        highlight.drawLabel(g, label);
    }
    EXPECT_EQ(countOf(labelImage, red), 0);

    // A rotary slider is framed on the rectangle it is drawn in.
    juce::Slider knob;
    knob.getProperties().set("write_enable", true);
    juce::Image knobImage(juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g(knobImage);
        highlight.drawRotarySlider(g, 10, 5, 30, 40, 0.3f, 0.0f, 5.0f, knob);
    }
    EXPECT_EQ(boxOf(knobImage, red), juce::Rectangle<int>(10, 5, 30, 40));
    EXPECT_EQ(knobImage.getPixelAt(10, 5), red);
    EXPECT_EQ(knobImage.getPixelAt(39, 44), red);

    bool ownedGone = false, borrowedGone = false;
    WatchedLookAndFeel borrowed(borrowedGone);
    delete new HighlightLookAndFeel(new WatchedLookAndFeel(ownedGone), true);
    delete new HighlightLookAndFeel(&borrowed, false);
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(borrowedGone);
}

TEST_F(LegacyLookAndFeels, MinimalTextButtonsDrawNoBackgroundAndTakeAChosenFont)
{
    MinimalTextButtonLookAndFeel minimal;
    juce::LookAndFeel_V2 standard;
    juce::TextButton button("b");
    button.setSize(60, 24);
    const auto standardFont = standard.getTextButtonFont(button, 24);
    EXPECT_EQ(minimal.getTextButtonFont(button, 24), standardFont);
    const juce::Font big(31.0f, juce::Font::bold);
    minimal.setFont(&big);
    EXPECT_EQ(minimal.getTextButtonFont(button, 24), big);
    minimal.setFont(nullptr);
    EXPECT_EQ(minimal.getTextButtonFont(button, 24), standardFont);

    button.setButtonText("Go");
    button.setLookAndFeel(&minimal);
    const auto shot = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    // The corners stay empty (no background); the text is drawn.
    EXPECT_EQ(shot.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_EQ(shot.getPixelAt(58, 22).getAlpha(), 0);
    int inked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            inked += shot.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT(inked, 10);
    button.setLookAndFeel(nullptr);
}

TEST(ScopedCounter, NestedCountersRaiseAndRestoreTheCount)
{
    int counter = 5;
    {
        qz::ScopedCounter<int> outer(counter);
        EXPECT_EQ(counter, 6);
        {
            qz::ScopedCounter<int> inner(counter);
            EXPECT_EQ(counter, 7);
        }
        EXPECT_EQ(counter, 6);
    }
    EXPECT_EQ(counter, 5);
    int zero = 0;
    {
        qz::ScopedCounter<int> a(zero), b(zero);
        EXPECT_EQ(zero, 2);
    }
    EXPECT_EQ(zero, 0);
}

}  // namespace
