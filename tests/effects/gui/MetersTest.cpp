// The bar meter's segments, decay and clip lamp, driven at chosen times and
// drawn into images; the needle meter's tip and line.
#include "effects/gui/Meters.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 20, kHeight = 120;
const juce::Colour kUnlit(0xff202020), kLit(0xff30e040);

qz::ScaledImage filled(juce::Colour colour)
{
    auto image = qz::ScaledImage::createBlank(kWidth, kHeight, 1);
    image.clearRegion(image.getBounds(), colour);
    return image;
}

class Meters : public MessageLoopTest
{
protected:
    // Vertical rising upwards from row 100: 10 segments, the first 6 pixels,
    // 4 more each; a 5-pixel clip lamp ending at row 10.
    static std::unique_ptr<qz::BarMeter> makeBar(int orientation = qz::BarMeter::verticalUp)
    {
        auto bar = std::make_unique<qz::BarMeter>("bar", filled(kUnlit), filled(kLit), orientation, 100, 6, 4, 10,
                                                  10, 5);
        bar->setBounds(0, 0, kWidth, kHeight);
        return bar;
    }

    // The rows of the first column that show the lit picture.
    static juce::Range<int> litRows(qz::BarMeter& bar, int column = 0)
    {
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g(image);
        bar.paintEntireComponent(g, false);
        fixtures::keepPicture(image, "bar-meter-" + std::to_string(bar.getLitSegments()) + "-"
                                         + std::to_string(bar.isClipLit()));
        juce::Range<int> rows;
        for (int y = 0; y < kHeight; ++y)
            if (image.getPixelAt(column, y) == kLit)
                rows = rows.isEmpty() ? juce::Range<int>(y, y + 1) : rows.getUnionWith({y, y + 1});
            else
                EXPECT_EQ(image.getPixelAt(column, y), kUnlit) << y;
        return rows;
    }
};

TEST_F(Meters, TheLevelLightsRoundedSegmentsFromTheZeroPosition)
{
    auto bar = makeBar();
    EXPECT_TRUE(bar->isOpaque());
    const auto now = juce::Time::currentTimeMillis();
    bar->setLevelAt(0.55f, now);
    // 5.5 rounds to even: 6 segments, 5 x 4 + 6 = 26 pixels above row 100.
    EXPECT_EQ(bar->getLitSegments(), 6);
    EXPECT_EQ(bar->getLitRange(), juce::Range<int>(74, 100));
    EXPECT_EQ(litRows(*bar), juce::Range<int>(74, 100));
    EXPECT_EQ(litRows(*bar, kWidth - 1), juce::Range<int>(74, 100));

    // Repainted only when the lit segments change.
    bar->setVisible(true);
    auto* counter = RepaintCounter::attachTo(*bar);
    counter->requests = 0;
    bar->setLevelAt(0.56f, now);   // still 6 segments
    EXPECT_EQ(counter->requests, 0);
    bar->setLevelAt(0.0f, now);
    EXPECT_EQ(counter->requests, 1);
    bar->setCachedComponentImage(nullptr);
    EXPECT_TRUE(litRows(*bar).isEmpty());
    bar->setLevelAt(3.0f, now);   // held at 1
    EXPECT_EQ(bar->getLevel(), 1.0f);

    // Falling downwards from row 100 and sideways.
    const struct
    {
        int orientation;
        juce::Range<int> lit;
    } cases[] = {{qz::BarMeter::verticalUp, {74, 100}},
                 {qz::BarMeter::horizontalLeft, {74, 100}},
                 {qz::BarMeter::verticalDown, {100, 126}},
                 {qz::BarMeter::horizontalRight, {100, 126}}};
    for (const auto& c : cases)
    {
        auto other = makeBar(c.orientation);
        other->setLevelAt(0.55f, now);
        EXPECT_EQ(other->getLitRange(), c.lit) << c.orientation;
    }
}

TEST_F(Meters, TheBarFallsByTheDecayAndJumpsUpAtOnce)
{
    auto bar = makeBar();
    bar->setDecay(0.5f);
    auto now = juce::Time::currentTimeMillis();
    bar->setLevelAt(1.0f, now);
    for (int update = 1; update <= 5; ++update)
    {
        now += 100;
        bar->setLevelAt(0.0f, now);
        EXPECT_NEAR(bar->getLevel(), 1.0f - 0.05f * update, 1e-5f) << update;
    }
    bar->setLevelAt(0.9f, now + 100);   // up at once
    EXPECT_FLOAT_EQ(bar->getLevel(), 0.9f);

    // Without decay the bar follows the input down at once.
    auto plain = makeBar();
    plain->setLevelAt(1.0f, now);
    plain->setLevelAt(0.2f, now + 1);
    EXPECT_FLOAT_EQ(plain->getLevel(), 0.2f);
}

TEST_F(Meters, TheClipLampStaysLitForTheHoldTime)
{
    auto bar = makeBar();
    bar->setClipHold(2000);
    const auto start = juce::Time::currentTimeMillis();
    bar->setLevelAt(0.999f, start);
    EXPECT_FALSE(bar->isClipLit());
    bar->setLevelAt(1.0f, start + 100);
    EXPECT_TRUE(bar->isClipLit());
    EXPECT_EQ(litRows(*bar), juce::Range<int>(5, 100));   // lamp rows 5 ... 9 and the whole bar
    bar->setLevelAt(0.0f, start + 2100);                  // exactly the hold: still lit
    EXPECT_TRUE(bar->isClipLit());
    EXPECT_EQ(litRows(*bar), juce::Range<int>(5, 10));
    bar->setLevelAt(0.0f, start + 2101);
    EXPECT_FALSE(bar->isClipLit());
    EXPECT_TRUE(litRows(*bar).isEmpty());
}

TEST_F(Meters, TheNeedleRunsFromTheCentreToItsTip)
{
    qz::NeedleMeter needle("needle");
    needle.setBounds(0, 0, 200, 200);
    needle.setColour(qz::NeedleMeter::needleColourId, juce::Colours::white);
    needle.setColour(qz::NeedleMeter::needleShadowColourId, juce::Colours::blue);
    needle.setNeedle({100.0f, 100.0f}, 50.0f, 3.0f);
    needle.setAngle(juce::MathConstants<float>::halfPi);
    EXPECT_NEAR(needle.getTip().x, 100.0f, 1e-4f);
    EXPECT_NEAR(needle.getTip().y, 50.0f, 1e-4f);
    needle.setAngle(0.0f);
    EXPECT_EQ(needle.getTip(), juce::Point<float>(150.0f, 100.0f));

    needle.setAngle(juce::MathConstants<float>::halfPi);
    needle.setShadow({6.0f, 0.0f}, 3.0f);
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    juce::Graphics g(image);
    needle.paintEntireComponent(g, false);
    fixtures::keepPicture(image, "needle-meter");
    EXPECT_EQ(image.getPixelAt(100, 75), juce::Colours::white);   // up from the centre
    EXPECT_EQ(image.getPixelAt(106, 75), juce::Colours::blue);    // the shadow beside it
    EXPECT_EQ(image.getPixelAt(100, 45).getAlpha(), 0);           // nothing beyond the tip
    EXPECT_EQ(image.getPixelAt(100, 110).getAlpha(), 0);          // nor behind the centre
}

}  // namespace
