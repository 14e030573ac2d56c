// The sprite look-and-feels drawn into images and read back: which frame a
// slider position or a button state draws, at which opacity; the geometry
// helpers; and button look-and-feels made from repository images.
#include "effects/gui/SpriteLaF.h"
#include "effects/gui/SpriteLookAndFeel.h"
#include "effects/runtime/StuffRepository.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "effects/gui/ProSlider.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kSize = 8;

// Frame i is a kSize square of its own colour.
juce::Colour spriteFrameColour(int i)
{
    // Neighbouring frames differ by 25 in red and 20 in green, far more than the tolerance of 3 in
    // identify. From frame 10 on the red value would pass 255 and wrap.
    return juce::Colour(static_cast<juce::uint8>(20 + 25 * i), static_cast<juce::uint8>(200 - 20 * i), 90);
}

qz::ScaledImage framePicture(int i)
{
    juce::Image picture(juce::Image::ARGB, kSize, kSize, true);
    picture.clear(picture.getBounds(), spriteFrameColour(i));
    return qz::ScaledImage::fromImage(picture, 1);
}

// The frame a drawing shows, read from its middle pixel, and that pixel's
// alpha; -1 when nothing was drawn.
struct Drawn
{
    // The index of the matched colour, not of the slot that was drawn: a picture of colour 4
    // stored in slot 0 reads as 4. A value of -2 means that something was drawn in a colour of
    // none of the frames.
    int frame;
    int alpha;
};

Drawn identify(const juce::Image& image)
{
    const auto pixel = image.getPixelAt(kSize / 2, kSize / 2);
    if (pixel.getAlpha() == 0)
        return {-1, 0};
    // JUCE keeps ARGB pixels premultiplied by alpha, so a faded colour comes back slightly
    // rounded; hence a tolerance and not an exact match. Only frames 0 to 7 are looked for.
    for (int i = 0; i < 8; ++i)
        if (std::abs(pixel.getRed() - spriteFrameColour(i).getRed()) <= 3
            && std::abs(pixel.getGreen() - spriteFrameColour(i).getGreen()) <= 3)
            return {i, pixel.getAlpha()};
    return {-2, pixel.getAlpha()};
}

template <typename Draw>
Drawn draw(Draw&& paint)
{
    juce::Image image(juce::Image::ARGB, kSize, kSize, true);
    {
        // The context is gone before the image is read, so drawing that it finishes in its
        // destructor is included.
        juce::Graphics g(image);
        paint(g);
    }
    return identify(image);
}

class SpriteLookAndFeels : public MessageLoopTest
{
protected:
    static qz::SpriteStrip stripOf(std::initializer_list<int> present, int count)
    {
        // Slots below count that are not in present keep no picture, which is how the fallback
        // cases are set up. The frame count stays at count however few pictures there are.
        qz::SpriteStrip strip(count);
        for (const int i : present)
            strip.setFrame(i, {framePicture(i), {}});
        return strip;
    }

    static void fill(qz::SpriteLaF& lookAndFeel, std::initializer_list<int> present)
    {
        for (const int i : present)
            lookAndFeel.setFrame(i, framePicture(i), {});
    }

    static Drawn drawSlider(juce::LookAndFeel_V2& lookAndFeel, double position, bool rotary, bool enabled = true)
    {
        juce::Slider slider;
        // The position goes in twice: as the slider's value and as the proportion given to
        // drawRotarySlider. The range 0 to 1 makes the two equal.
        slider.setRange(0.0, 1.0);
        slider.setValue(position, juce::dontSendNotification);
        slider.setEnabled(enabled);
        return draw([&](juce::Graphics& g) {
            // The linear call passes the same pixel position, 3 between 0 and 8, for every value,
            // so the expected frames can only come from the slider's own value.
            if (rotary)
                lookAndFeel.drawRotarySlider(g, 0, 0, kSize, kSize, static_cast<float>(position), 0.0f, 5.0f, slider);
            else
                lookAndFeel.drawLinearSlider(g, 0, 0, kSize, kSize, 3.0f, 0.0f, 8.0f, juce::Slider::LinearHorizontal,
                                             slider);
        });
    }

    static Drawn drawButton(juce::LookAndFeel_V2& lookAndFeel, bool on, bool enabled, bool over, bool down)
    {
        juce::TextButton button;
        button.setToggleState(on, juce::dontSendNotification);
        button.setEnabled(enabled);
        return draw([&](juce::Graphics& g) { lookAndFeel.drawButtonBackground(g, button, {}, over, down); });
    }
};

