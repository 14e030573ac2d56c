// The film-strip look-and-feels drawn into images read back pixel by pixel:
// which frame a slider position or a button state picks, where the picture
// lands, the opacity of disabled controls, and frame indices outside the
// strip.
#include "effects/gui/FilmStripLookAndFeels.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/PixelProbes.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

namespace {

using qz::legacy::FilmStripBaseLookAndFeel;
using qz::legacy::FilmStripButtonLookAndFeel;
using qz::legacy::FilmStripSliderLookAndFeel;

// Frame i is a 4 x 4 square whose red level names it.
juce::Colour filmFrameColour(int index)
{
    return juce::Colour(static_cast<juce::uint8>(20 * index + 10), 200, 0);
}

juce::Image square(juce::Colour colour, int size = 4)
{
    return solidImage(size, size, colour);
}

// The frame whose colour the pixel has; -1 for none.
int frameAt(const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt(x, y);
    for (int i = 0; i < 10; ++i)
        if (pixel == filmFrameColour(i))
            return i;
    return -1;
}

class FilmStrips : public MessageLoopTest
{
protected:
    static juce::Image drawSlider(FilmStripSliderLookAndFeel& lookAndFeel, juce::Slider& slider, float position,
                                  int x = 0, int y = 0)
    {
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(image);
        lookAndFeel.drawRotarySlider(g, x, y, 30, 30, position, 0.0f, 5.0f, slider);
        return image;
    }

