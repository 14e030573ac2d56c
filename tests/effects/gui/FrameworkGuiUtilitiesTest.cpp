// Typeface files exported from an installed face and read back, and the
// bounds of a component's children.
#include "effects/gui/FrameworkGuiUtilities.h"

#include "tests/effects/runtime/ImageTestBase.h"

#include <gtest/gtest.h>

namespace {

// The header of a typeface file as the stored format lays it out: name,
// bold, italic, ascent, default character, glyph count.
struct TypefaceHeader
{
    juce::String name;
    bool bold = false, italic = false;
    float ascent = 0;
    int glyphs = -1;
};

TypefaceHeader readHeader(const juce::File& file)
{
    juce::FileInputStream raw(file);
    juce::GZIPDecompressorInputStream in(raw);
    TypefaceHeader header;
    header.name = in.readString();
    header.bold = in.readBool();
    header.italic = in.readBool();
    header.ascent = in.readFloat();
    in.readShort();
    header.glyphs = in.readInt();
    return header;
}

class FrameworkGuiUtilities : public ImageTest
{
};

TEST_F(FrameworkGuiUtilities, ExportedRangesReloadWithTheirGlyphsAscentAndName)
{
    ASSERT_TRUE(qz::isFontInstalled("Open Sans", "Regular"));
    EXPECT_TRUE(qz::isFontInstalled("Open Sans", "Semibold"));
    EXPECT_FALSE(qz::isFontInstalled("Open Sans", "regular"));
    EXPECT_FALSE(qz::isFontInstalled("No Such Family", "Regular"));

    const auto sourceAscent = juce::Font("Open Sans", "Regular", 1.0f).getTypefacePtr()->getAscent();
    // Open Sans' own metrics: ascender 2189 and descender 600 font units.
    EXPECT_NEAR(sourceAscent, 2189.0f / (2189.0f + 600.0f), 1e-4);

    const qz::TypefaceRange letters[] = {{'A', 26}, {'a', 26}, {0x2022, 1}, {0, 0}, {'0', 10}};
    const auto file = this->file("Sans Letters.typeface");
    ASSERT_TRUE(qz::exportTypeface("Open Sans", "Regular", qz::typefaceItalic, file, letters));
    auto header = readHeader(file);
    EXPECT_EQ(header.name, "Sans Letters");
    EXPECT_EQ(header.glyphs, 53);   // the digits lie after the end of the list
    EXPECT_FLOAT_EQ(header.ascent, sourceAscent);
    EXPECT_FALSE(header.bold);
    EXPECT_TRUE(header.italic);

    // Reloaded, the letters keep the source's advance widths.
    auto reloaded = qz::loadTypefaceFile(file);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->getName(), "Sans Letters");
    const juce::Font source("Open Sans", "Regular", 20.0f);
    const juce::Font copy(reloaded);
    for (const char* letter : {"M", "a", "r", "o", "v", "i"})
        EXPECT_NEAR(copy.withHeight(20.0f).getStringWidthFloat(letter), source.getStringWidthFloat(letter), 0.01)
            << letter;

    ASSERT_TRUE(qz::renameTypefaceFile(file, qz::typefaceBold, "Renamed"));
    header = readHeader(file);
    EXPECT_EQ(header.name, "Renamed");
    EXPECT_EQ(header.glyphs, 53);
    EXPECT_FLOAT_EQ(header.ascent, sourceAscent);
    EXPECT_TRUE(header.bold);
    EXPECT_FALSE(header.italic);
    ASSERT_TRUE(qz::renameTypefaceFile(file, 0, {}));
    EXPECT_EQ(readHeader(file).name, "Sans Letters");

    const auto standard = this->file("standard.typeface");
    ASSERT_TRUE(qz::exportTypefaceStandard("Open Sans", "Semibold", qz::typefaceBold, standard));
    // Every character but 0, which makes an empty text; a character the face
    // lacks (it has no U+25CF) is copied as its missing-glyph box.
    EXPECT_EQ(readHeader(standard).glyphs, 255 + 3);
}

TEST_F(FrameworkGuiUtilities, MissingFacesAndFilesAreRefused)
{
    EXPECT_FALSE(qz::renameTypefaceFile(file("missing.typeface"), 0, "x"));
    EXPECT_EQ(qz::loadTypefaceFile(file("missing.typeface")), nullptr);
    EXPECT_FALSE(qz::exportTypefaceStandard("Open Sans", "Regular", 0, juce::File("/proc/no/such/folder/x.typeface")));
}

TEST_F(FrameworkGuiUtilities, FittingToChildrenKeepsEqualMargins)
{
    juce::Component panel;
    juce::Component a, b, hidden, empty;
    panel.addAndMakeVisible(a);
    panel.addAndMakeVisible(b);
    panel.addChildComponent(hidden);
    panel.addAndMakeVisible(empty);
    a.setBounds(10, 20, 30, 40);     // right 40, bottom 60
    b.setBounds(50, 25, 20, 10);     // right 70
    hidden.setBounds(0, 0, 200, 5);
    empty.setBounds(300, 300, 0, 0);

    EXPECT_EQ(qz::getChildrenBounds(panel, false), juce::Rectangle<int>(10, 20, 60, 40));
    EXPECT_EQ(qz::getChildrenBounds(panel, true), juce::Rectangle<int>(0, 0, 200, 60));

    struct Case
    {
        bool right, bottom;
        int width, height;
    };
    for (const Case c : {Case{false, false, 70, 60}, Case{true, false, 80, 60}, Case{true, true, 80, 80}})
    {
        qz::fitToChildren(panel, false, c.right, c.bottom);
        EXPECT_EQ(panel.getWidth(), c.width);
        EXPECT_EQ(panel.getHeight(), c.height);
    }
    // With both margins the children sit as far from the far edges as from the near ones.
    EXPECT_EQ(panel.getWidth() - b.getRight(), a.getX());
    EXPECT_EQ(panel.getHeight() - a.getBottom(), a.getY());
}

} // namespace
