// Images with a pixel scale: logical geometry, scale marks in file names,
// loading, cropping, drawing in logical units and saving as PNG files that
// are read back through libpng.
#include "effects/runtime/ScaledImage.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace {

using fixtures::near;

class ScaledImageTest : public ImageTest
{
};

// The integer bounds round down while the float bounds keep the rest: 101 pixels at scale 2 give
// 50 and 50.5. A picture one pixel wide at scale 2 has integer width 0 but float width 0.5, so
// empty integer bounds do not prove that there are no pixels.
TEST_F(ScaledImageTest, LogicalBoundsArePixelsDividedByTheScale)
{
    struct Case
    {
        int width, height, scale;
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> boundsF;
    };
    const Case cases[] = {
        {101, 60, 2, {0, 0, 50, 30}, {0.0f, 0.0f, 50.5f, 30.0f}},
        {100, 60, 1, {0, 0, 100, 60}, {0.0f, 0.0f, 100.0f, 60.0f}},
        {3, 3, 2, {0, 0, 1, 1}, {0.0f, 0.0f, 1.5f, 1.5f}},
        {1, 5, 2, {0, 0, 0, 2}, {0.0f, 0.0f, 0.5f, 2.5f}},
    };
    for (const auto& c : cases)
    {
        const auto image = qz::ScaledImage::fromImage(juce::Image(juce::Image::ARGB, c.width, c.height, true), c.scale);
        EXPECT_EQ(image.getBounds(), c.bounds) << c.width << " x " << c.height << " @" << c.scale;
        EXPECT_EQ(image.getBoundsF(), c.boundsF) << c.width << " x " << c.height << " @" << c.scale;
        EXPECT_EQ(image.getLogicalWidth(), c.bounds.getWidth());
    }
    // A null picture stays null even with a usable scale, and both kinds of bounds come out empty.
    const auto none = qz::ScaledImage::fromImage(juce::Image(), 2);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.getBounds().isEmpty());
    EXPECT_TRUE(none.getBoundsF().isEmpty());
}

// A result of 0 means that the name has no mark; it is not a scale to calculate with. The mark
// counts only as the last characters, so "knob@2x-pressed" has none, and "knob@3x" gives 0 because
// 3 is not a known mark. The names are passed without a file extension.
TEST_F(ScaledImageTest, ScaleMarksAtTheEndOfNamesInEitherCase)
{
    const std::pair<const char*, int> cases[] = {
        {"knob@2x", 2}, {"knob@2X", 2}, {"knob@1x", 1}, {"knob@1X", 1}, {"knob", 0},
        {"knob@3x", 0}, {"@2xknob", 0}, {"knob@2x-pressed", 0}, {"", 0},
    };
    for (const auto& [name, scale] : cases)
        EXPECT_EQ(qz::ScaledImage::scaleFromFileName(name), scale) << name;
}

// Both loaders: a marked name loads at its scale; an unmarked name, whose
// logical size the second loader used to divide by 0, gives a null image.
TEST_F(ScaledImageTest, FilesLoadAtTheScaleOfTheirNameAndUnmarkedNamesGiveNull)
{
    fixtures::Png png;
    png.width = 20;
    png.height = 10;
    png.fill = juce::Colour(0xff204080);
    // One odd pixel in the last column and row shows that the picture is decoded right to its far
    // corner and is neither flipped nor cut short.
    png.pixels = {{19, 9, juce::Colour(0xffff0000)}};
    for (const char* name : {"a@2X.png", "b@1x.png", "plain.png"})
        fixtures::writePng(file(name).getFullPathName().toStdString(), png);

    using Loader = qz::ScaledImage (*)(const juce::File&);
    // Both loaders share one signature, so a single loop holds them to the same results.
    for (const Loader load : {Loader(&qz::ScaledImage::loadFromFile), Loader(&qz::ScaledImage::loadFromFileImageFirst)})
    {
        const auto twice = load(file("a@2X.png"));
        ASSERT_TRUE(twice.isValid());
        EXPECT_EQ(twice.getScale(), 2);
        // The 20 x 10 pixels of the file at scale 2 make 10 x 5 logical units.
        EXPECT_EQ(twice.getBounds(), juce::Rectangle<int>(0, 0, 10, 5));
        EXPECT_TRUE(near(twice.getPixelAt(0, 0), juce::Colour(0xff204080)));
        // getPixelAt on the scaled image takes logical coordinates, which end at (9, 4) here, so
        // the odd pixel at (19, 9) has to be read through getImage, which works in real pixels.
        EXPECT_TRUE(near(twice.getImage().getPixelAt(19, 9), juce::Colour(0xffff0000)));

        const auto once = load(file("b@1x.png"));
        EXPECT_EQ(once.getScale(), 1);
        EXPECT_EQ(once.getBounds(), juce::Rectangle<int>(0, 0, 20, 10));

        EXPECT_TRUE(load(file("plain.png")).isNull());
        EXPECT_TRUE(load(file("missing@2x.png")).isNull());
    }
}

