// Pop-up menus longer than their monitor under Xvfb: the server has two
// monitors side by side (RandR), the left one shorter than the screen; a
// menu of 80 presets opens on it, fits it, and scrolls to its last entry with
// the wheel, the scroll arrows and the keys, driven by xdotool.
#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/view/COptionMenu.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "platform/vstgui/x11/PopupMenuLayout.h"
#include "platform/vstgui/x11/PopupMenuWindow.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

using Layout = X11::PopupMenuLayout;

constexpr int kPresets = 80;
constexpr CRect kLeftMonitor {0, 0, 800, 600};
constexpr CRect kRightMonitor {800, 0, 1600, 900};

std::vector<std::string> at(int x, int y)
{
    return {"mousemove", "--sync", number(x), number(y)};
}

// A monitor of the server; one given the server's output stands in for the
// monitor the server made of that output.
void addMonitor(Display* d, const char* name, const CRect& area, RROutput* output)
{
    XRRMonitorInfo monitor {};
    monitor.name = XInternAtom(d, name, False);
    monitor.x = area.left;
    monitor.y = area.top;
    monitor.width = area.width();
    monitor.height = area.height();
    monitor.mwidth = area.width() / 4;   // millimetres: any plausible size
    monitor.mheight = area.height() / 4;
    monitor.noutput = output ? 1 : 0;
    monitor.outputs = output;
    XRRSetMonitor(d, DefaultRootWindow(d), &monitor);
}

class LongMenus : public X11Test
{
protected:
    void SetUp() override
    {
        xvfb = std::make_unique<xtest::Xvfb>(1600, 900);
        ASSERT_TRUE(xvfb->ok()) << xvfb->error();
        {
            xtest::Client client;
            Display* d = client.display();
            int major = 0, minor = 0;
            ASSERT_TRUE(XRRQueryVersion(d, &major, &minor));
            ASSERT_TRUE(major > 1 || minor >= 5) << "RandR " << major << "." << minor << " has no monitors";
            // The server's own monitor covers its whole screen: two halves instead.
            XRRScreenResources* resources = XRRGetScreenResources(d, DefaultRootWindow(d));
            ASSERT_TRUE(resources && resources->noutput > 0);
            RROutput output = resources->outputs[0];
            XRRFreeScreenResources(resources);
            addMonitor(d, "LEFT", kLeftMonitor, &output);
            addMonitor(d, "RIGHT", kRightMonitor, nullptr);
            XSync(d, False);
            int count = 0;
            XRRMonitorInfo* monitors = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
            XRRFreeMonitors(monitors);
            ASSERT_EQ(count, 2);
        }
        backend = std::make_unique<X11::Backend>();
        openFrame(CRect(0, 0, 300, 200));
        settle();
        menu = owned(new COptionMenu(CRect(10, 10, 110, 30), nullptr, 1));
        for (int i = 1; i <= kPresets; ++i)
            menu->addEntry(("Preset " + std::to_string(i)).c_str());
    }