TEST_F(SpriteLookAndFeels, TheTwoSliderLookAndFeelsQuantiseThePositionDifferently)
{
    qz::SpriteSliderLaF bins(4);
    fill(bins, {0, 1, 2, 3});
    qz::SpriteLookAndFeel steps(stripOf({0, 1, 2, 3}, 4));
    qz::SpriteLookAndFeel single(stripOf({0}, 1));
    struct Case
    {
        double position;
        int bin, step;   // N equal bins; nearest of N - 1 steps
    };
    // Position 0.24 tells the two apart: 0.24 * 4 = 0.96 lies in bin 0, while 0.24 * 3 = 0.72 is
    // nearest to step 1. At 1.0 the bin would be 4, so it has to be held at 3, the last frame.
    const Case cases[] = {{0.0, 0, 0}, {0.2, 0, 1}, {0.24, 0, 1}, {0.26, 1, 1}, {0.5, 2, 2},
                          {0.74, 2, 2}, {0.84, 3, 3}, {1.0, 3, 3}};
    for (const auto& c : cases)
        for (const bool rotary : {false, true})
        {
            EXPECT_EQ(drawSlider(bins, c.position, rotary).frame, c.bin) << c.position << " " << rotary;
            EXPECT_EQ(drawSlider(steps, c.position, rotary).frame, c.step) << c.position << " " << rotary;
            EXPECT_EQ(drawSlider(single, c.position, rotary).frame, 0) << c.position;
        }
    // Disabled sliders draw the same frame at the inactive opacity.
    const auto faded = drawSlider(bins, 0.5, false, false);
    EXPECT_EQ(faded.frame, 2);
    EXPECT_NEAR(faded.alpha, 128, 2);
    // The strip is changed after the look-and-feel was made, so the opacity has to be read at
    // paint time: 0.25 * 255 is about 64.
    steps.strip.inactiveOpacity = 0.25f;
    EXPECT_NEAR(drawSlider(steps, 1.0, true, false).alpha, 64, 2);

    // Without frames a slider draws nothing.
    qz::SpriteSliderLaF none(0);
    // With zero frames, holding the index at N - 1 would give -1, so this case must end before a
    // frame is picked.
    EXPECT_EQ(drawSlider(none, 0.5, false).frame, -1);
    EXPECT_EQ(drawSlider(none, 1.0, true).frame, -1);
}

// Sliders and buttons painted as components: a row of knobs from position 0
// to 1 and a switch in its states, each drawn by its own look-and-feel.
TEST_F(SpriteLookAndFeels, WidgetsPaintThroughTheirSpriteLookAndFeel)
{
    // Both look-and-feels are declared before the widgets that use them and so outlive them; JUCE
    // components refer to a look-and-feel without owning it.
    qz::SpriteSliderLaF knobFrames(4);
    fill(knobFrames, {0, 1, 2, 3});
    qz::SpriteLookAndFeel switchStrip(stripOf({0, 1, 4, 5}, 8));
    juce::Image row(juce::Image::ARGB, 6 * (kSize + 2), 2 * (kSize + 2), true);
    juce::Graphics g(row);
    const double positions[] = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
    const int expected[] = {0, 0, 1, 2, 3, 3};
    for (int i = 0; i < 6; ++i)
    {
        qz::ProSlider knob("knob");
        knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange(0.0, 1.0);
        knob.setValue(positions[i], juce::dontSendNotification);
        knob.setBounds(0, 0, kSize, kSize);
        knob.setLookAndFeel(&knobFrames);
        const auto shot = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
        EXPECT_EQ(identify(shot).frame, expected[i]) << positions[i];
        g.drawImageAt(shot, i * (kSize + 2), 0);
        knob.setLookAndFeel(nullptr);
    }
    const bool states[][2] = {{false, false}, {true, false}};   // toggled, over
    for (int i = 0; i < 2; ++i)
    {
        juce::TextButton button;
        button.setBounds(0, 0, kSize, kSize);
        button.setToggleState(states[i][0], juce::dontSendNotification);
        button.setLookAndFeel(&switchStrip);
        const auto shot = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
        EXPECT_EQ(identify(shot).frame, states[i][0] ? 4 : 0);
        g.drawImageAt(shot, i * (kSize + 2), kSize + 2);
        button.setLookAndFeel(nullptr);
    }
    fixtures::keepPicture(row.rescaled(row.getWidth() * 8, row.getHeight() * 8,
                                       juce::Graphics::lowResamplingQuality),
                          "sprite-widgets");
}

