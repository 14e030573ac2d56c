// The groove preview's settings: the description of what differs from the
// default, the tempo pictures, the list's top under the information strip.
#include <gtest/gtest.h>

#include "gui/browser/PreviewSettings.h"

namespace {

TEST(PreviewSettings, TheTextNamesWhatDiffersFromTheDefault)
{
    struct Case
    {
        int original;
        // The factor stretches time, so it is the inverse of the speed in the text: 2.0 reads as
        // 1/2x and 0.5 as 2x.
        double factor;
        int offset;
        const char* text;
    };
    // Two parts are joined by "and"; with three, a comma separates the first two.
    const Case cases[] = {
        {0, 1.0, 0, "Play default"},
        {1, 2.0, 10, "* Play at original tempo, 1/2x and +10 velocity"},
        {0, 1.5, 0, "* Play at 2/3x"},
        {0, 1.0, -5, "* Play at -5 velocity"},
        {1, 0.5, 0, "* Play at original tempo and 2x"},
        {0, 1.0, 1, "* Play at +1 velocity"},
        {1, 1.0, 3, "* Play at original tempo and +3 velocity"},
        {0, 2.0 / 3.0, 0, "* Play at 3/2x"},
        {0, 1.25, 0, "* Play at "},   // a stored factor outside the five: no factor text
    };
    for (const Case& c : cases) {
        PreviewSettings s;
        s.originalTempo = c.original;
        s.stretch = c.factor;
        s.velocityOffset = c.offset;
        EXPECT_EQ(s.text(), c.text) << c.factor << " " << c.offset;
        // The factor 1.25 has no text of its own but still counts as modified.
        EXPECT_EQ(s.isModified(), std::string(c.text) != "Play default");
        // The strip takes 25 pixels, moving the list's top from 29 to 54.
        EXPECT_EQ(s.listTop(), s.isModified() ? 54 : 29);
    }
}

TEST(PreviewSettings, TempoPicturesAndTheStretchReset)
{
    EXPECT_STREQ(PreviewSettings::tempoPictureOf(2.0), "tempo_1-2x.png");
    EXPECT_STREQ(PreviewSettings::tempoPictureOf(1.5), "tempo_2-3x.png");
    EXPECT_STREQ(PreviewSettings::tempoPictureOf(1.0), "tempo_1x.png");
    EXPECT_STREQ(PreviewSettings::tempoPictureOf(2.0 / 3.0), "tempo_3-2x.png");
    EXPECT_STREQ(PreviewSettings::tempoPictureOf(0.5), "tempo_2x.png");
    // Rounded to six digits, the factor no longer equals 2.0 / 3.0 and gets the same picture as
    // 0.5.
    EXPECT_STREQ(PreviewSettings::tempoPictureOf(0.666667), "tempo_2x.png");
    PreviewSettings s;
    // The result tells whether the factor changed, so a second reset in a row would return false.
    EXPECT_FALSE(s.resetStretch()) << "factor 1: nothing to restart";
    s.stretch = 0.5;
    EXPECT_TRUE(s.resetStretch());
    EXPECT_EQ(s.stretch, 1.0);
}

}  // namespace
