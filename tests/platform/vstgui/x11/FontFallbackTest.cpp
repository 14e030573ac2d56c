// Groove and preset names in scripts the kit's own fonts lack (Chinese,
// Japanese), drawn in a window under Xvfb and read back by a second client:
// the characters come from the system face fontconfig names for them
// (fc-match), with that face's advances (read from its file by
// fontwidths.py), and their ink is not the missing-glyph box's.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/support/PythonReference.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

const std::string kFontWidths = MAROVIA_SOURCE_DIR "/tests/platform/vstgui/draw/data/fontwidths.py";
const char* const kName = "\xE5\xA4\xAA\xE9\xBC\x93\xE3\x81\xAE\xE3\x82\xB0\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\xB4";   // "太鼓のグルーヴ"
// Seven characters no face has (U+10FFFD): seven missing-glyph boxes, as the name would draw without fallback.
const char* const kBoxes = "\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD"
                           "\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD";
constexpr int kSize = 14;                                                            // pixels
constexpr CRect kNameRect {10, 10, 390, 40};
constexpr CRect kBoxRect {10, 50, 390, 80};
constexpr CRect kMixedRect {10, 90, 390, 120};

std::string hexOf(std::string_view text)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST_F(X11Test, NamesInScriptsTheKitsFontsLackDrawInTheSystemsFaceForThemNotAsBoxes)
{
    // The face fontconfig itself names for the first character, and its file.
    std::string family, file;
    ASSERT_EQ(xtest::run({"fc-match", "-f", "%{family[0]}", ":charset=592a"}, &family), 0);
    ASSERT_EQ(xtest::run({"fc-match", "-f", "%{file}", ":charset=592a"}, &file), 0);
    ASSERT_FALSE(family.empty()) << "no face of the system has U+592A: install fonts-droid-fallback (./dev setup)";

    const CFontDesc font("Arial", kSize);
    const TextRuns runs(font, std::string("Kick ") + kName);
    ASSERT_EQ(runs.runs().size(), 2u);
    EXPECT_EQ(runs.runs()[0].utf8, "Kick ");
    EXPECT_EQ(runs.runs()[0].family, "Liberation Sans");
    EXPECT_EQ(runs.runs()[1].utf8, kName);
    EXPECT_EQ(runs.runs()[1].family, family);

    // The name's width is that face's advances at the size.
    const testsupport::ReferenceAnswers reference = testsupport::runPythonReference(
        kFontWidths, "name " + file + " " + std::to_string(kSize) + " " + hexOf(kName) + "\n");
    ASSERT_TRUE(reference.ok()) << reference.error;
    ASSERT_EQ(reference.at("name").size(), 1u);
    EXPECT_EQ(measureStringWidth(font, kName), reference.at("name")[0]);

    // In a window: the name's ink is unlike the boxes' of characters no face has.
    openFrame(CRect(0, 0, 400, 130));
    frame->setBackgroundColor(kWhiteCColor);
    for (const auto& [rect, text] : {std::pair {kNameRect, kName}, std::pair {kBoxRect, kBoxes},
                                     std::pair {kMixedRect, "Groove \xE5\xA4\xAA\xE9\xBC\x93 \xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1"}}) {
        auto* label = new CTextLabel(rect, text);
        label->setFont(getNamedFont("Arial", kSize));
        label->setFontColor(kBlackCColor);
        label->setBackColor(kWhiteCColor);
        label->setHoriAlign(kLeftText);
        frame->addView(label);
    }
    settle();
    xtest::Client client;
    const auto seen = client.capture(window->window(), CRect(0, 0, 400, 130));
    client.keepIfAsked(window->window(), CRect(0, 0, 400, 130), "x11-font-fallback");
    // Pixel by pixel, the name against the boxes: where either has ink, most differ.
    int inked = 0, different = 0;
    for (int y = 0; y < kNameRect.height(); ++y) {
        for (int x = 0; x < kNameRect.width(); ++x) {
            const CColor a = seen->getPixel(kNameRect.left + x, kNameRect.top + y);
            const CColor b = seen->getPixel(kBoxRect.left + x, kBoxRect.top + y);
            if (a.red > 200 && b.red > 200)
                continue;
            ++inked;
            different += std::abs(a.red - b.red) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 0);
    // Drawn as boxes, the two would be the same pixels.
    EXPECT_GT(different * 4, inked) << different << " of " << inked << " inked pixels differ from the boxes";
}

}  // namespace
}  // namespace x11test