// Slots 0 to 3 are for off and 4 to 7 for on; within each four come normal, over, pressed and
// disabled. When a slot is empty, the two classes can settle on different frames, so each case
// lists both results.
TEST_F(SpriteLookAndFeels, ButtonStatesFallBackToTheFramesThatExist)
{
    struct Case
    {
        // Each list's backing array lives as long as the cases table that initialises it; a Case
        // returned from a function would be left with a dangling list.
        std::initializer_list<int> frames;
        bool on, enabled, over, down;
        int sprite, spriteAlpha;   // SpriteButtonLaF
        int strip, stripAlpha;     // SpriteLookAndFeel
    };
    // With frames {0, 3} the disabled frame exists, and SpriteButtonLaF still halves its opacity
    // while SpriteLookAndFeel draws it at full opacity. With {1} a resting button does not fall
    // back to the over frame, so nothing is drawn and the result is -1 with alpha 0.
    const Case cases[] = {
        // Pressed, on, frames 4 and 5 only: the button falls back to "over".
        {{4, 5}, true, true, false, true, 5, 255, 4, 255},
        {{4, 5, 6}, true, true, true, true, 6, 255, 6, 255},
        {{0, 1}, false, true, true, false, 1, 255, 1, 255},
        {{0}, false, true, true, true, 0, 255, 0, 255},
        // Disabled without a disabled frame: the normal frame at half opacity.
        {{0, 4}, true, false, false, false, 4, 128, 4, 128},
        {{0, 3}, false, false, false, false, 3, 128, 3, 255},
        {{1}, false, true, false, false, -1, 0, -1, 0},
    };
    for (const auto& c : cases)
    {
        qz::SpriteButtonLaF sprite;
        fill(sprite, c.frames);
        const auto drawn = drawButton(sprite, c.on, c.enabled, c.over, c.down);
        EXPECT_EQ(drawn.frame, c.sprite) << c.on << c.enabled << c.over << c.down;
        EXPECT_NEAR(drawn.alpha, c.spriteAlpha, 2) << c.on << c.enabled << c.over << c.down;

        qz::SpriteLookAndFeel strip(stripOf(c.frames, 8));
        const auto fromStrip = drawButton(strip, c.on, c.enabled, c.over, c.down);
        EXPECT_EQ(fromStrip.frame, c.strip) << c.on << c.enabled << c.over << c.down;
        EXPECT_NEAR(fromStrip.alpha, c.stripAlpha, 2) << c.on << c.enabled << c.over << c.down;
    }
}

TEST_F(SpriteLookAndFeels, FrameIndicesOutsideTheSpriteAreIgnored)
{
    clearErrorLog();
    qz::SpriteLaF sprite(2);
    sprite.setFrame(1, framePicture(1), {3, 4});
    sprite.setFrame(2, framePicture(2), {});
    sprite.setFrame(-1, framePicture(2), {});
    EXPECT_NE(errorLogText().find("has no frame 2"), std::string::npos);
    EXPECT_EQ(sprite.getNumFrames(), 2);
    EXPECT_EQ(sprite.getBounds(), juce::Rectangle<int>(3, 4, kSize, kSize));

    // Both outputs start with other values, which shows that getFrame clears them for an outside
    // index instead of leaving them as they were.
    qz::ScaledImage image = framePicture(5);
    juce::Point<int> position{9, 9};
    sprite.getFrame(7, image, position);
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(position, juce::Point<int>());
    sprite.getFrame(1, image, position);
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(position, juce::Point<int>(3, 4));
    // A write through an outside index lands nowhere.
    sprite.getFramePosition(5) = {50, 50};
    sprite.getFrameImage(5) = framePicture(3);
    EXPECT_TRUE(sprite.getFrameImage(5).isNull());
    EXPECT_EQ(sprite.getFramePosition(5), juce::Point<int>());
    EXPECT_EQ(sprite.getBounds(), juce::Rectangle<int>(3, 4, kSize, kSize));
    // Writes through a real index move the bounds.
    sprite.getFramePosition(1) = {0, 0};
    EXPECT_EQ(sprite.getBounds(), juce::Rectangle<int>(0, 0, kSize, kSize));
}