// With align on, the kept box grows outwards to whole logical pixels: at scale 3, pixel (5, 7)
// lies in the block that starts at (3, 6) and is 3 x 3 pixels. With align off, or at scale 1, the
// box fits the visible pixel exactly.
TEST_F(ScaledImageTest, CropToOpaqueKeepsTheVisiblePixelsBoundingBox)
{
    struct Case
    {
        int scale;
        juce::uint8 alpha;
        bool align;
        // A share of full alpha: 128 / 255 is about 0.502 and misses 0.6, and 254 / 255 is about
        // 0.996 and misses 1. At threshold 0 an alpha of 1 counts but an alpha of 0 must not, or
        // all 12 x 12 pixels would be kept.
        float threshold;
        juce::Rectangle<int> kept;   // pixels; empty: the image becomes null
        // Rows that leave this out use (5, 7). The second row uses (4, 6), the opposite corner of
        // the same logical pixel at scale 2, and so expects the same box.
        juce::Point<int> visible{5, 7};
    };
    const Case cases[] = {
        {2, 255, true, 0.0f, {4, 6, 2, 2}},   // pixel (5, 7) widened to its logical pixel
        {2, 255, true, 0.0f, {4, 6, 2, 2}, {4, 6}},
        {3, 255, true, 0.0f, {3, 6, 3, 3}},
        {2, 255, false, 0.0f, {5, 7, 1, 1}},
        {1, 255, true, 0.0f, {5, 7, 1, 1}},
        {2, 1, true, 0.0f, {4, 6, 2, 2}},     // barely visible still counts at threshold 0
        {2, 128, true, 0.6f, {}},             // below the threshold
        {2, 254, true, 1.0f, {}},             // threshold 1 takes only fully opaque pixels
        {2, 255, true, 1.0f, {4, 6, 2, 2}},
    };
    for (const auto& c : cases)
    {
        juce::Image pixels(juce::Image::ARGB, 12, 12, true);
        pixels.setPixelAt(c.visible.x, c.visible.y,
                          juce::Colour(juce::uint8(0), juce::uint8(200), juce::uint8(0), c.alpha));
        auto image = qz::ScaledImage::fromImage(pixels, c.scale);
        image.cropToOpaque(c.align, c.threshold);
        SCOPED_TRACE(testing::Message() << "pixel " << c.visible.toString() << " scale " << c.scale << " alpha " << int(c.alpha) << " align " << c.align
                                        << " threshold " << c.threshold);
        if (c.kept.isEmpty())
        {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getScale(), c.scale);
        EXPECT_EQ(image.getImage().getWidth(), c.kept.getWidth());
        EXPECT_EQ(image.getImage().getHeight(), c.kept.getHeight());
        // The visible pixel keeps its place relative to the kept rectangle.
        EXPECT_EQ(image.getImage().getPixelAt(c.visible.x - c.kept.getX(), c.visible.y - c.kept.getY()).getAlpha(),
                  c.alpha);
        // The cropped image starts at (0, 0) again. Its bounds do not tell how much was cut off at
        // the left and top, so a caller who needs that offset must work it out before cropping.
        EXPECT_EQ(image.getBounds().getPosition(), juce::Point<int>());
    }
}

