// Window placement on a display's work area, as tables of positions.
#include "wxWidgets/DisplayPlacement.h"

#include <gtest/gtest.h>

namespace {

// A work area that does not start at the screen's origin (a panel on the left and on top).
constexpr ScreenRect kArea{40, 30, 1000, 700};

// The leftover space is halved and added to the area's own origin: (1000 - 200) / 2 = 400, so x is
// 40 + 400. A leftover of 799 halves to 399. A window wider or taller than the area would get a
// negative offset, x = -60 for a width of 1200, and is held at the area's edge instead so that its
// top-left corner stays reachable.
TEST(Placement, CentringKeepsTheWindowInsideTheWorkArea)
{
    struct Row
    {
        const char* what;
        int width, height, x, y;
    } rows[] = {
        {"small window: centred", 200, 100, 40 + 400, 30 + 300},
        {"odd leftover truncates", 201, 101, 40 + 399, 30 + 299},
        {"as large as the area: its top-left", 1000, 700, 40, 30},
        {"wider than the area: left edge on the area's", 1200, 100, 40, 30 + 300},
        {"taller than the area: top on the area's", 200, 900, 40 + 400, 30},
    };
    for (const Row& row : rows) {
        int x = 0;
        int y = 0;
        placement::centred(kArea, row.width, row.height, x, y);
        EXPECT_EQ(x, row.x) << row.what;
        EXPECT_EQ(y, row.y) << row.what;
    }
}

// The area's bottom is 30 + 700 = 730. Bars 50 high at y = 800 would end at 850, so the top moves
// up to 680. With bars 900 high the same step would give -170, above the area, so the area's top
// of 30 wins over its bottom.
TEST(Placement, AMovedWindowKeepsItsBarsInsideVertically)
{
    struct Row
    {
        const char* what;
        int y, nonClient, top;
    } rows[] = {
        {"inside", 200, 50, 200},
        {"bars end exactly at the bottom", 30 + 700 - 50, 50, 30 + 700 - 50},
        {"bars below the bottom: pulled up", 800, 50, 30 + 700 - 50},
        {"above the area: pulled down", -20, 50, 30},
        {"bars taller than the area: top at the area's top", 100, 900, 30},
    };
    for (const Row& row : rows)
        EXPECT_EQ(placement::fittedTop(kArea, row.y, row.nonClient), row.top) << row.what;
}

// Touching edges do not count as overlap: a window 300 wide at x = -260 ends at 40, where the area
// begins, and shares no pixel with it.
TEST(Placement, ARestoredWindowIsPulledInOrFoundOutside)
{
    struct Row
    {
        const char* what;
        ScreenRect window;
        bool on;
        int x, y;
    } rows[] = {
        {"inside: unchanged", {100, 100, 300, 200}, true, 100, 100},
        {"one pixel left, overlapping: pulled to the left edge", {39, 100, 300, 200}, true, 40, 100},
        {"right edge exactly at the area's left edge: outside", {40 - 300, 100, 300, 200}, false, 0, 0},
        {"left edge exactly at the area's right edge: outside", {1040, 100, 300, 200}, false, 0, 0},
        {"sticking out right: pulled in", {900, 100, 300, 200}, true, 1040 - 300, 100},
        {"sticking out below: pulled up", {100, 650, 300, 200}, true, 100, 730 - 200},
        {"bottom edge exactly at the area's top: outside", {100, 30 - 200, 300, 200}, false, 0, 0},
        {"on a display that is gone", {5000, 4000, 300, 200}, false, 0, 0},
    };
    for (const Row& row : rows) {
        int x = 0;
        int y = 0;
        ASSERT_EQ(placement::onDisplay(kArea, row.window, x, y), row.on) << row.what;
        // The position is compared only for a window found on the display; the zeros in the other
        // rows are fillers.
        if (row.on) {
            EXPECT_EQ(x, row.x) << row.what;
            EXPECT_EQ(y, row.y) << row.what;
        }
    }
}

}  // namespace

TEST(Placement, AToolWindowGoesBesideTheMainWindowOnTheSideWithMoreRoom)
{
    // A display that does not start at the origin: its centre is x = 100 + 1000 / 2 = 600.
    constexpr ScreenRect kDisplay{100, 0, 1000, 800};
    // The main window's centre decides: 450 + 300 / 2 = 600 equals the display's centre and goes
    // right, while 451 gives 601 and goes left. The tool window is 120 wide with a gap of 14, so
    // on the left its x is the main window's x minus both.
    struct Row
    {
        const char* what;
        ScreenRect main;
        int x;
    } rows[] = {
        {"main window left of the centre: right of it", {150, 40, 300, 200}, 150 + 300 + 14},
        {"main window right of the centre: left of it", {700, 40, 300, 200}, 700 - 120 - 14},
        {"centres equal: right of it", {450, 40, 300, 200}, 450 + 300 + 14},
        {"one pixel past the centre: left of it", {451, 40, 300, 200}, 451 - 120 - 14},
    };
    for (const Row& row : rows) {
        int x = 0;
        int y = 0;
        placement::beside(kDisplay, row.main, 120, 14, x, y);
        EXPECT_EQ(x, row.x) << row.what;
        EXPECT_EQ(y, row.main.y) << row.what << ": tops aligned";
    }
}
