// The waiting wheel's and the preset-dirty dot's drawings, read back from
// images drawn headless.
#include "effects/gui/PresetDirtyIndicator.h"
#include "effects/gui/WaitingWheel.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Indicators : public MessageLoopTest
{
};

// The alpha at `distance` pixels from the centre of a 40 x 40 wheel, at
// `degrees` clockwise from twelve o'clock.
int alphaAt(const juce::Image& image, float distance, float degrees)
{
    const float radians = juce::degreesToRadians(degrees);
    const int x = juce::roundToInt(20.0f + distance * std::sin(radians));
    const int y = juce::roundToInt(20.0f - distance * std::cos(radians));
    return image.getPixelAt(x, y).getAlpha();
}

TEST_F(Indicators, WheelSpokesFitTheComponentUnlessTheRadiusFits)
{
    struct Case
    {
        float radius;
        float reach;   // pixels from the centre the spokes end at
    };
    for (const Case c : {Case{0, 20}, Case{100, 20}, Case{20, 20}, Case{10, 10}})
    {
        SCOPED_TRACE(c.radius);
        qz::WaitingWheel wheel("wheel", juce::Colours::black);
        wheel.setBounds(0, 0, 40, 40);
        wheel.setRadius(c.radius);
        const auto image = wheel.createComponentSnapshot(wheel.getLocalBounds());
        // The brightest spoke points up and spans 0.4 to 1 of the reach.
        EXPECT_GT(alphaAt(image, c.reach * 0.7f, 0), 200);
        EXPECT_GT(alphaAt(image, c.reach - 1.0f, 0), 100);
        EXPECT_EQ(alphaAt(image, c.reach + 1.5f, 0), 0);
        EXPECT_EQ(alphaAt(image, c.reach * 0.4f - 1.5f, 0), 0);
    }
}

TEST_F(Indicators, WheelTailFadesBehindTheBrightestSpoke)
{
    qz::WaitingWheel wheel("wheel", juce::Colours::black, 12);
    wheel.setBounds(0, 0, 40, 40);
    const auto image = wheel.createComponentSnapshot(wheel.getLocalBounds());
    // Spoke i sits i × 30 degrees anticlockwise with alpha (12 − i) / 12.
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(alphaAt(image, 14.0f, -30.0f * float(i)), 255.0 * (12 - i) / 12.0, 8.0);
    }
    // Nothing between two spokes; the background is transparent.
    EXPECT_EQ(alphaAt(image, 14.0f, 15.0f), 0);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(Indicators, WheelDoesNotTakeTheMouseAndStaysIdleUnseen)
{
    qz::WaitingWheel wheel("wheel", juce::Colours::black);
    bool self = true, children = true;
    wheel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    wheel.setSpinning(true);   // not on screen: no timer
    EXPECT_TRUE(wheel.isSpinning());
    EXPECT_FALSE(wheel.isTicking());
    pump(200);
    EXPECT_EQ(wheel.getStep(), 0);
}

TEST_F(Indicators, DirtyDotFollowsTheJustification)
{
    struct Case
    {
        int flags;
        int dotLeft, dotTop;
        int width, height;
    };
    const Case cases[] = {
        {juce::Justification::topLeft, 0, 0, 30, 10},
        {juce::Justification::centred, 10, 0, 30, 10},
        {juce::Justification::centredRight, 20, 0, 30, 10},
        {juce::Justification::bottomLeft, 0, 20, 10, 30},
        {juce::Justification::centred, 0, 10, 10, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " " << c.width << "x" << c.height);
        juce::Component panel;
        panel.setColour(qz::PresetDirtyIndicator::dirtyIndicatorColourId, juce::Colours::red);
        qz::PresetDirtyIndicator dot;
        panel.addAndMakeVisible(dot);
        panel.setBounds(0, 0, c.width, c.height);
        dot.setBounds(panel.getLocalBounds());
        dot.setJustification(juce::Justification(c.flags));
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
        // The dot's centre is red, the middle of every other square is empty.
        for (int x = 5; x < c.width; x += 10)
            for (int y = 5; y < c.height; y += 10)
            {
                const bool inside = x == c.dotLeft + 5 && y == c.dotTop + 5;
                EXPECT_EQ(image.getPixelAt(x, y), inside ? juce::Colours::red : juce::Colour(0)) << x << "," << y;
            }
        // A disc, not a square: the corner of its square stays empty.
        EXPECT_EQ(image.getPixelAt(c.dotLeft, c.dotTop).getAlpha(), 0);
    }
}

} // namespace
