// The HSL tint record: its text forms as a table, the tint of a colour
// checked against Python's colorsys, and tinting colours and images.
#include "effects/runtime/GraphicsHelpers.h"
#include "effects/runtime/HslTint.h"

#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qz::HslTint;

struct ParseCase
{
    const char* text;
    bool set;
    float hue = 0.0f, saturation = 0.0f, lightness = 0.0f, alpha = 0.0f;
};

TEST(HslTint, TextFormsGiveTheirTintOrLeaveItUnset)
{
    const ParseCase cases[] = {
        {"210 50 -20", true, 210.0f / 360.0f, 0.5f, -0.2f, 1.0f},
        {"210  50 -20", true, 210.0f / 360.0f, 0.5f, -0.2f, 1.0f},   // a run of blanks is one break
        {"90 100 0 51", true, 0.25f, 1.0f, 0.0f, 0.2f},
        {"0.5 0.25 -0.75", true, 0.5f, 0.25f, -0.75f, 1.0f},
        {"0.5 0.25 0.1 0.5", true, 0.5f, 0.25f, 0.1f, 0.5f},
        {"0,5 0,25 0,1", true, 0.5f, 0.25f, 0.1f, 1.0f},             // decimal commas
        {"0.5 1 0", true, 0.5f, 1.0f, 0.0f, 1.0f},                   // one point makes all floats
        // 0x3366CC: colorsys.rgb_to_hls gives h 0.6111, l 0.5, s 0.6.
        {"FF3366CC", true, 0.611111f, 0.6f, 0.0f, 1.0f},
        {"803366cc", true, 0.611111f, 0.6f, 0.0f, 128.0f / 255.0f},
        // Six digits are a 32-bit value too: alpha 0.
        {"3366CC", true, 0.611111f, 0.6f, 0.0f, 0.0f},
        // 0x802020: h 0, l 0.31373, s 0.6.
        {"FF802020", true, 0.0f, 0.6f, 2.0f * 0.313725f - 1.0f, 1.0f},
        // White and black: lightness 1 and -1, saturation 0 (no division by 0).
        {"FFFFFFFF", true, 0.0f, 0.0f, 1.0f, 1.0f},
        {"FF000000", true, 0.0f, 0.0f, -1.0f, 1.0f},
        {"10 20", false},
        {"", false},
        {"1FF3366CC", false},   // nine digits would overflow the 32-bit value
        {"FFFFFFFFFF", false},
        {"red", false},
        {"a b c", false},
        {"1.5 x 2", false},
        {"#FF3366CC", false},
    };
    for (const auto& c : cases)
    {
        const HslTint tint{juce::String(c.text)};
        ASSERT_EQ(tint.isSet(), c.set) << c.text;
        if (!c.set)
        {
            EXPECT_EQ(tint.hue, -1.0f);
            EXPECT_EQ(tint.alpha, -1.0f);
            continue;
        }
        EXPECT_NEAR(tint.hue, c.hue, 1e-4f) << c.text;
        EXPECT_NEAR(tint.saturation, c.saturation, 1e-4f) << c.text;
        EXPECT_NEAR(tint.lightness, c.lightness, 1e-4f) << c.text;
        EXPECT_NEAR(tint.alpha, c.alpha, 1e-4f) << c.text;
    }
}

TEST(HslTint, TextsThatAreNoTintAreLoggedAndKeepTheTint)
{
    HslTint tint("210 50 -20");
    clearErrorLog();
    tint.parse("1FF3366CC");
    tint.parse("10 20");
    tint.parse("red");
    EXPECT_FLOAT_EQ(tint.hue, 210.0f / 360.0f);
    EXPECT_FLOAT_EQ(tint.lightness, -0.2f);
    const auto log = errorLogText();
    EXPECT_NE(log.find("more than 8 hexadecimal digits"), std::string::npos) << log;
    EXPECT_NE(log.find("fewer than three numbers"), std::string::npos) << log;
    EXPECT_NE(log.find("\"red\""), std::string::npos) << log;
}

juce::Image greyRamp()
{
    // Black, mid grey, white and a half-transparent grey; the last pixel stays
    // fully transparent.
    juce::Image image(juce::Image::ARGB, 5, 1, true);
    image.setPixelAt(0, 0, juce::Colours::black);
    image.setPixelAt(1, 0, juce::Colour(0xff808080));
    image.setPixelAt(2, 0, juce::Colours::white);
    image.setPixelAt(3, 0, juce::Colour(0xc8808080));
    return image;
}