    // Runs the menu at a frame point while `play` drives it from a thread of
    // its own with the menu window's root rectangle; Escape if it gives up.
    PopupChoice runWith(const CPoint& where, const std::function<bool(const CRect&)>& play)
    {
        std::atomic<bool> played {false};
        std::thread player([&] {
            xtest::Client client;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            std::vector<Window> shown;
            while ((shown = client.viewableWindowsNamed(X11::kPopupWindowName)).empty()
                   && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            played = !shown.empty() && play(client.rootRect(shown.front()));
            if (!played)
                xdotool({"key", "Escape"});   // never leave the GUI thread waiting in the menu
        });
        const PopupChoice choice = window->popupMenu(menu.get(), where);
        player.join();
        EXPECT_TRUE(played);
        return choice;
    }

    SharedPointer<COptionMenu> menu;
};

TEST_F(LongMenus, AMenuTallerThanItsMonitorFitsItAndTheWheelReachesItsLastEntry)
{
    const Layout layout(*menu);
    ASSERT_GT(layout.height(), 1600);   // taller than either monitor
    CRect shown;
    SharedPointer<CBitmap> seen;
    const PopupChoice choice = runWith(CPoint(40, 30), [&](const CRect& rect) {
        shown = rect;
        if (!xdotool(at(rect.left + 40, rect.top + 200)) || !xdotool({"click", "--repeat", "25", "--delay", "15", "5"}))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        xtest::Client client;
        seen = client.capture(client.root(), rect);
        client.keepIfAsked(client.root(), CRect(0, 0, 800, 600), "x11-long-menu-end");
        // At the end the last entry lies right above the lower scroll band.
        const int lastY = rect.bottom - Layout::kScrollBand - Layout::kEntryHeight / 2;
        return xdotool(at(rect.left + 40, lastY)) && xdotool({"click", "1"});
    });
    // The menu fits the monitor it opened on, not the whole screen.
    EXPECT_EQ(shown.top, kLeftMonitor.top);
    EXPECT_EQ(shown.bottom, kLeftMonitor.bottom);
    EXPECT_LE(shown.right, kLeftMonitor.right);
    EXPECT_EQ(choice.menu, menu.get());
    EXPECT_EQ(choice.index, kPresets - 1);
    // The arrows: more above (dark), nothing more below (grey).
    ASSERT_TRUE(seen);
    const int cx = shown.width() / 2;
    const CColor up = seen->getPixel(cx, Layout::kScrollBand / 2);
    const CColor down = seen->getPixel(cx, shown.height() - Layout::kScrollBand / 2 - 1);
    EXPECT_TRUE(probe::near(up, MakeCColor(0, 0, 0), 40)) << probe::describe(up);
    EXPECT_TRUE(probe::near(down, MakeCColor(150, 150, 150), 40)) << probe::describe(down);
}

TEST_F(LongMenus, ThePointerOnAScrollArrowMovesTheEntriesAndTheKeysReachBothEnds)
{
    // Resting on the lower arrow: the entry at a fixed place changes.
    const PopupChoice rested = runWith(CPoint(40, 30), [&](const CRect& rect) {
        const int firstY = rect.top + Layout::kScrollBand + Layout::kEntryHeight / 2;
        if (!xdotool(at(rect.left + 40, rect.bottom - Layout::kScrollBand / 2)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Off the arrow, onto the first row the window shows, which is no longer "Preset 1".
        return xdotool(at(rect.left + 40, firstY)) && xdotool({"click", "1"});
    });
    EXPECT_GT(rested.index, 2);
    EXPECT_LT(rested.index, kPresets - 1);

    // End, then Return: the last entry; Home, then Return: the first.
    for (const auto& [key, expected] : {std::pair {"End", kPresets - 1}, std::pair {"Home", 0}}) {
        const PopupChoice choice = runWith(CPoint(40, 30), [&, key = key](const CRect&) {
            return xdotool({"key", "--delay", "30", "Down", key, "Return"});
        });
        EXPECT_EQ(choice.index, expected) << key;
    }
}

TEST_F(LongMenus, AMenuOpenedNearTheMonitorsEdgeStaysOnItsMonitor)
{
    // A short menu opened near the left monitor's right edge: it turns back
    // rather than reach over onto the right monitor.
    menu = owned(new COptionMenu(CRect(10, 10, 110, 30), nullptr, 1));
    for (int i = 1; i <= 5; ++i)
        menu->addEntry(("Kit " + std::to_string(i)).c_str());
    frame->setSize(800, 600);
    settle();
    CRect shown;
    const PopupChoice choice = runWith(CPoint(790, 590), [&](const CRect& rect) {
        shown = rect;
        return xdotool({"key", "Escape"});
    });
    EXPECT_EQ(choice.menu, nullptr);
    EXPECT_LE(shown.right, kLeftMonitor.right);
    EXPECT_LE(shown.bottom, kLeftMonitor.bottom);
    EXPECT_GE(shown.left, kLeftMonitor.left);
}

}  // namespace
}  // namespace x11test

namespace x11test {
namespace {

// A plug-in's menus stay over its window as far as they fit in it: a short
// menu opened at the window's right edge moves left into the window (it
// would fit the monitor as it was), one taller than the window keeps to
// the monitor instead.
TEST_F(LongMenus, AMenuStaysInsideTheWindowWhereverItFits)
{
    const CRect windowRect(0, 0, 300, 200);   // the fixture's frame, at the screen's origin
    struct Case
    {
        int entries;
        CPoint where;
        bool fitsTheWindow;
    };
    for (const Case& c : {Case {4, CPoint(290, 20), true}, Case {4, CPoint(150, 190), true},
                          Case {12, CPoint(290, 20), false}}) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries at " + std::to_string(int(c.where.x)) + ", " +
                     std::to_string(int(c.where.y)));
        menu = owned(new COptionMenu(CRect(10, 10, 110, 30), nullptr, 1));
        for (int i = 1; i <= c.entries; ++i)
            menu->addEntry(("Kit " + std::to_string(i)).c_str());
        CRect shown;
        runWith(c.where, [&](const CRect& rect) {
            shown = rect;
            return xdotool({"key", "Escape"});
        });
        const Layout layout(*menu);
        EXPECT_EQ(shown.width(), layout.width());
        EXPECT_LE(shown.right, c.fitsTheWindow ? windowRect.right : kLeftMonitor.right);
        EXPECT_GE(shown.left, windowRect.left);
        if (c.fitsTheWindow) {
            EXPECT_LE(shown.bottom, windowRect.bottom);
        } else {
            // Taller than the window: it opens down from its point on the monitor.
            EXPECT_EQ(shown.top, c.where.y);
            EXPECT_LE(shown.bottom, kLeftMonitor.bottom);
        }
    }
}

}  // namespace
}  // namespace x11test