TEST_F(SpriteLookAndFeels, GeometryHelpersFallBackToTheComponent)
{
    juce::Component plain;
    plain.setSize(30, 20);
    EXPECT_FLOAT_EQ(qz::getSpriteRadius(plain), 10.0f);
    EXPECT_EQ(qz::getSpriteCentre(plain), juce::Point<int>(15, 10));
    EXPECT_EQ(qz::getSpriteBounds(plain), juce::Rectangle<int>(0, 0, 30, 20));
    EXPECT_EQ(qz::getSpriteActiveArea(plain), juce::Rectangle<int>(0, 0, 30, 20));
    juce::LookAndFeel_V2 other;
    // Given only a look-and-feel that is no sprite one, or a null pointer, there is no component
    // to measure, so the results are zero or empty.
    EXPECT_EQ(qz::getSpriteRadius(&other), 0.0f);
    EXPECT_TRUE(qz::getSpriteBounds(&other).isEmpty());
    EXPECT_EQ(qz::getSpriteCentre(nullptr), juce::Point<int>());
    EXPECT_TRUE(qz::getSpriteActiveArea(&other).isEmpty());

    qz::SpriteSliderLaF knob(2);
    knob.setFrame(0, framePicture(0), {2, 3});
    knob.setFrame(1, framePicture(1), {4, 3});
    knob.setCentre({7, 8});
    knob.setRadius(4.5f);
    knob.setActiveArea({1, 1, 5, 5});
    juce::Component drawn;
    drawn.setLookAndFeel(&knob);
    EXPECT_FLOAT_EQ(qz::getSpriteRadius(drawn), 4.5f);
    // The union of (2, 3) to (10, 11) and (4, 3) to (12, 11) is 10 wide and 8 high.
    EXPECT_EQ(qz::getSpriteBounds(drawn), juce::Rectangle<int>(2, 3, 10, 8));
    EXPECT_EQ(qz::getSpriteActiveArea(&knob), juce::Rectangle<int>(1, 1, 5, 5));
    qz::placeSpriteCentreAt(drawn, {50, 50});
    // The sprite's centre (7, 8) lands on (50, 50), so the corner is at 50 - 7 = 43 and 50 - 8 =
    // 42. The size 12 x 11 reaches from the component's origin to the far corner of the sprite
    // bounds.
    EXPECT_EQ(drawn.getBounds(), juce::Rectangle<int>(43, 42, 12, 11));
    drawn.setLookAndFeel(nullptr);
    qz::placeSpriteCentreAt(plain, {50, 50});
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(35, 40, 30, 20));
}

TEST_F(SpriteLookAndFeels, ButtonFactoriesFindTheirImagesInAFolder)
{
    qz::StuffRepository repo;
    repo.setImage("push/pressed", framePicture(2));
    repo.setImage("push/released", framePicture(0));
    repo.setImage("half/pressed", framePicture(2));
    repo.setImage("sw/on", framePicture(4));
    repo.setImage("tilt/left", framePicture(4));
    repo.setImage("tilt/right", framePicture(0));
    repo.setImage("tilt/mid", framePicture(6));

    for (const char* folder : {"push", "push/"})
    {
        const auto push = qz::createPushButtonLaF(repo, folder);
        ASSERT_NE(push, nullptr) << folder;
        EXPECT_EQ(drawButton(*push, false, true, false, false).frame, 0);
        EXPECT_EQ(drawButton(*push, false, true, true, true).frame, 2);
        // The two pictures fill off slots only, and a toggled button does not fall back to them.
        EXPECT_EQ(drawButton(*push, true, true, false, false).frame, -1);
    }
    // This factory needs both pictures, and "half" has only the pressed one.
    EXPECT_EQ(qz::createPushButtonLaF(repo, "half"), nullptr);
    EXPECT_EQ(qz::createPushButtonLaF(repo, "none/"), nullptr);

    const auto onOnly = qz::createSwitchButtonLaF(repo, "sw", 4);
    ASSERT_NE(onOnly, nullptr);
    // A switch is made from one picture alone; the off slot then stays empty.
    EXPECT_TRUE(onOnly->getFrameImage(0).isNull());
    EXPECT_EQ(drawButton(*onOnly, true, true, false, false).frame, 4);
    EXPECT_EQ(qz::createSwitchButtonLaF(repo, "sw", 0), nullptr);
    EXPECT_EQ(qz::createSwitchButtonLaF(repo, "sw/", 5), nullptr);

    // Kind 2: on is "left", off is "right"; "mid" is both pressed frames.
    for (const char* folder : {"tilt", "tilt/"})
    {
        const auto tilt = qz::createSwitchButtonLaF(repo, folder, 2);
        ASSERT_NE(tilt, nullptr);
        EXPECT_EQ(drawButton(*tilt, false, true, false, false).frame, 0);
        EXPECT_EQ(drawButton(*tilt, true, true, false, false).frame, 4);
        EXPECT_EQ(drawButton(*tilt, true, true, false, true).frame, 6);
        // juce::Image compares by shared pixel data, so equality means one picture in both slots,
        // not two that look alike.
        EXPECT_EQ(tilt->getFrameImage(2).getImage(), tilt->getFrameImage(6).getImage());
    }
    // Kind 3 swaps them.
    const auto swapped = qz::createSwitchButtonLaF(repo, "tilt", 3);
    // Slot 0 now holds the "left" picture, whose colour is that of frame 4.
    EXPECT_EQ(drawButton(*swapped, false, true, false, false).frame, 4);
}

}  // namespace
