// Rounded rectangles corner by corner, HSB and HSL against Python's colorsys,
// tinting, rescaling around an anchor, grid cells and text measuring.
#include "effects/runtime/GraphicsHelpers.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"
#include "tests/support/PythonReference.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using fixtures::near;

class GraphicsHelpers : public ImageTest
{
};

TEST_F(GraphicsHelpers, WithoutFlagsTheRoundedRectangleIsThePlainOne)
{
    juce::Path path;
    qz::addRoundedRectangle(path, 10.0f, 20.0f, 40.0f, 30.0f, 8.0f, false, false, false, false);
    std::vector<juce::Point<float>> points;
    for (juce::PathFlatteningIterator it(path); it.next();)
        points.emplace_back(it.x1, it.y1);
    const std::vector<juce::Point<float>> corners = {{10, 20}, {50, 20}, {50, 50}, {10, 50}};
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(std::vector<juce::Point<float>>(points.begin(), points.begin() + 4), corners);
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(10, 20, 40, 30));
}

// Every combination of flags, drawn: a rounded corner leaves its outermost
// pixel empty, a square one fills it; the flags run clockwise from top left.
TEST_F(GraphicsHelpers, EachCornerFollowsItsOwnFlag)
{
    const juce::Point<int> outermost[] = {{1, 1}, {38, 1}, {38, 28}, {1, 28}};
    for (int flags = 0; flags < 16; ++flags)
    {
        const bool round[] = {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
        juce::Image image(juce::Image::ARGB, 40, 30, true);
        {
            juce::Graphics g(image);
            g.setColour(juce::Colours::black);
            qz::fillRoundedRectangle(g, {0.0f, 0.0f, 40.0f, 30.0f}, 10.0f, round[0], round[1], round[2], round[3]);
        }
        if (flags == 5)
            fixtures::keepPicture(image, "rounded-top-left-bottom-right");
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ(image.getPixelAt(outermost[corner].x, outermost[corner].y).getAlpha(), round[corner] ? 0 : 255)
                << "flags " << flags << " corner " << corner;
        EXPECT_EQ(image.getPixelAt(20, 15).getAlpha(), 255);
        EXPECT_EQ(image.getPixelAt(5, 15).getAlpha(), 255);   // the straight left edge
    }

    juce::Image outline(juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g(outline);
        g.setColour(juce::Colours::black);
        qz::drawRoundedRectangle(g, {2.0f, 2.0f, 36.0f, 26.0f}, 6.0f, true, false, false, false, 2.0f);
    }
    EXPECT_EQ(outline.getPixelAt(20, 2).getAlpha(), 255);   // on the top edge
    EXPECT_EQ(outline.getPixelAt(20, 15).getAlpha(), 0);    // inside
    EXPECT_GT(outline.getPixelAt(37, 2).getAlpha(), 100);   // the square top-right corner
    EXPECT_EQ(outline.getPixelAt(2, 2).getAlpha(), 0);      // cut off by the round top-left one
}

// getHSL and fromHSL against colorsys, the standard HSL model.
TEST_F(GraphicsHelpers, HslMatchesColorsys)
{
    if (!testsupport::havePythonModules("colorsys"))
        GTEST_SKIP() << "no Python";
    const juce::Colour colours[] = {juce::Colour(0xffff0000), juce::Colour(0xff008000), juce::Colour(0xff0a141e),
                                    juce::Colour(0xffffffff), juce::Colour(0xff000000), juce::Colour(0xff808080),
                                    juce::Colour(0xffc0a0f0), juce::Colour(0xff3366cc)};
    std::ostringstream requests;
    for (const auto& c : colours)
        requests << int(c.getRed()) << " " << int(c.getGreen()) << " " << int(c.getBlue()) << "\n";
    const auto reference = testsupport::runPythonReference(MAROVIA_TEST_DATA_DIR "/hsl_reference.py", requests.str());
    ASSERT_TRUE(reference.ok()) << reference.error;
    for (size_t i = 0; i < std::size(colours); ++i)
    {
        const auto& hsl = reference.at("hsl" + std::to_string(i));
        float h = 0, s = 0, l = 0;
        qz::getHSL(colours[i], h, s, l);
        SCOPED_TRACE(colours[i].toDisplayString(false).toStdString());
        if (hsl[1] > 0)   // the hue of a grey is arbitrary
        {
            EXPECT_NEAR(h, hsl[0], 2e-3);
        }
        EXPECT_NEAR(s, hsl[1], 2e-3);
        EXPECT_NEAR(l, hsl[2], 2e-3);
        const auto back = qz::fromHSL(static_cast<float>(hsl[0]), static_cast<float>(hsl[1]),
                                      static_cast<float>(hsl[2]), 1.0f);
        EXPECT_TRUE(near(back, colours[i], 1)) << back.toDisplayString(false);
    }
    // Lightness 1 and 0, where the saturation formula divides by zero: grey,
    // saturation 0, never NaN; tinting takes the tint's saturation from here.
    for (const auto grey : {juce::Colours::white, juce::Colours::black})
    {
        float h = 0, s = -1, l = 0;
        qz::getHSL(grey, h, s, l);
        EXPECT_EQ(s, 0.0f);
    }
    // Degrees, percent and lightness -100 ... 100.
    EXPECT_TRUE(near(qz::fromHSLInts(120, 100, -50, 1.0f), juce::Colour(0xff008000), 1));
    EXPECT_TRUE(near(qz::fromHSLInts(0, 0, 100, 0.5f), juce::Colour(0x80ffffff), 1));
}

TEST_F(GraphicsHelpers, TintingMovesBrightnessOntoTheTintsHue)
{
    struct Case
    {
        juce::Colour tint, pixel, expected;
    };
    const Case cases[] = {
        // Pure red: mid grey becomes mid red, white and black stay.
        {juce::Colour(0xffff0000), juce::Colour(0xff808080), juce::Colour(0xffff0101)},
        {juce::Colour(0xffff0000), juce::Colours::white, juce::Colours::white},
        {juce::Colour(0xffff0000), juce::Colours::black, juce::Colours::black},
        // Dark green (lightness 0.25): white reaches the pure hue, grey the tint.
        {juce::Colour(0xff008000), juce::Colours::white, juce::Colour(0xff01ff01)},
        {juce::Colour(0xff008000), juce::Colour(0xff808080), juce::Colour(0xff008000)},
        // The pixel's alpha stays, times the tint's.
        {juce::Colour(0xffff0000), juce::Colour(0x64ffffff), juce::Colour(0x64ffffff)},
        {juce::Colour(0x80ff0000), juce::Colours::black, juce::Colour(0x80000000)},
        // Lightness 1 and 0: grey tints without hue; every pixel turns white or
        // black instead of NaN colours.
        {juce::Colours::white, juce::Colour(0xff3080c0), juce::Colours::white},
        {juce::Colours::black, juce::Colour(0xff3080c0), juce::Colours::black},
        {juce::Colours::black, juce::Colours::white, juce::Colours::black},
    };
    for (const auto& c : cases)
    {
        const auto tinted = qz::tintColour(c.pixel, c.tint);
        EXPECT_TRUE(near(tinted, c.expected, 2)) << "tint " << c.tint.toDisplayString(true) << " pixel "
                                                  << c.pixel.toDisplayString(true) << " gave "
                                                  << tinted.toDisplayString(true);
    }
    EXPECT_EQ(qz::tintColour(juce::Colour(0x00123456), juce::Colours::red), juce::Colour(0x00123456));

    // A whole image: the premultiplied pixels are read straight.
    juce::Image image(juce::Image::ARGB, 3, 1, true);
    image.setPixelAt(0, 0, juce::Colour(0xff808080));
    image.setPixelAt(1, 0, juce::Colour(0x80ffffff));
    qz::tintImage(image, juce::Colour(0xffff0000));
    fixtures::keepPicture(image, "tint-red");
    EXPECT_TRUE(near(image.getPixelAt(0, 0), juce::Colour(0xffff0101), 2));
    // Stored premultiplied at alpha 128, white reads back as 253, a shade
    // below white: the red shows by a few steps.
    EXPECT_TRUE(near(image.getPixelAt(1, 0), juce::Colour(0x80ffffff), 8)) << image.getPixelAt(1, 0).toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(2, 0).getAlpha(), 0);

    // A white tint over a grey ramp: every pixel white.
    juce::Image ramp(juce::Image::RGB, 256, 1, true);
    for (int x = 0; x < 256; ++x)
        ramp.setPixelAt(x, 0, juce::Colour::greyLevel(static_cast<float>(x) / 255.0f));
    qz::tintImage(ramp, juce::Colours::white);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(ramp.getPixelAt(x, 0), juce::Colours::white) << x;

    qz::tintImage(image, juce::Colours::transparentBlack);
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::transparentBlack);
}

