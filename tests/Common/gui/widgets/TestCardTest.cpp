// The test card: rectangles, dashes, both fonts, a nine-part bar and frames of
// the generated skin, an alpha copy and a fitted string on one picture,
// written as a PNG, read back through libpng and probed at known coordinates.
// Expected colours come from the drawing's own numbers and the skin
// generator's colour rule, never from an image drawn by this code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/widgets/SkinDrawing.h"
#include "tests/support/TestSupport.h"

using namespace VSTGUI;

namespace {

constexpr CColor kCardPaper = {230, 230, 230, 255};
constexpr CColor kCardWhite = {255, 255, 255, 255};
constexpr CColor kCardBlack = {0, 0, 0, 255};
constexpr CColor kCardRed = {200, 30, 30, 255};
constexpr CColor kCardBlue = {30, 60, 200, 255};
constexpr CColor kYellow = {240, 220, 40, 255};

constexpr CRect kArialRect(150, 8, 350, 28);
constexpr CRect kTahomaRect(150, 32, 350, 50);
constexpr CRect kFittedRect(10, 130, 50, 150);
const char* const kArialText = "Arial 12: Kit Mixer";
const char* const kTahomaText = "Tahoma 11: Grooves 120 BPM";
const char* const kLongName = "Vintage Brushes Room Ambience";

void drawTestCard(COffscreenContext& card, BitmapCache& skin)
{
    // Rectangles: a fill, and a 2 px frame around a fill.
    card.setFillColor(kCardRed);
    card.fillRect(CRect(10, 10, 70, 50));
    card.setFrameColor(kCardBlue);
    card.setFillColor(kYellow);
    card.setLineWidth(2);
    card.drawRect(CRect(80, 10, 140, 50), kDrawFilledAndStroked);

    // Dashes: 1 on 1 off, and 3 on 2 off.
    card.setLineWidth(1);
    card.setFrameColor(kCardBlack);
    card.setLineStyle(kLineOnOffDash);
    card.drawLine(CPoint(10, 60), CPoint(69, 60));
    card.setLineStyle(CLineStyle {CLineStyle::kOnOffDash, 3, 2});
    card.drawLine(CPoint(10, 64), CPoint(69, 64));
    card.setLineStyle(kLineSolid);

    // Both fonts.
    card.setFontColor(kCardBlack);
    card.setFont(getNamedFont("Arial", 12));
    card.drawString(kArialText, kArialRect, kLeftText);
    card.setFont(getNamedFont("Tahoma", 11));
    card.drawString(kTahomaText, kTahomaRect, kLeftText);

    // A nine-part bar of generated images, wide and squeezed.
    CBitmap* frame = skin.get("kit_test_ninepart.png");
    drawBitmapNinePart(frame, &card, CRect(10, 80, 210, 110), {10, 8, 10, 8});
    drawBitmapNinePart(frame, &card, CRect(220, 80, 235, 110), {10, 8, 10, 8});

    // A red offscreen copied with alpha 190 over white.
    card.setFillColor(kCardWhite);
    card.fillRect(CRect(245, 75, 290, 110));
    COffscreenContext ghost(30, 20, CColor {255, 0, 0, 255});
    ghost.copyFrom(&card, CRect(250, 80, 280, 100), CPoint(), 190 / 255.f);

    // A fitted string on white.
    card.fillRect(CRect(5, 125, 60, 155));
    drawStringFitted(&card, kLongName, kFittedRect, kLeftText, getNamedFont("Arial", 12), getNamedFont("Arial", 9),
                     kCardBlack);

    // Frame 2 of a stacked image, frame 0 of an alpha shape, tiles, frame 1 of a bar.
    skin.get("kit_test_frames.png")->draw(&card, CRect(70, 130, 90, 150), CPoint(0, 40));
    skin.get("kit_test_alpha.png")->draw(&card, CRect(110, 120, 150, 160), CPoint(0, 0));
    drawBitmapTiled(skin.get("kit_test_tile.png"), &card, CRect(160, 120, 185, 135));
    skin.get("kit_test_bar.png")->draw(&card, CRect(200, 130, 230, 138), CPoint(0, 8));
}

TEST(TestCard, RenderedPngShowsEveryPieceWhereItWasDrawn)
{
    ensureFonts();
    BitmapCache skin;
    COffscreenContext card(360, 180, kCardPaper);
    drawTestCard(card, skin);

    // Through the PNG file and back, decoded by libpng.
    testsupport::TempDir dir;
    ASSERT_TRUE(card.getBitmap()->writePNG(dir.file("testcard.png")));
    const CBitmap png(CResourceDescription("testcard.png"), dir.path().c_str());
    ASSERT_EQ(png.getWidth(), 360);
    ASSERT_EQ(png.getHeight(), 180);

    auto nine = [](int part) { return skinColour("kit_test_ninepart.png", part); };
    std::vector<probe::Expect> probes = {
        {10, 10, kCardRed, 0, "fill top-left"},
        {69, 49, kCardRed, 0, "fill bottom-right"},
        {40, 30, kCardRed, 0, "fill centre"},
        {70, 30, kCardPaper, 0, "right of the fill"},
        {40, 50, kCardPaper, 0, "below the fill"},
        {80, 30, kCardBlue, 0, "frame outer column"},
        {81, 30, kCardBlue, 0, "frame second column"},
        {82, 30, kYellow, 0, "fill inside the frame"},
        {139, 30, kCardBlue, 0, "frame right column"},
        {140, 30, kCardPaper, 0, "right of the frame"},
        {110, 10, kCardBlue, 0, "frame top row"},
        {110, 49, kCardBlue, 0, "frame bottom row"},
        // The squeezed bar: 15 px wide, so margins 8 and 7.
        {220, 80, nine(0), 0, "squeezed top-left"},
        {227, 95, nine(3), 0, "squeezed left part's last column"},
        {228, 95, nine(5), 0, "squeezed right part's first column"},
        {234, 109, nine(8), 0, "squeezed bottom-right"},
        {235, 95, kCardPaper, 0, "right of the squeezed bar"},
        // The wide bar: corners, edges and the repeated centre.
        {10, 80, nine(0), 0, "bar top-left"},
        {19, 87, nine(0), 0, "bar top-left's inner pixel"},
        {20, 80, nine(1), 0, "bar top edge"},
        {200, 80, nine(2), 0, "bar top-right"},
        {10, 95, nine(3), 0, "bar left edge"},
        {110, 95, nine(4), 0, "bar middle"},
        {209, 95, nine(5), 0, "bar right edge"},
        {10, 109, nine(6), 0, "bar bottom-left"},
        {110, 109, nine(7), 0, "bar bottom edge"},
        {209, 109, nine(8), 0, "bar bottom-right"},
        // The alpha copy: 255 x (1 - 190 / 255) = 65.
        {265, 90, CColor {255, 65, 65, 255}, 1, "ghost at alpha 190"},
        {247, 90, kCardWhite, 0, "white beside the ghost"},
        // Generated frames.
        {80, 140, skinColour("kit_test_frames.png", 2), 0, "stacked frame 2 centre"},
        {130, 140, skinColour("kit_test_alpha.png", 0), 0, "alpha shape centre"},
        {110, 120, kCardPaper, 0, "alpha shape's transparent corner"},
        {184, 134, skinColour("kit_test_tile.png", 0), 0, "last tile, cut"},
        {185, 134, kCardPaper, 0, "right of the tiles"},
        {202, 134, skinColour("kit_test_bar.png", 3), 0, "bar frame 1 left piece"},
        {215, 134, skinColour("kit_test_bar.png", 4), 0, "bar frame 1 middle"},
        {225, 134, skinColour("kit_test_bar.png", 5), 0, "bar frame 1 right piece"},
    };
    for (int x = 10; x < 20; ++x)
        probes.push_back({x, 60, x % 2 ? kCardPaper : kCardBlack, 0, "1/1 dash cell " + std::to_string(x)});
    for (int x = 10; x < 20; ++x)
        probes.push_back({x, 64, (x - 10) % 5 < 3 ? kCardBlack : kCardPaper, 0, "3/2 dash cell " + std::to_string(x)});
    EXPECT_TRUE(probe::probePixels(png, probes, "testcard"));

    // Text: ink only inside its rectangle, as wide as its measured width.
    struct Text
    {
        const char* text;
        CRect rect;
        CFontRef font;
    };
    const Text texts[] = {
        {kArialText, kArialRect, getNamedFont("Arial", 12)},
        {kTahomaText, kTahomaRect, getNamedFont("Tahoma", 11)},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        CRect around = t.rect;
        around.extend(4, 3);
        const CRect ink = probe::inkBounds(png, around, kCardPaper);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left, t.rect.left);
        EXPECT_GE(ink.top, t.rect.top);
        EXPECT_LE(ink.bottom, t.rect.bottom);
        EXPECT_NEAR(ink.width(), measureStringWidth(*t.font, t.text), 1);
    }

    // The fitted string ends in the ellipsis within its 40 px.
    COffscreenContext measure(1, 1);
    measure.setFont(getNamedFont("Arial", 9));
    const std::string shown = measure.fitString(kLongName, kFittedRect.width() - 1);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const CRect fittedInk = probe::inkBounds(png, CRect(5, 125, 60, 155), kCardWhite);
    EXPECT_GE(fittedInk.left, kFittedRect.left + 1);
    EXPECT_LE(fittedInk.right, kFittedRect.right);
    EXPECT_NEAR(fittedInk.width(), measure.getStringWidth(shown), 2);
}

TEST(TestCard, DrawsTheSamePixelsEveryTime)
{
    ensureFonts();
    BitmapCache skin;
    COffscreenContext first(360, 180, kCardPaper);
    COffscreenContext second(360, 180, kCardPaper);
    drawTestCard(first, skin);
    resetInstalledFontsForTesting();
    BitmapCache otherSkin;
    drawTestCard(second, otherSkin);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            ASSERT_EQ(first.getBitmap()->getPixel(x, y), second.getBitmap()->getPixel(x, y)) << x << "," << y;
}

}  // namespace