TEST_F(ScaledImageTest, DrawingIsInLogicalUnits)
{
    auto image = qz::ScaledImage::createBlank(10, 8, 2);
    ASSERT_EQ(image.getImage().getWidth(), 20);
    ASSERT_EQ(image.getImage().getHeight(), 16);
    {
        // The inner block ends the graphics context before any pixel is read, so no drawing can
        // still be pending when the checks begin.
        const auto g = image.createGraphics();
        g->setColour(juce::Colours::red);
        g->fillRect(2, 1, 3, 2);   // pixels [4, 10) x [2, 6)
    }
    // This stays a view of the same picture: the blue that clearRegion writes further down is read
    // through it without fetching the image again.
    const auto& pixels = image.getImage();
    EXPECT_EQ(pixels.getPixelAt(4, 2), juce::Colours::red);
    EXPECT_EQ(pixels.getPixelAt(9, 5), juce::Colours::red);
    // The pixels just past the left, right and bottom edges must stay clear, which catches a fill
    // that is one pixel off or blurred at its border.
    EXPECT_EQ(pixels.getPixelAt(3, 2).getAlpha(), 0);
    EXPECT_EQ(pixels.getPixelAt(10, 5).getAlpha(), 0);
    EXPECT_EQ(pixels.getPixelAt(4, 6).getAlpha(), 0);
    // Logical (2, 1) stands for the pixels [4, 6) x [2, 4), which are all red.
    EXPECT_EQ(image.getPixelAt(2, 1), juce::Colours::red);

    image.clearRegion({3, 2, 1, 1}, juce::Colours::blue);   // pixels [6, 8) x [4, 6)
    EXPECT_EQ(pixels.getPixelAt(6, 4), juce::Colours::blue);
    EXPECT_EQ(pixels.getPixelAt(7, 5), juce::Colours::blue);
    // Pixel (8, 5) is the first one right of the cleared cell and must keep its red.
    EXPECT_EQ(pixels.getPixelAt(8, 5), juce::Colours::red);

    // Painted on a 1x target at logical (3, 2), the 10 x 8 picture covers
    // target pixels [3, 13) x [2, 10); its red area lands at [5, 8) x [3, 5).
    juce::Image target(juce::Image::ARGB, 16, 12, true);
    {
        juce::Graphics g(target);
        image.paintAt(g, {3, 2});
    }
    fixtures::keepPicture(target, "scaled-image-paint-at");
    EXPECT_TRUE(near(target.getPixelAt(5, 4), juce::Colours::red, 8));
    // The blue cell at logical (3, 2) moves by the offset (3, 2) to target pixel (6, 4). The
    // tolerance of 8 leaves room for rounding when the 2x picture is scaled down to a 1x target.
    EXPECT_TRUE(near(target.getPixelAt(6, 4), juce::Colours::blue, 8));
    EXPECT_EQ(target.getPixelAt(4, 4).getAlpha(), 0);
    EXPECT_EQ(target.getPixelAt(8, 3).getAlpha(), 0);

    // paintRegion takes the logical source rectangle (2, 1, 3, 2) to (0, 0, 6, 4).
    juce::Image region(juce::Image::ARGB, 8, 6, true);
    {
        juce::Graphics g(region);
        image.paintRegion(g, {0, 0, 6, 4}, {2, 1, 3, 2});
    }
    // The source is stretched twofold, so the blue cell, one unit right and one down inside it,
    // covers [2, 4) x [2, 4). The points on row 1 lie above it and must be red.
    EXPECT_TRUE(near(region.getPixelAt(1, 1), juce::Colours::red, 8));
    EXPECT_TRUE(near(region.getPixelAt(5, 1), juce::Colours::red, 8));
    EXPECT_EQ(region.getPixelAt(6, 1).getAlpha(), 0);
    EXPECT_EQ(region.getPixelAt(1, 4).getAlpha(), 0);

    // paintTransformed: the transform's scale applies to logical units.
    juce::Image moved(juce::Image::ARGB, 24, 20, true);
    {
        juce::Graphics g(moved);
        image.paintTransformed(g, juce::AffineTransform::scale(2.0f).translated(1.0f, 0.0f));
    }
    EXPECT_TRUE(near(moved.getPixelAt(5, 2), juce::Colours::red, 8));   // logical (2, 1) x 2 + (1, 0)
    EXPECT_EQ(moved.getPixelAt(4, 2).getAlpha(), 0);
}