TEST(HslTint, ImagesTakeTheTintsHueAroundTheirBrightness)
{
    HslTint red;
    red.set(0.0f, 1.0f, 0.0f, 1.0f);
    auto image = red.tintedCopy(greyRamp());
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(2, 0), juce::Colours::white);
    const auto mid = image.getPixelAt(1, 0);
    EXPECT_EQ(mid.getRed(), 255);
    EXPECT_LE(mid.getGreen(), 2);
    EXPECT_EQ(image.getPixelAt(3, 0).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(4, 0).getARGB(), 0u);
    // The original is untouched.
    EXPECT_EQ(greyRamp().getPixelAt(1, 0), juce::Colour(0xff808080));

    // The tint of a colour recolours an image as tinting with that colour does.
    for (const juce::uint32 argb : {0xff3366ccu, 0xff802020u, 0xffffffffu, 0xff000000u, 0xff20e0a0u})
    {
        auto byTint = greyRamp();
        HslTint(juce::String::toHexString(static_cast<juce::int64>(argb))).applyToImage(byTint);
        auto byColour = greyRamp();
        HslTint::tintImageWithColour(byColour, argb);
        for (int x = 0; x < 5; ++x)
        {
            const auto a = byTint.getPixelAt(x, 0), b = byColour.getPixelAt(x, 0);
            EXPECT_NEAR(a.getRed(), b.getRed(), 1) << std::hex << argb << " " << x;
            EXPECT_NEAR(a.getGreen(), b.getGreen(), 1) << std::hex << argb << " " << x;
            EXPECT_NEAR(a.getBlue(), b.getBlue(), 1) << std::hex << argb << " " << x;
            EXPECT_EQ(a.getAlpha(), b.getAlpha());
        }
    }

    // Lightness 1 and -1 turn every visible pixel white and black.
    HslTint white("FFFFFFFF"), black("FF000000");
    EXPECT_EQ(white.tintedCopy(greyRamp()).getPixelAt(0, 0), juce::Colours::white);
    EXPECT_EQ(black.tintedCopy(greyRamp()).getPixelAt(2, 0), juce::Colours::black);
}

TEST(HslTint, TheTintsAlphaScalesPixelsInFixedPointAndZeroClears)
{
    HslTint half("0.5 0.5 0 0.5");
    auto image = half.tintedCopy(greyRamp());
    EXPECT_EQ(image.getPixelAt(1, 0).getAlpha(), (255 * 512) >> 10);
    EXPECT_EQ(image.getPixelAt(3, 0).getAlpha(), (200 * 512) >> 10);
    EXPECT_EQ(image.getPixelAt(4, 0).getAlpha(), 0);

    image = HslTint("3366CC").tintedCopy(greyRamp());   // alpha 0
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(image.getPixelAt(x, 0).getARGB(), 0u) << x;

    // An unset tint and a null image are left alone.
    image = HslTint().tintedCopy(greyRamp());
    EXPECT_EQ(image.getPixelAt(1, 0), juce::Colour(0xff808080));
    juce::Image none;
    half.applyToImage(none);
    EXPECT_FALSE(none.isValid());

    // Colours: the tint's alpha multiplies theirs.
    const auto colour = half.applyToColour(juce::Colour(0xff808080));
    EXPECT_NEAR(colour.getFloatAlpha(), 0.5f, 0.01f);
    EXPECT_EQ(HslTint().applyToColour(juce::Colour(0xff123456)), juce::Colour(0xff123456));

    // A scaled image keeps its scale.
    auto scaled = qz::ScaledImage::createBlank(3, 2, 2);
    scaled.clearRegion(scaled.getBounds(), juce::Colours::white);
    const auto tinted = HslTint("FF3366CC").tintedCopy(scaled);
    EXPECT_EQ(tinted.getScale(), 2);
    EXPECT_EQ(tinted.getLogicalWidth(), 3);
    EXPECT_EQ(tinted.getPixelAt(1, 1), juce::Colours::white);
    EXPECT_EQ(scaled.getImage().getPixelAt(0, 0), juce::Colours::white);
}

}  // namespace
