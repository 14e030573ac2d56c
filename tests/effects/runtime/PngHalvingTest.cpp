// Halving "@2x" PNG files: the size rounded up, each 2 x 2 block becoming one
// pixel of its colour, sequences by pattern and folders by wildcard.
#include "effects/runtime/PngHalving.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"
#include "effects/runtime/NumberedName.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

namespace {

// Names given to file() and path() lie in the scratch folder of ImageTest, so the sources and
// results of a test sit side by side.
class PngHalving : public ImageTest
{
protected:
    std::string path(const std::string& name) const { return file(name).getFullPathName().toStdString(); }

    // Draws blocks of 2 x 2 pixels, so a correct halving turns block (x, y) into pixel (x, y) and
    // the expected colour is simply blockColour(x, y).
    void blocksPng(const std::string& name, int width, int height)
    {
        fixtures::Png png;
        png.width = width;
        png.height = height;
        png.blocks = 2;
        fixtures::writePng(path(name), png);
    }
};

// 101 x 61 pixels give 51 x 31: the odd last column and row still get a pixel of their own.
TEST_F(PngHalving, OddSizesRoundUpAndBlocksKeepTheirColour)
{
    blocksPng("odd@2x.png", 101, 61);
    ASSERT_TRUE(qz::halvePngFile(file("odd@2x.png"), file("odd@1x.png")));
    const auto half = fixtures::readPng(path("odd@1x.png"));
    ASSERT_EQ(half.width, 51);
    ASSERT_EQ(half.height, 31);
    // The loops stop short of column 50 and row 30, which come from incomplete blocks. The
    // tolerance of 3 allows for small rounding differences.
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 50; x += 7)
            EXPECT_TRUE(fixtures::near(half.at(x, y), fixtures::blockColour(x, y), 3)) << x << ", " << y;
}

// A source that does not exist and one that is not a picture both fail, and the latter leaves no
// output file behind.
TEST_F(PngHalving, MissingOrBrokenSourcesFail)
{
    clearErrorLog();
    EXPECT_FALSE(qz::halvePngFile(file("none@2x.png"), file("none@1x.png")));
    testsupport::writeFile(path("text@2x.png"), "not a picture");
    EXPECT_FALSE(qz::halvePngFile(file("text@2x.png"), file("text@1x.png")));
    EXPECT_FALSE(file("text@1x.png").exists());
    EXPECT_NE(errorLogText().find("is not an image"), std::string::npos);
}

TEST_F(PngHalving, SequencesAndFolders)
{
    for (int i = 0; i < 3; ++i)
        blocksPng(qz::formatNumberedName("frame%02d@2x.png", i).toStdString(), 8, 4);
    EXPECT_TRUE(qz::halvePngSequence(3, scratch(), "frame%02d@2x.png", scratch(), "small%02d@1x.png"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fixtures::readPng(path("small0" + std::to_string(i) + "@1x.png")).width, 4);
    // Asks for four frames where three were written, so the sequence as a whole reports failure at
    // frame03.
    EXPECT_FALSE(qz::halvePngSequence(4, scratch(), "frame%02d@2x.png", scratch(), "small%02d@1x.png"));

    // In name order the walk stops at the first file without "@2x".
    const juce::File skin = scratch().getChildFile("skin");
    const juce::File out = scratch().getChildFile("out");
    skin.createDirectory();
    out.createDirectory();
    for (const char* name : {"a@2x.png", "b@2x.png", "c.png", "d@2x.png"})
        blocksPng(std::string("skin/") + name, 6, 6);
    EXPECT_EQ(qz::halvePngFolder(skin, "*.png", out), 2);
    EXPECT_EQ(fixtures::readPng(out.getChildFile("a@1x.png").getFullPathName().toStdString()).width, 3);
    EXPECT_TRUE(out.getChildFile("b@1x.png").existsAsFile());
    EXPECT_FALSE(out.getChildFile("d@1x.png").exists());
}

TEST(NumberedName, OneIntegerConversionOnly)
{
    // An empty result means the pattern was refused. "%%" is a literal percent sign and does not
    // count as a conversion. In "%5.3d" the precision turns 7 into 007 and the width pads that to
    // five characters. Length modifiers, "*" widths and a lone "%" are refused too.
    const std::pair<const char*, const char*> cases[] = {
        {"knob_%03d", "knob_007"}, {"%d.png", "7.png"},   {"100%%_%d", "100%_7"}, {"%x", "7"},
        {"%5.3d", "  007"},        {"%-3d|", "7  |"},     {"%s", ""},             {"%d%d", ""},
        {"no number", ""},         {"%ld", ""},           {"%*d", ""},            {"%", ""},
    };
    clearErrorLog();
    for (const auto& [pattern, name] : cases)
        EXPECT_EQ(qz::formatNumberedName(pattern, 7), juce::String(name)) << pattern;
    EXPECT_NE(errorLogText().find("\"%s\" needs exactly one integer conversion"), std::string::npos);
}

}  // namespace