// Only scales 1 and 2 get a mark. A scale 3 image is written under the bare name, and such a file
// gives a null image when it is loaded by name, so saving and loading do not round-trip there.
TEST_F(ScaledImageTest, SaveAsPngNamesTheFileByScaleAndReplacesIt)
{
    const std::pair<int, const char*> cases[] = {{1, "name@1x.png"}, {2, "name@2x.png"}, {3, "name.png"}};
    for (const auto& [scale, fileName] : cases)
    {
        // A larger file already there must be replaced, not appended to.
        testsupport::writeFile(file(fileName).getFullPathName().toStdString(), std::string(100000, 'x'));
        auto image = qz::ScaledImage::createBlank(4, 3, scale);
        image.clearRegion({1, 1, 1, 1}, juce::Colour(0xff10e020));
        ASSERT_TRUE(image.saveAsPng(scratch(), "name")) << fileName;
        const auto png = fixtures::readPng(file(fileName).getFullPathName().toStdString());
        ASSERT_EQ(png.width, 4 * scale) << fileName;
        EXPECT_EQ(png.height, 3 * scale);
        // Logical cell (1, 1) begins at pixel (scale, scale), for example at (3, 3) in the 12 x 9
        // picture of scale 3.
        EXPECT_EQ(png.at(scale, scale), juce::Colour(0xff10e020));
        EXPECT_EQ(png.at(0, 0).getAlpha(), 0);
        // A PNG reader stops at the end of the image data and would not notice old bytes left
        // behind it, so the file size has to be checked as well.
        EXPECT_LT(file(fileName).getSize(), 100000);
    }
    // Emptied first, so that the message found below can only come from this save.
    clearErrorLog();
    EXPECT_FALSE(qz::ScaledImage().saveAsPng(scratch(), "nothing"));
    EXPECT_NE(errorLogText().find("No image to save"), std::string::npos);
    // Saving does not create missing folders; it answers false.
    EXPECT_FALSE(qz::ScaledImage::createBlank(2, 2, 1).saveAsPng(scratch().getChildFile("missing/folder"), "x"));
}

// A scale that is left out or given as 0 stands for the display's scale, rounded to a whole
// number.
TEST_F(ScaledImageTest, DefaultImagesTakeTheDisplayScaleRounded)
{
    displayScale(2.0);
    EXPECT_EQ(qz::ScaledImage().getScale(), 2);
    EXPECT_EQ(qz::ScaledImage::createBlank(5, 4).getImage().getWidth(), 10);
    EXPECT_EQ(qz::ScaledImage::createBlank(5, 4, 0, true).getScale(), 2);
    EXPECT_TRUE(qz::ScaledImage::createBlank(5, 4).isAtDesktopScale());

    displayScale(1.5);
    // 1.5 rounds up to 2, but isAtDesktopScale compares with the display's real scale, so an image
    // stored at 2 does not count as being at 1.5.
    EXPECT_EQ(qz::ScaledImage().getScale(), 2);
    EXPECT_FALSE(qz::ScaledImage::createBlank(5, 4).isAtDesktopScale());

    displayScale(1.0);
    EXPECT_EQ(qz::ScaledImage().getScale(), 1);
    // Unlike 0, a negative scale does not ask for the default: it gives a null image, as a width
    // of 0 does.
    EXPECT_TRUE(qz::ScaledImage::createBlank(5, 4, -1).isNull());
    EXPECT_TRUE(qz::ScaledImage::createBlank(0, 4, 1).isNull());

    clearErrorLog();
    // fromImage has no default for 0. It refuses the picture, logs the scale and returns a null
    // image that reports scale 1.
    auto image = qz::ScaledImage::fromImage(filled(4, 4, juce::Colours::red), 0);
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.getScale(), 1);
    EXPECT_NE(errorLogText().find("scale 0"), std::string::npos);

    const auto original = qz::ScaledImage::fromImage(filled(4, 4, juce::Colours::red), 2);
    const auto copy = original.createCopy();
    // juce::Image objects are handles that share their pixels, so this write also changes the
    // original. The copy must own separate pixels and keep its red.
    juce::Image shared = original.getImage();
    shared.setPixelAt(0, 0, juce::Colours::blue);
    EXPECT_EQ(copy.getImage().getPixelAt(0, 0), juce::Colours::red);
    EXPECT_EQ(copy.getScale(), 2);
}

TEST_F(ScaledImageTest, WithoutADisplayTheScaleIsOne)
{
    // With a display present the answer would depend on the machine, so the fallback can only be
    // checked without one.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "a display is present";
    // Earlier tests may have set a cached scale. With 0 there, the answer has to be the fallback
    // of 1.
    qz::setCachedDesktopScale(0.0);
    EXPECT_EQ(qz::getDesktopScale(), 1.0);
    EXPECT_EQ(qz::ScaledImage().getScale(), 1);
}

}  // namespace
