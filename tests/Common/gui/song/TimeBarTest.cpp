// The time bar: the grid step it chooses for the zoom, the ticks it draws,
// the loop range it keeps and draws, and presses handed to its listener.
#include <gtest/gtest.h>

#include <chrono>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/song/TimeBar.h"

namespace {

using namespace VSTGUI;

TEST(TimeBarGrid, StepFollowsZoomAndTimeSignature)
{
    struct Case
    {
        int numerator, denominator, resolution;
        double pixelsPerBeat;
        double step;   // pixels
    };
    for (const Case& c : {Case{4, 4, 16, 40, 20},    // u = 10: every 2 units (an eighth note)
                          Case{4, 4, 16, 2, 32},     // u = 0.5: 80 units cut to 64, 32 px (not halved)
                          Case{4, 4, 16, 80, 20},    // u = 20: every unit
                          Case{6, 8, 16, 40, 20},    // C 16, N 12: u = 10, 2 units
                          Case{4, 4, 16, 5, 20},     // u = 1.25: a bar (16 units) per tick
                          Case{4, 4, 32, 20, 20}})
    {
        TimeBar bar(CRect(0, 0, 600, 24), 10, nullptr, 0, true, 1, nullptr);
        bar.setGridResolution(c.resolution);
        bar.setTimeSignature(c.numerator, c.denominator);
        bar.setPixelsPerBeat(c.pixelsPerBeat);
        EXPECT_DOUBLE_EQ(bar.getGridStep(), c.step) << c.pixelsPerBeat;
    }
}

TEST(TimeBarGrid, UnitsFollowTheResolution)
{
    TimeBar bar(CRect(0, 0, 600, 24), 10, nullptr, 0, true, 1, nullptr);
    EXPECT_EQ(bar.unitsPerWholeNote(), 16);
    EXPECT_EQ(bar.unitsPerBar(), 16);
    bar.setTimeSignature(6, 8);
    EXPECT_EQ(bar.unitsPerWholeNote(), 16);
    EXPECT_EQ(bar.unitsPerBar(), 12);
    bar.setTimeSignature(4, 4);
    bar.setGridResolution(24);
    EXPECT_EQ(bar.unitsPerWholeNote(), 24);
    EXPECT_EQ(bar.unitsPerBar(), 24);
}

TEST(TimeBarLoop, RangeIsKeptInOrder)
{
    TimeBar bar(CRect(0, 0, 600, 24), 10, nullptr, 0, true, 1, nullptr);
    bar.setLoopRange(8, 4);
    EXPECT_EQ(bar.getLoopStart(), 4);
    EXPECT_EQ(bar.getLoopEnd(), 8);
    bar.setLoopEnd(2);
    EXPECT_EQ(bar.getLoopStart(), 2);
    EXPECT_EQ(bar.getLoopEnd(), 4);
}

// The ruler drawn below, in black on white, at a known place of a frame.
class RulerFrame : public ::testing::Test
{
protected:
    RulerFrame()
    {
        frame = new CFrame(CRect(0, 0, 700, 60), nullptr, nullptr);
        frame->setBackgroundColor(kWhiteCColor);
        window = Headless::Backend::of(frame);
        bar = new TimeBar(CRect(10, 10, 650, 34), 40, nullptr, 0, true, 1, &skin);
        bar->setRulerBelow(true);
        bar->setLineColour(kBlackCColor);
        frame->addView(bar);
    }
    ~RulerFrame() override { frame->forget(); }
    bool inked(const CBitmap& picture, int x, int y) const { return picture.getPixel(x, y).red < 128; }

    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    TimeBar* bar;
};

TEST_F(RulerFrame, TicksEveryEighthNoteAtFortyPixelsPerBeat)
{
    auto picture = window->render();
    const int bottom = 33;
    // Grid unit = 10 px; ticks at every second unit, none between.
    EXPECT_TRUE(inked(*picture, 10 + 20, bottom));
    EXPECT_FALSE(inked(*picture, 10 + 10, bottom));
    EXPECT_TRUE(inked(*picture, 10 + 60, bottom));
    EXPECT_FALSE(inked(*picture, 10 + 50, bottom));
}

TEST_F(RulerFrame, TripletTicksAreLongEveryThirdUnit)
{
    bar->setGridResolution(24);
    bar->setPixelsPerBeat(120);   // u = 20 px: every unit drawn
    auto picture = window->render();
    const int longOnly = 33 - 4;   // a long tick is 5 px, a short one 3
    for (int unit = 1; unit <= 8; ++unit)
        EXPECT_EQ(inked(*picture, 10 + unit * 20, longOnly), unit % 3 == 0) << "unit " << unit;
    EXPECT_TRUE(inked(*picture, 10 + 20, 33));
}

// A song of 99,999,999 beats in the view would make a grid unit a millionth
// of a pixel: the ruler draws only its marks, quickly.
TEST_F(RulerFrame, ARulerZoomedOutToAFractionOfAPixelPerBeatDrawsQuickly)
{
    bar->setPixelsPerBeat(640.0 / 99999999.0);
    const auto start = std::chrono::steady_clock::now();
    auto picture = window->render();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The first bar's number, "1", left of the second mark's.
    EXPECT_TRUE(inked(*picture, 15, 15));
    EXPECT_FALSE(inked(*picture, 25, 15));
}

TEST_F(RulerFrame, ALoopShorterThanItsCapsStillShowsTheLeftCap)
{
    const CColor cap = skinColour("203", 0);   // 6 px wide
    const CColor middle = skinColour("207", 0);
    bar->setLoopRange(2, 4);   // 80 px: caps of 24 px and a tiled middle
    auto picture = window->render();
    EXPECT_EQ(picture->getPixel(10 + 80 + 2, 12), cap);
    EXPECT_EQ(picture->getPixel(10 + 120, 12), middle);
    EXPECT_NE(picture->getPixel(10 + 170, 12), middle);   // past the loop's end
    EXPECT_NE(picture->getPixel(10 + 78, 12), cap);       // before its start
    bar->setLoopRange(2, 2.001);
    picture = window->render();
    EXPECT_EQ(picture->getPixel(10 + 80, 12), cap);
    EXPECT_NE(picture->getPixel(10 + 81, 12), cap);
}

class BarListener : public TimeBarListener
{
public:
    CMouseEventResult onTimeBarMouseDown(CPoint&, double time, const CButtonState&, int32_t tag) override
    {
        downs.push_back({time, tag});
        return kMouseEventHandled;
    }
    void onTimeBarMouseMoved(double time, const CButtonState&, int32_t) override { moves.push_back(time); }
    void onTimeBarMouseUp(double time, const CButtonState&, int32_t) override { ups.push_back(time); }
    void onTimeBarExit(CPoint&, const CButtonState&) override { ++exits; }
    std::vector<std::pair<double, int32_t>> downs;
    std::vector<double> moves, ups;
    int exits = 0;
};

TEST_F(RulerFrame, PressesReachTheListenerAsSongTime)
{
    BarListener listener;
    auto* second = new TimeBar(CRect(10, 36, 650, 58), 40, &listener, 0, true, 1018, &skin);
    frame->addView(second);
    window->mouseDown(CPoint(10 + 90, 40));
    window->mouseMove(CPoint(10 + 130, 40), kLButton);
    window->mouseUp(CPoint(10 + 130, 40));
    ASSERT_EQ(listener.downs.size(), 1u);
    EXPECT_DOUBLE_EQ(listener.downs[0].first, 2.25);
    EXPECT_EQ(listener.downs[0].second, 1018);
    ASSERT_FALSE(listener.ups.empty());
    EXPECT_DOUBLE_EQ(listener.ups.back(), 3.25);
}

}  // namespace
