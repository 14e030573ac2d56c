// The pixel-snapping transform: the offset point on a cell centre, whole
// logical pixels on the output grid, and pictures rendered at 1x and 2x.
#include "effects/runtime/PixelSnapTransform.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

qz::PixelSnapTransform makeTransform(float scale, int pixelFactor, juce::Point<int> offset)
{
    qz::PixelSnapTransform t;
    t.setScaleFactor(scale);
    t.setPixelFactor(pixelFactor);
    t.setOffset(offset);
    return t;
}

// For any scale and offset, the offset lands on the centre of a cell of
// pixelFactor x pixelFactor pixels, and a step of one source pixel divided by
// the per-cell scale is exactly one cell.
TEST(PixelSnapTransform, OffsetLandsOnACellCentreAndStepsStayOnTheGrid)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> scales(0.2f, 3.0f);
    std::uniform_int_distribution<int> offsets(-200, 200);
    for (int round = 0; round < 200; ++round)
        for (const int pf : {1, 2})
        {
            const float scale = scales(random);
            const juce::Point<int> offset(offsets(random), offsets(random));
            const auto t = makeTransform(scale, pf, offset);
            const auto at = t.transformPoint(static_cast<float>(offset.x), static_cast<float>(offset.y));
            const float cellX = at.x / static_cast<float>(pf) - 0.5f;
            const float cellY = at.y / static_cast<float>(pf) - 0.5f;
            ASSERT_NEAR(cellX, std::round(cellX), 1e-3f) << scale << " " << pf;
            ASSERT_NEAR(cellY, std::round(cellY), 1e-3f);
            const float step = static_cast<float>(pf) / scale;   // source pixels per cell
            const auto next = t.transformPoint(static_cast<float>(offset.x) + 3 * step, static_cast<float>(offset.y));
            ASSERT_NEAR(next.x - at.x, 3.0f * static_cast<float>(pf), 2e-3f);
        }
}

TEST(PixelSnapTransform, PixelConversions)
{
    const auto t = makeTransform(1.5f, 2, {31, 31});
    EXPECT_FLOAT_EQ(t.scaleValue(4.0f), 6.0f);
    EXPECT_EQ(t.toPixels(3, false), 4);   // 4.5 rounds to even
    EXPECT_EQ(t.toPixels(3, true), 4);    // 2 x round(2.25)
    EXPECT_EQ(t.toPixels(5, true), 8);    // 2 x round(3.75)
    // c = 0.75; round(23.25) = 23; the offset pixel's centre (31.5) goes to
    // 2 x (0.75 x 31.5 + 23.5 - 23.25) = 47.75, snapped to 48.
    EXPECT_EQ(t.transformIntPoint({31, 31}), juce::Point<int>(48, 48));

    // (0, 0, 10, 10) through scale 0.5 around (32, 32): corners 0.75 and 5.75
    // give cells [0, 6).
    const auto once = makeTransform(0.5f, 1, {32, 32});
    EXPECT_EQ(once.transformIntRect({0, 0, 10, 10}), juce::Rectangle<int>(0, 0, 6, 6));
    const auto twice = makeTransform(1.0f, 2, {32, 32});
    EXPECT_EQ(twice.transformIntRect({0, 0, 64, 64}), juce::Rectangle<int>(0, 0, 66, 66));
    EXPECT_EQ(twice.transformRect({0.0f, 0.0f, 4.0f, 2.0f}), juce::Rectangle<float>(1.0f, 1.0f, 4.0f, 2.0f));
}

using PixelSnapRender = ImageTest;

TEST_F(PixelSnapRender, OnceAtHalfSizeAndTwiceAtFullSize)
{
    // 1x: p -> 0.5 p + 0.5; block (bx, by) covers [4 bx + 0.5, 4 bx + 4.5).
    const auto small = makeTransform(0.5f, 1, {32, 32}).render(fixtures::blockPicture());
    fixtures::keepPicture(small, "pixel-snap-1x");
    ASSERT_EQ(small.getWidth(), 33);
    ASSERT_EQ(small.getHeight(), 33);
    // 2x: p -> p + 1, on a picture of whole 2 x 2 cells.
    const auto large = makeTransform(1.0f, 2, {32, 32}).render(fixtures::blockPicture());
    fixtures::keepPicture(large, "pixel-snap-2x");
    ASSERT_EQ(large.getWidth(), 66);
    ASSERT_EQ(large.getHeight(), 66);
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx)
        {
            const auto colour = fixtures::blockColour(bx, by);
            EXPECT_TRUE(fixtures::near(small.getPixelAt(4 * bx + 2, 4 * by + 2), colour)) << bx << ", " << by;
            EXPECT_TRUE(fixtures::near(large.getPixelAt(8 * bx + 1 + 3, 8 * by + 1 + 5), colour)) << bx << ", " << by;
        }
    // At 1x the picture spans [0.5, 32.5): its edge pixels are half covered.
    EXPECT_GT(small.getPixelAt(0, 16).getAlpha(), 64);
    EXPECT_LT(small.getPixelAt(0, 16).getAlpha(), 192);
    EXPECT_EQ(large.getPixelAt(65, 30).getAlpha(), 0);  // right of it
    EXPECT_FALSE(makeTransform(0.5f, 1, {}).render(juce::Image()).isValid());
}

}  // namespace