TEST_F(GraphicsHelpers, RescalingAlignsTheAnchorToAPixelCentre)
{
    struct Case
    {
        float scale;
        std::optional<juce::Point<float>> anchor;
        int size;
    };
    const Case cases[] = {
        {2.0f, std::nullopt, 20},
        {2.0f, juce::Point<float>(0.3f, 0.3f), 21},    // offsets 0.45
        {2.0f, juce::Point<float>(0.25f, 0.25f), 20},  // 0.5 rounds to even 0: no offset
        {0.5f, std::nullopt, 5},
        {1.5f, juce::Point<float>(2.0f, 2.0f), 16},    // offsets 1/3: 10 1/3 x 1.5 = 15.5
    };
    const auto source = filled(10, 10, juce::Colours::blue);
    for (const auto& c : cases)
    {
        const auto result = qz::rescaleImage(source, c.scale, c.anchor);
        EXPECT_EQ(result.getWidth(), c.size) << c.scale;
        EXPECT_EQ(result.getHeight(), c.size) << c.scale;
    }

    // Left half red, right half blue, doubled: the halves keep their sides.
    auto halves = filled(10, 10, juce::Colours::blue);
    halves.clear({0, 0, 5, 10}, juce::Colours::red);
    const auto doubled = qz::rescaleImage(halves, 2.0f);
    EXPECT_TRUE(near(doubled.getPixelAt(4, 10), juce::Colours::red));
    EXPECT_TRUE(near(doubled.getPixelAt(15, 10), juce::Colours::blue));
    EXPECT_EQ(doubled.getFormat(), juce::Image::ARGB);

    clearErrorLog();
    EXPECT_FALSE(qz::rescaleImage(source, 0.0f).isValid());
    EXPECT_FALSE(qz::rescaleImage(source, 100000.0f).isValid());
    EXPECT_FALSE(qz::rescaleImage(juce::Image(), 2.0f).isValid());
    EXPECT_NE(errorLogText().find("refused"), std::string::npos);
}