    static juce::Image drawButton(FilmStripButtonLookAndFeel& lookAndFeel, juce::Button& button, bool over,
                                  bool down)
    {
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        lookAndFeel.drawButtonBackground(g, button, juce::Colours::blue, over, down);
        return image;
    }
};

TEST_F(FilmStrips, TheSliderPositionPicksTheFrameByTruncation)
{
    FilmStripSliderLookAndFeel strip(10);
    for (int i = 0; i < 10; ++i)
        strip.setFrame(i, square(filmFrameColour(i)), {});
    juce::Slider slider;
    const struct
    {
        float position;
        int frame;
    } cases[] = {{0.0f, 0}, {0.05f, 0}, {0.1f, 1}, {0.55f, 5}, {0.99f, 9}, {1.0f, 9}, {-0.3f, 0}, {1.7f, 9}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(strip.frameForPosition(c.position), c.frame) << c.position;
        EXPECT_EQ(frameAt(drawSlider(strip, slider, c.position), 1, 1), c.frame) << c.position;
    }
    EXPECT_EQ(FilmStripSliderLookAndFeel(0).frameForPosition(0.5f), -1);
    FilmStripSliderLookAndFeel none(0);
    EXPECT_TRUE(boxOfAlphaAbove(drawSlider(none, slider, 0.5f), 0).isEmpty());
}

TEST_F(FilmStrips, TheSliderFrameLandsAtTheDrawingPositionPlusItsOffset)
{
    FilmStripSliderLookAndFeel strip(2);
    strip.setFrame(0, square(filmFrameColour(0), 6), {3, -2});
    juce::Slider slider;
    const auto drawn = drawSlider(strip, slider, 0.2f, 12, 7);
    fixtures::keepPicture(drawn, "film-strip-offset");
    EXPECT_EQ(boxOfAlphaAbove(drawn, 0), juce::Rectangle<int>(15, 5, 6, 6));
    // Frame 1 has no picture: nothing at all.
    EXPECT_TRUE(boxOfAlphaAbove(drawSlider(strip, slider, 0.9f, 12, 7), 0).isEmpty());
}

TEST_F(FilmStrips, DisabledControlsAreDrawnAtOneFifthOpacity)
{
    FilmStripSliderLookAndFeel strip(1);
    strip.setFrame(0, square(juce::Colours::white), {});
    juce::Slider slider;
    slider.setEnabled(false);
    const auto pixel = drawSlider(strip, slider, 0.5f).getPixelAt(1, 1);
    EXPECT_NEAR(pixel.getAlpha(), 51, 1);   // 0.2 x 255

    FilmStripButtonLookAndFeel buttons;
    buttons.setFrame(3, square(juce::Colours::white), {});
    juce::ToggleButton button;
    button.setEnabled(false);
    EXPECT_NEAR(drawButton(buttons, button, false, false).getPixelAt(1, 1).getAlpha(), 51, 1);
    button.setEnabled(true);
    buttons.setFrame(0, square(juce::Colours::white), {});
    EXPECT_EQ(drawButton(buttons, button, false, false).getPixelAt(1, 1).getAlpha(), 255);
}

TEST_F(FilmStrips, AButtonFallsBackToTheFramesItHas)
{
    struct Case
    {
        std::vector<int> frames;   // the frames that have a picture
        bool on, enabled, over, down;
        int drawn;                 // -1: nothing
    };
    const Case cases[] = {
        {{4, 5}, true, true, false, true, 5},        // pressed falls back to over
        {{4}, true, true, false, true, 4},           // ... and then to normal
        {{0}, false, false, false, false, 0},        // disabled falls back to normal
        {{0, 1, 2, 3}, false, true, true, false, 1}, // over
        {{0, 1, 2, 3}, false, true, true, true, 2},  // down wins over over
        {{0, 1, 2, 3}, true, true, false, false, -1},// on has its own frames
        {{6, 7}, true, false, false, true, 7},       // disabled ignores down
        {{}, false, true, true, true, -1},
    };
    for (const auto& c : cases)
    {
        FilmStripButtonLookAndFeel lookAndFeel;
        for (const int frame : c.frames)
            lookAndFeel.setFrame(frame, square(filmFrameColour(frame)), {2, 3});
        juce::ToggleButton button;
        button.setToggleState(c.on, juce::dontSendNotification);
        button.setEnabled(c.enabled);
        const auto image = drawButton(lookAndFeel, button, c.over, c.down);
        EXPECT_EQ(lookAndFeel.chooseFrame(c.on, c.enabled, c.over, c.down), c.drawn) << c.drawn;
        if (c.drawn < 0)
            EXPECT_TRUE(boxOfAlphaAbove(image, 0).isEmpty());
        else
        {
            EXPECT_EQ(boxOfAlphaAbove(image, 0), juce::Rectangle<int>(2, 3, 4, 4));
            EXPECT_EQ(frameAt(image, 3, 4), c.enabled ? c.drawn : -1);
        }
    }
}

TEST_F(FilmStrips, FrameIndicesOutsideTheStripAreIgnored)
{
    FilmStripButtonLookAndFeel lookAndFeel;
    EXPECT_EQ(lookAndFeel.getNumFrames(), 8);
    EXPECT_EQ(FilmStripBaseLookAndFeel(-3).getNumFrames(), 0);

    clearErrorLog();
    lookAndFeel.setFrame(8, square(juce::Colours::red), {1, 1});
    lookAndFeel.setFrame(-1, square(juce::Colours::red), {1, 1});
    EXPECT_NE(errorLogText().find("has no frame 8"), std::string::npos) << errorLogText();

    // The getters of a frame that does not exist answer an empty one, every
    // time, whatever a caller wrote into it before.
    lookAndFeel.getFrameImage(9) = square(juce::Colours::red);
    lookAndFeel.getFrameOffset(9) = {5, 5};
    EXPECT_FALSE(lookAndFeel.getFrameImage(9).isValid());
    EXPECT_EQ(lookAndFeel.getFrameOffset(-2), juce::Point<int>());
    juce::Image image = square(juce::Colours::red);
    juce::Point<int> offset{4, 4};
    lookAndFeel.getFrame(12, image, offset);
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(offset, juce::Point<int>());

    // In range they are the frame's own, writable.
    lookAndFeel.getFrameImage(2) = square(juce::Colours::red);
    lookAndFeel.getFrameOffset(2) = {7, 1};
    lookAndFeel.getFrame(2, image, offset);
    EXPECT_TRUE(image.isValid());
    EXPECT_EQ(offset, juce::Point<int>(7, 1));
}

}  // namespace
