// The drawing context's pixel model, probed pixel by pixel: where fills,
// frames, lines and dashes land, clipping, the origin offset and alpha.
#include "platform/vstgui/draw/CDrawContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vstgui/draw/COffscreenContext.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"

using namespace VSTGUI;

namespace {

constexpr CColor kRed = {255, 0, 0, 255};
constexpr CColor kWhite = {255, 255, 255, 255};
constexpr CColor kBlack = {0, 0, 0, 255};

// One row of the table below: what to draw and which pixels to look at afterwards. The name also
// becomes the test's name, so it must be unique and made of letters, digits and underscores only.
// Each probe gives x, y, the colour, the tolerance and a label for the failure message.
struct PixelCase
{
    std::string name;
    std::function<void(CDrawContext&)> draw;
    std::vector<probe::Expect> probes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PixelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.name;
}

// Empty because the cases share no set-up beyond the test body; it only ties the parameter type to
// the suite.
class DrawContextPixels : public ::testing::TestWithParam<PixelCase>
{
};

// Each case draws on a white 40 x 40 picture with a black frame colour and a
// red fill colour.
TEST_P(DrawContextPixels, LandOnTheExpectedPixels)
{
    const PixelCase& c = GetParam();
    // A new context for each case, so a line width, clip, offset or alpha set by one can't leak
    // into the next. The colours are set before draw runs, and a case changes only what it is
    // about.
    COffscreenContext context(40, 40, kWhite);
    context.setFrameColor(kBlack);
    context.setFillColor(kRed);
    c.draw(context);
    EXPECT_TRUE(probe::probePixels(*context.getBitmap(), c.probes, "draw-" + c.name));
}

// Expected pixels for the dashed line in column 10: even rows black, odd rows white, so row 0 is
// drawn and row 1 is a gap. The first 12 rows are enough to show the pattern, and the neighbours
// at row 0 show that the line is one pixel wide.
std::vector<probe::Expect> dashProbes()
{
    std::vector<probe::Expect> probes;
    for (int y = 0; y < 12; ++y)
        probes.push_back({10, y, y % 2 ? kWhite : kBlack, 1, "dash row " + std::to_string(y)});
    probes.push_back({9, 0, kWhite, 1, "left of the line"});
    probes.push_back({11, 0, kWhite, 1, "right of the line"});
    return probes;
}

// The cases fix two different conventions. Rects leave out their right and bottom edges, so 10 to
// 20 covers pixels 10 to 19, while lines include both end points, so 5 to 30 covers rows 5 to 30.
// A tolerance of 0 asks for the exact colour. The lambda at the end names each test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawContextPixels,
    ::testing::Values(
        PixelCase {"FillRectCoversLeftToRightMinusOne",
                   [](CDrawContext& c) { c.fillRect(CRect(10, 10, 20, 20)); },
                   {{10, 10, kRed, 0, "top-left pixel"},
                    {19, 19, kRed, 0, "bottom-right pixel"},
                    {15, 15, kRed, 0, "centre"},
                    {9, 15, kWhite, 0, "left of it"},
                    {20, 15, kWhite, 0, "the right edge is outside"},
                    {15, 20, kWhite, 0, "the bottom edge is outside"},
                    {15, 9, kWhite, 0, "above it"}}},
        PixelCase {"StrokedRectFramesTheFilledPixels",
                   [](CDrawContext& c) { c.drawRect(CRect(10, 10, 20, 20)); },
                   {{10, 15, kBlack, 0, "left column"},
                    {19, 15, kBlack, 0, "right column"},
                    {15, 10, kBlack, 0, "top row"},
                    {15, 19, kBlack, 0, "bottom row"},
                    {15, 15, kWhite, 0, "inside stays"},
                    {11, 15, kWhite, 0, "one inside the left column"},
                    {20, 15, kWhite, 0, "right of the frame"},
                    {15, 20, kWhite, 0, "below the frame"}}},
        PixelCase {"WideFrameGrowsInwards",
                   [](CDrawContext& c) {
                       // On a rect from 10 to 30 a width of 3 takes columns 10 to 12 and 27 to 29,
                       // and the fill shows from 13 to 26. Nothing spills over the rect's edges,
                       // unlike a stroke centred on its path.
                       c.setLineWidth(3);
                       c.drawRect(CRect(10, 10, 30, 30), kDrawFilledAndStroked);
                   },
                   {{10, 20, kBlack, 0, "outer column"},
                    {12, 20, kBlack, 0, "third column"},
                    {13, 20, kRed, 0, "fill inside the frame"},
                    {9, 20, kWhite, 0, "outside"},
                    {29, 20, kBlack, 0, "right outer column"},
                    {27, 20, kBlack, 0, "right third column"},
                    {26, 20, kRed, 0, "fill"},
                    {20, 30, kWhite, 0, "below"}}},
        PixelCase {"AliasedLineAtXTenLandsInColumnTenOnly",
                   [](CDrawContext& c) { c.drawLine(CPoint(10, 5), CPoint(10, 30)); },
                   {{10, 5, kBlack, 0, "first pixel"},
                    {10, 17, kBlack, 0, "middle"},
                    {10, 30, kBlack, 0, "last pixel"},
                    {9, 17, kWhite, 0, "column 9"},
                    {11, 17, kWhite, 0, "column 11"},
                    {10, 4, kWhite, 0, "before the start"},
                    {10, 31, kWhite, 0, "after the end"}}},
        PixelCase {"AntialiasedAxisLineIsStillOnePixelWide",
                   [](CDrawContext& c) {
                       // An antialiased line centred on a pixel boundary would smear into two
                       // half-covered rows. Zero tolerance on rows 6, 7 and 8 demands that the
                       // line sits on the middle of row 7.
                       c.setDrawMode(kAntialias);
                       c.drawLine(CPoint(3, 7), CPoint(30, 7));
                   },
                   {{3, 7, kBlack, 0, "first pixel"},
                    {30, 7, kBlack, 0, "last pixel"},
                    {15, 6, kWhite, 0, "row above"},
                    {15, 8, kWhite, 0, "row below"}}},
        PixelCase {"ThickLineCentredOnItsRow",
                   [](CDrawContext& c) {
                       // Plain lines grow to both sides, unlike the frame of a rect: width 3 at
                       // row 10 covers rows 9, 10 and 11.
                       c.setLineWidth(3);
                       c.drawLine(CPoint(5, 10), CPoint(30, 10));
                   },
                   {{15, 9, kBlack, 0, "row above the centre"},
                    {15, 10, kBlack, 0, "centre row"},
                    {15, 11, kBlack, 0, "row below"},
                    {15, 8, kWhite, 0, "two above"},
                    {15, 12, kWhite, 0, "two below"}}},
        PixelCase {"OnOffDashOfOneAlternatesPixelByPixel",
                   [](CDrawContext& c) {
                       // The dash pattern has to start at the line's first pixel. Begun one pixel
                       // later, it would swap black and white in each row that dashProbes() looks
                       // at.
                       c.setLineStyle(kLineOnOffDash);
                       c.drawLine(CPoint(10, 0), CPoint(10, 20));
                   },
                   dashProbes()},
        PixelCase {"PenLinesJoinAtTheirCorner",
                   [](CDrawContext& c) {
                       c.moveTo(CPoint(5, 5));
                       // lineTo also moves the pen, so the next line starts at 25,5 without
                       // another moveTo. The corner pixel belongs to both lines and must leave no
                       // gap.
                       c.lineTo(CPoint(25, 5));
                       c.lineTo(CPoint(25, 25));
                   },
                   {{5, 5, kBlack, 0, "start"},
                    {25, 5, kBlack, 0, "corner"},
                    {25, 25, kBlack, 0, "end"},
                    {24, 15, kWhite, 0, "inside the corner"},
                    {26, 15, kWhite, 0, "outside the corner"}}},
        PixelCase {"ClipRectStopsAFillAtItsEdge",
                   [](CDrawContext& c) {
                       // The fill asks for the whole picture, so the clip alone decides the edges.
                       // It follows the rect convention: 5 to 15 lets through pixels 5 to 14.
                       c.setClipRect(CRect(5, 5, 15, 15));
                       c.fillRect(CRect(0, 0, 40, 40));
                   },
                   {{5, 5, kRed, 0, "clip top-left"},
                    {14, 14, kRed, 0, "clip bottom-right"},
                    {15, 14, kWhite, 0, "right of the clip"},
                    {14, 15, kWhite, 0, "below the clip"},
                    {4, 10, kWhite, 0, "left of the clip"}}},
        PixelCase {"OffsetMovesDrawingAndClip",
                   [](CDrawContext& c) {
                       // Set before the clip, which is then given in shifted coordinates too. Clip
                       // columns 0 to 2 become 10 to 12 on the surface. The fill would reach
                       // column 14 and row 9, so pixel 13,9 is white because of the clip, not
                       // because the fill ended there.
                       c.setOffset(CPoint(10, 5));
                       c.setClipRect(CRect(0, 0, 3, 40));
                       c.fillRect(CRect(0, 0, 5, 5));
                   },
                   {{10, 5, kRed, 0, "the shifted origin"},
                    {12, 9, kRed, 0, "last column inside the clip"},
                    {13, 9, kWhite, 0, "cut by the shifted clip"},
                    {9, 5, kWhite, 0, "left of the origin"},
                    {0, 0, kWhite, 0, "the surface origin"}}},
        PixelCase {"GlobalAlphaBlendsOverWhatIsThere",
                   [](CDrawContext& c) {
                       // Half of red over white leaves red at 255 and gives 0.5 * 0 + 0.5 * 255 =
                       // 127.5 for green and blue. The tolerance of 1 accepts rounding either way.
                       c.setGlobalAlpha(0.5f);
                       c.fillRect(CRect(0, 0, 10, 10));
                   },
                   {{5, 5, CColor {255, 128, 128, 255}, 1, "half red over white"}}},
        PixelCase {"FilledEllipseStaysInsideItsRect",
                   [](CDrawContext& c) { c.drawEllipse(CRect(10, 10, 30, 30), kDrawFilled); },
                   {{20, 20, kRed, 0, "centre"},
                    {10, 20, kRed, 0, "left end of the middle row"},
                    {29, 20, kRed, 0, "right end of the middle row"},
                    {30, 20, kWhite, 0, "right of the rect"},
                    {10, 10, kWhite, 0, "corner of the rect"}}},
        PixelCase {"FilledPolygonMeetsItsFrame",
                   [](CDrawContext& c) {
                       // The slanted side runs where x + y = 35. The probe at 10,10 has a sum of
                       // 20 and lies inside; 25,25 has a sum of 50 and lies beyond it, though
                       // still within the triangle's bounding box.
                       const CPoint triangle[3] = {{5, 5}, {30, 5}, {5, 30}};
                       c.drawPolygon(triangle, 3, kDrawFilledAndStroked);
                   },
                   {{5, 5, kBlack, 0, "corner on the frame"},
                    {15, 5, kBlack, 0, "top side"},
                    {10, 10, kRed, 0, "inside"},
                    {25, 25, kWhite, 0, "beyond the slanted side"}}}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

TEST(OffscreenContext, RedCopiedAtAlpha190OverWhiteReads255And65)
{
    COffscreenContext ghost(10, 10, kRed);
    COffscreenContext canvas(20, 20, kWhite);
    // The object called is the source and the first argument the destination. White shows through
    // with weight 1 - 190/255, so green and blue become 255 * 65/255 = 65, while red is 255 in
    // both pictures. The copy covers pixels 5 to 14, which is why column 15 must still be white.
    ghost.copyFrom(&canvas, CRect(5, 5, 15, 15), CPoint(), 190 / 255.f);
    EXPECT_TRUE(probe::probePixels(*canvas.getBitmap(),
                                   {{10, 10, CColor {255, 65, 65, 255}, 1, "blended ghost"},
                                    {4, 10, kWhite, 0, "outside the copy"},
                                    {15, 10, kWhite, 0, "the copy's right edge"}},
                                   "offscreen-alpha"));
}

TEST(OffscreenContext, CopyStartsAtTheSourceOffset)
{
    COffscreenContext source(20, 10, kWhite);
    source.setFillColor(kRed);
    source.fillRect(CRect(10, 0, 20, 10));   // right half red
    // Black occurs nowhere in the source, so a pixel outside the copy can't be mistaken for a
    // copied one.
    COffscreenContext canvas(20, 20, kBlack);
    // The point is the source pixel that lands on the destination's top-left corner. Destination
    // column 1 therefore reads source column 9, still white, and column 2 reads column 10, the
    // first red one. An offset taken with the wrong sign or ignored would miss this edge.
    source.copyFrom(&canvas, CRect(0, 0, 5, 5), CPoint(8, 0));
    EXPECT_TRUE(probe::probePixels(*canvas.getBitmap(),
                                   {{1, 2, kWhite, 0, "source column 9"},
                                    {2, 2, kRed, 0, "source column 10"},
                                    {5, 2, kBlack, 0, "past the destination"}},
                                   "offscreen-offset"));
}

TEST(DrawContext, ContextWithoutASurfaceDrawsNothing)
{
    // A bitmap of no size gives the context nothing to draw on. Fill and text calls must still
    // return normally, and the context reports a width of 0.
    CBitmap empty(0, 0);
    CDrawContext context(&empty);
    context.fillRect(CRect(0, 0, 10, 10));
    context.drawString("text", CRect(0, 0, 10, 10));
    EXPECT_EQ(context.getWidth(), 0);
    EXPECT_EQ(empty.getWidth(), 0);
}

}  // namespace