TEST_F(GraphicsHelpers, GridCellsAndScaledPoints)
{
    juce::Image grid(juce::Image::ARGB, 400, 100, true);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            grid.clear({column * 100, row * 50, 100, 50}, fixtures::blockColour(column, row));
    const auto cell = qz::getGridCell(grid, 1, 2, 2, 4);
    ASSERT_EQ(cell.getWidth(), 100);
    ASSERT_EQ(cell.getHeight(), 50);
    EXPECT_EQ(cell.getPixelAt(0, 0), fixtures::blockColour(2, 1));
    EXPECT_EQ(cell.getPixelAt(99, 49), fixtures::blockColour(2, 1));
    // The cell shares the grid's pixels.
    grid.setPixelAt(200, 50, juce::Colours::white);
    EXPECT_EQ(cell.getPixelAt(0, 0), juce::Colours::white);
    EXPECT_FALSE(qz::getGridCell(grid, 0, 0, 0, 4).isValid());
    EXPECT_FALSE(qz::getGridCell(grid, 2, 0, 2, 4).isValid());   // no third row

    EXPECT_EQ(qz::scalePoint({0.25f, 0.75f}, 2.0f), juce::Point<int>(0, 2));   // halves to even
    EXPECT_EQ(qz::scalePoint({1.3f, -1.3f}, 2.0f), juce::Point<int>(3, -3));
}

TEST_F(GraphicsHelpers, TextMeasuringAndOptionalFonts)
{
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
    const juce::StringArray texts = {"a", "a much wider text", "mid"};
    EXPECT_EQ(qz::getMaxStringWidth(texts, font), font.getStringWidth("a much wider text"));
    EXPECT_GT(qz::getMaxStringWidth(texts, font), font.getStringWidth("mid"));
    EXPECT_EQ(qz::getMaxStringWidth({}, font), 0);

    juce::Font copy;
    bool hasFont = true;
    qz::copyOptionalFont(copy, hasFont, nullptr);
    EXPECT_FALSE(hasFont);
    qz::copyOptionalFont(copy, hasFont, &font);
    EXPECT_TRUE(hasFont);
    EXPECT_EQ(copy, font);
}

}  // namespace
