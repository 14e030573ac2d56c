// The shared drawing functions: tiles, nine-part frames, fitted strings, the
// multi-frame nine-part picture, and the distance helpers.
#include "gui/widgets/SkinDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CNinePartTiledBitmapV2.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/widgets/PointDistance.h"
#include "tests/Common/gui/widgets/SkinColours.h"

using namespace VSTGUI;

namespace {

constexpr CColor kWhite = {255, 255, 255, 255};
constexpr CColor kBlack = {0, 0, 0, 255};
constexpr CColor kRed = {255, 0, 0, 255};
constexpr CColor kBlue = {0, 0, 255, 255};

// Colour of part p (top-left 0 ... bottom-right 8) of the built-in nine-part test image.
CColor ninePart(int part, int frame = 0, const char* name = "kit_test_ninepart.png")
{
    // Each frame owns nine consecutive colour indices, so part 4 of frame 1 is colour 9 * 1 + 4 =
    // 13. With the default frame 0 the index is simply the part number.
    return skinColour(name, 9 * frame + part);
}

// Compares for equality without a tolerance, so a blended pixel does not count. The tests that use
// it draw opaque, unscaled tiles for that reason.
int countPixels(const CBitmap& picture, const CColor& colour)
{
    int n = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            n += picture.getPixel(x, y) == colour;
    return n;
}

TEST(DrawBitmapTiled, TenByTenOverTwentyFiveByFifteenDrawsSixTiles)
{
    // A white tile with a red first and a blue last pixel: each whole or cut
    // copy shows its red pixel, only whole copies their blue one.
    COffscreenContext tile(10, 10, kWhite);
    // Rectangles exclude their right and bottom edges, so each of these two fills colours exactly
    // one pixel: (0, 0) in red and (9, 9) in blue.
    tile.setFillColor(kRed);
    tile.fillRect(CRect(0, 0, 1, 1));
    tile.setFillColor(kBlue);
    tile.fillRect(CRect(9, 9, 10, 10));
    COffscreenContext canvas(30, 20, kBlack);
    drawBitmapTiled(tile.getBitmap(), &canvas, CRect(0, 0, 25, 15));
    const CBitmap& picture = *canvas.getBitmap();
    // Copies start at x 0, 10 and 20 and at y 0 and 10, which makes 3 x 2 red pixels. A blue pixel
    // sits nine further on in both directions, so only (9, 9) and (19, 9) fall inside 25 x 15; the
    // others would need x 29 or y 19.
    EXPECT_EQ(countPixels(picture, kRed), 6);
    EXPECT_EQ(countPixels(picture, kBlue), 2) << "the last column and row are cut";
    EXPECT_TRUE(probe::probePixels(picture,
                                   {{20, 10, kRed, 0, "last tile's first pixel"},
                                    {24, 14, kWhite, 0, "last tile cut at 5 x 5"},
                                    {25, 14, kBlack, 0, "right of the rectangle"},
                                    {24, 15, kBlack, 0, "below the rectangle"}},
                                   "tiled"));
}

TEST(DrawBitmapTiled, AlphaBlendsEachTile)
{
    COffscreenContext tile(4, 4, kRed);
    COffscreenContext canvas(10, 10, kWhite);
    drawBitmapTiled(tile.getBitmap(), &canvas, CRect(0, 0, 10, 10), 190);
    // Red over white at alpha 190 keeps 255 - 190 = 65 of the white in green and blue. Pixel (9,
    // 9) belongs to the copy that starts at (8, 8) and is cut to 2 x 2, so the alpha is shown to
    // reach cut tiles too. The tolerance of 1 leaves room for rounding.
    EXPECT_TRUE(probe::near(canvas.getBitmap()->getPixel(9, 9), CColor {255, 65, 65, 255}, 1));
}

TEST(FitNinePartMargins, MarginsShareANarrowRectangle)
{
    struct Case
    {
        NinePartMargins margins;
        int width;
        int height;
        NinePartMargins expected;
    };
    // Width and height are fitted independently: the first case shrinks left and right but keeps 8
    // and 8, because 30 is more than their sum. When a pair is too wide, the first margin gets its
    // rounded share and the second gets the rest, so the two add up exactly to the size: 8 + 7 =
    // 15, and 5 + 3 = 8 in the third case. A size of zero leaves zero margins.
    const Case cases[] = {
        {{10, 8, 10, 8}, 15, 30, {8, 8, 7, 8}},     // 7.5 + 0.5 truncated
        {{10, 8, 10, 8}, 40, 30, {10, 8, 10, 8}},   // wide enough: unchanged
        {{3, 10, 5, 6}, 4, 8, {2, 5, 2, 3}},        // 4 x 3 / 8 + 0.5 = 2; 8 x 10 / 16 + 0.5 = 5.5
        {{10, 8, 10, 8}, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const NinePartMargins fitted = fitNinePartMargins(c.margins, c.width, c.height);
        EXPECT_EQ(fitted, c.expected) << c.width << " x " << c.height << ": " << fitted.left << " " << fitted.top
                                      << " " << fitted.right << " " << fitted.bottom;
    }
}

TEST(DrawBitmapNinePart, SqueezedMarginsBecomeEightAndSeven)
{
    BitmapCache cache;
    CBitmap* frame = cache.get("kit_test_ninepart.png");   // 40 x 30, margins 10, 8, 10, 8
    ASSERT_EQ(frame->getWidth(), 40);
    COffscreenContext canvas(40, 50, kWhite);
    // The rectangle is 15 px wide, less than the 20 px of both side margins. The left part takes
    // columns 5 to 12 and the right part 13 to 19, so no column remains for the centre. The height
    // of 30 holds both 8 px margins, which leaves rows 13 to 26 for the left and right edges
    // probed at y 20.
    drawBitmapNinePart(frame, &canvas, CRect(5, 5, 20, 35), {10, 8, 10, 8});
    EXPECT_TRUE(probe::probePixels(*canvas.getBitmap(),
                                   {{5, 5, ninePart(0), 0, "top-left corner"},
                                    {12, 5, ninePart(0), 0, "last column of the 8 px left part"},
                                    {13, 5, ninePart(2), 0, "first column of the 7 px right part"},
                                    {19, 34, ninePart(8), 0, "bottom-right corner"},
                                    {12, 20, ninePart(3), 0, "left edge"},
                                    {13, 20, ninePart(5), 0, "right edge: no centre between"},
                                    {20, 20, kWhite, 0, "right of the rectangle"}},
                                   "ninepart-squeezed"));
}

TEST(DrawBitmapNinePart, WideRectangleRepeatsEdgesAndCentre)
{
    BitmapCache cache;
    CBitmap* frame = cache.get("kit_test_ninepart.png");
    COffscreenContext canvas(120, 60, kWhite);
    // The target is 100 x 50. The corners keep their size, so the middle spans columns 20 to 99
    // and rows 13 to 46. The image's own middle is 20 x 14, so it has to repeat four times across,
    // and its last row of copies is cut. The probes sit on both sides of these borders, such as x
    // 99 and 100.
    drawBitmapNinePart(frame, &canvas, CRect(10, 5, 110, 55), {10, 8, 10, 8});
    EXPECT_TRUE(probe::probePixels(*canvas.getBitmap(),
                                   {{10, 5, ninePart(0), 0, "top-left"},
                                    {19, 12, ninePart(0), 0, "top-left's last pixel"},
                                    {20, 5, ninePart(1), 0, "top edge starts"},
                                    {99, 5, ninePart(1), 0, "top edge ends"},
                                    {100, 5, ninePart(2), 0, "top-right"},
                                    {60, 30, ninePart(4), 0, "centre"},
                                    {10, 47, ninePart(6), 0, "bottom-left"},
                                    {60, 54, ninePart(7), 0, "bottom edge"},
                                    {109, 54, ninePart(8), 0, "bottom-right"},
                                    {109, 30, ninePart(5), 0, "right edge"},
                                    {110, 30, kWhite, 0, "outside"}},
                                   "ninepart-wide"));
}

TEST(DrawBitmapNinePart, PartsOutsideTheClipAreLeftAloneAndExactSizeDrawsOnce)
{
    BitmapCache cache;
    CBitmap* frame = cache.get("kit_test_ninepart.png");
    COffscreenContext canvas(100, 40, kWhite);
    // The clip ends at x 50, while the top-right part would start at x 90. Pixel (95, 2) must
    // therefore stay white although it lies inside the target rectangle, and (5, 2) shows that
    // drawing within the clip still happens.
    canvas.setClipRect(CRect(0, 0, 50, 40));
    drawBitmapNinePart(frame, &canvas, CRect(0, 0, 100, 40), {10, 8, 10, 8}, 255);
    EXPECT_EQ(canvas.getBitmap()->getPixel(95, 2), kWhite);
    EXPECT_EQ(canvas.getBitmap()->getPixel(5, 2), ninePart(0));

    COffscreenContext exact(40, 30, kWhite);
    // The target has the image's own size, so the result must equal the source wherever the
    // margins fall. These margins of 12 deliberately do not match the image's 10 and 8. Every
    // third pixel in each direction is compared, and the first mismatch ends the test.
    drawBitmapNinePart(frame, &exact, CRect(0, 0, 40, 30), {12, 12, 12, 12});
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(exact.getBitmap()->getPixel(x, y), frame->getPixel(x, y)) << x << "," << y;
}

TEST(NinePartTiledBitmapV2, DrawsTheFrameTheOffsetSelects)
{
    CNinePartTiledBitmapV2 frames(CResourceDescription("kit_test_ninepart_frames.png"), {10, 8, 10, 8}, 2);
    EXPECT_EQ(frames.getFrameHeight(), 30);
    COffscreenContext canvas(80, 50, kWhite);
    // The offset's y counts in pixels of the stacked picture: one frame height, 30, selects frame
    // 1, and 0 selects frame 0 in the faded drawing below.
    frames.draw(&canvas, CRect(0, 0, 80, 50), CPoint(0, frames.getFrameHeight()), 1.f);
    const char* name = "kit_test_ninepart_frames.png";
    EXPECT_TRUE(probe::probePixels(*canvas.getBitmap(),
                                   {{0, 0, ninePart(0, 1, name), 0, "frame 1 top-left"},
                                    {40, 25, ninePart(4, 1, name), 0, "frame 1 centre"},
                                    {79, 49, ninePart(8, 1, name), 0, "frame 1 bottom-right"}},
                                   "ninepart-v2"));

    // Alpha 0.5 is drawn as byte 128 (0.5 x 255 + 0.5).
    COffscreenContext faded(80, 50, kWhite);
    frames.draw(&faded, CRect(0, 0, 80, 50), CPoint(0, 0), 0.5f);
    const CColor centre = ninePart(4, 0, name);
    // Computes the expected mix over white in integers: 128 parts of the colour, 127 parts of
    // white, and 127 added so that the division rounds to nearest. A channel of 0 gives (0 + 32385
    // + 127) / 255 = 127.
    auto blend = [](int c) { return uint8_t((c * 128 + 255 * 127 + 127) / 255); };
    EXPECT_TRUE(probe::near(faded.getBitmap()->getPixel(40, 25),
                            CColor {blend(centre.red), blend(centre.green), blend(centre.blue), 255}, 1));
}

TEST(NinePartTiledBitmapV2, OverlappingOffsetsNeverInvertAPart)
{
    // Offsets wider than the destination: parts are ordered, none is drawn inside out.
    CNinePartTiledBitmapV2 frames(CResourceDescription("kit_test_ninepart_frames.png"), {10, 8, 10, 8}, 2);
    COffscreenContext canvas(20, 20, kWhite);
    // The 12 x 12 target is smaller than both margin sums, 20 across and 16 down. The top-left
    // corner must still show its own part, and (12, 12), the first pixel past the target, must
    // stay white.
    frames.draw(&canvas, CRect(0, 0, 12, 12), CPoint(), 1.f);
    EXPECT_EQ(canvas.getBitmap()->getPixel(0, 0), ninePart(0, 0, "kit_test_ninepart_frames.png"));
    EXPECT_EQ(canvas.getBitmap()->getPixel(12, 12), kWhite);
}

// drawStringFitted: the font when the text fits, else the small font, and
// the ellipsis when even that is too wide; never past the rectangle.
TEST(DrawStringFitted, TakesTheSmallFontThenTheEllipsis)
{
    ensureFonts();
    const CFontDesc font("Arial", 12);
    const CFontDesc small("Arial", 9);
    struct Case
    {
        const char* text;
        bool smallFont;     // drawn in the small font
        bool ellipsis;
    };
    // One case for each outcome in the 40 px rectangle: it fits at size 12, it fits only at size
    // 9, or it is too wide even at size 9. The loop measures each text again, so a change in font
    // metrics that moves a case into another outcome fails here instead of weakening the test
    // unnoticed.
    const Case cases[] = {
        {"Kick", false, false},
        {"Ride Bell", true, false},
        {"Vintage Brushes Room Ambience", true, true},
    };
    const CRect rect(10, 10, 50, 30);   // 40 px
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        COffscreenContext canvas(80, 40, kWhite);
        drawStringFitted(&canvas, c.text, rect, kLeftText, &font, &small, kBlack);
        // The ellipsis mode must be off on the context after the call, or later strings drawn on
        // it could be shortened too.
        EXPECT_FALSE(canvas.getEllipsisMode());
        probe::keepIfAsked(*canvas.getBitmap(), std::string("fitted-") + c.text);

        const CFontDesc& used = c.smallFont ? small : font;
        EXPECT_EQ(measureStringWidth(font, c.text) > rect.width(), c.smallFont);
        // This one-pixel context is used only for measuring and nothing is drawn on it. It fits
        // the text into 39 px, one less than the rectangle, because the drawn text starts one
        // pixel in.
        COffscreenContext measure(1, 1);
        measure.setFont(&used);
        const std::string shown = measure.fitString(c.text, rect.width() - 1);
        EXPECT_EQ(shown != c.text, c.ellipsis) << shown;

        // Searches the whole canvas, not just the rectangle, so ink that spills over an edge is
        // found.
        const CRect ink = probe::inkBounds(*canvas.getBitmap(), CRect(0, 0, 80, 40), kWhite);
        EXPECT_GE(ink.left, rect.left + 1) << "left-aligned text starts one pixel in";
        EXPECT_LE(ink.right, rect.right);
        EXPECT_NEAR(ink.width(), measure.getStringWidth(shown), 2);
        // The small font's capitals are lower.
        EXPECT_LE(ink.height(), used.getSize());
    }
}

TEST(DrawStringFitted, WithoutASmallFontTheEllipsisComesAtOnce)
{
    ensureFonts();
    COffscreenContext canvas(80, 40, kWhite);
    const CFontDesc font("Tahoma", 11);
    // With no small font to fall back on, the text has to be shortened in the font given. The
    // lower bound of 20 px below makes sure that a readable part remains, since an almost empty
    // result would also stay within the rectangle.
    drawStringFitted(&canvas, "Overheads Left Right", CRect(0, 0, 40, 20), kRightText, &font, nullptr, kBlack);
    const CRect ink = probe::inkBounds(*canvas.getBitmap(), CRect(0, 0, 80, 40), kWhite);
    EXPECT_LE(ink.right, 40);
    EXPECT_GE(ink.left, 0);
    EXPECT_GT(ink.width(), 20);
}

TEST(Distances, PointsAndRectangles)
{
    // The sides are 21 long, so the exact centre would be (20.5, 30.5); the half is dropped. From
    // (20, 30) to (23, 34) is 3 across and 4 down, hence 5.
    const CRect rect(10, 20, 31, 41);   // centre (20, 30)
    EXPECT_FLOAT_EQ(distanceToRectCentre(rect, CPoint(23, 34)), 5.f);
    EXPECT_FLOAT_EQ(distanceToRect(rect, CPoint(15, 25)), 0.f);
    EXPECT_FLOAT_EQ(distanceToRect(rect, CPoint(10, 20)), 0.f);
    // Outside the rectangle the distance runs to a corner: 10 - 7 = 3 and 20 - 16 = 4 give 5. The
    // bottom-right case measures from (31, 41) itself, not from the last pixel inside.
    EXPECT_FLOAT_EQ(distanceToRect(rect, CPoint(7, 16)), 5.f) << "above-left: the top-left corner";
    EXPECT_FLOAT_EQ(distanceToRect(rect, CPoint(34, 45)), 5.f) << "below-right: the bottom-right corner";
    // The point's x lies within the rectangle's span, yet the expected value is not the straight
    // drop of 3. It is the distance to the corner (10, 20), about 3.61, and callers get this
    // larger number.
    EXPECT_FLOAT_EQ(distanceToRect(rect, CPoint(12, 17)), std::hypot(2.f, 3.f)) << "above: still a corner";
    EXPECT_FLOAT_EQ(pointDistance(CPoint(1, 1), CPoint(4, 5)), 5.f);
}

}  // namespace
