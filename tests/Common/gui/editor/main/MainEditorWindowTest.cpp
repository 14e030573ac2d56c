// The whole main window on the test kit, checked twice with one table of
// probes: drawn headless by the editor linked into this program, and then
// as Marovia.so itself shows it: the test host loads the plug-in, opens its
// editor by effEditOpen in a top-level window on a private Xvfb, a click on
// the drums tab goes through the X server, the screenshot is probed, and
// effEditClose takes the plug-in's window away. The kit brings a background
// 1002 px wide, painted in zones by python, so that the part each view shows
// gives away its offset; every other colour is the skin generator's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tools/testkit/KitGraphics.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "tests/platform/vstgui/x11/XServer.h"

namespace {

using namespace VSTGUI;

using editortest::readPng;
using maineditortest::skinColour;

constexpr int kDrumsPageTop = 25;   // px: the drums page's place in the window

// Child windows of the host's window, asked over a connection of our own.
int childWindows(unsigned long parent)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool ok = XQueryTree(display, Window(parent), &root, &up, &children, &count) != 0;
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return ok ? int(count) : -1;
}

// The test kit (Kick and Snare with their KitLayout pictures) with the zoned
// background, and a kit-piece layout of its own so that the editor finds
// every piece's key and puts up no alert.
void installWindowKit(const std::string& root, testkit::KitSpec& spec)
{
    spec.graphics = true;
    ASSERT_TRUE(testkit::installAddOnLibrary(root, spec, "MVX2_TestKit", "Test Kit"));
    const std::string library = root + "/MVX2_TestKit";
    maineditortest::writeZonedBackground(library + "/GraphicsV2/background.png", 1002, 700);
    testsupport::writeFile(library + "/instrumentgroups",
                           "Product \"MVX2_TestKit\"\n"
                           "name \"(nomatch)\" {\n  prio 10\n  note 0\n}\n"
                           "name \"Kick\" {\n  prio 1\n  note 36\n}\n"
                           "name \"Snare\" {\n  prio 1\n  note 38\n}\n");
}

// What the window on the drums page shows, in window pixels.
std::vector<probe::Expect> drumsWindowProbes(const testkit::KitSpec& spec)
{
    using maineditortest::kZoneShown;
    std::vector<probe::Expect> probes {
        // The background is shifted by (101, 29) on the drums page and by
        // (101, 4) in the frame: only the zone right of column 101 and below
        // row 29 shows, right under the top bar and at the left edge too.
        {450, 400, kZoneShown, 2, "drums page background"},
        {3, 300, kZoneShown, 2, "drums page background at the left edge"},
        {596, kDrumsPageTop + 5, kZoneShown, 2, "drums page background below the top bar"},
        {50, 10, maineditortest::kZoneTop, 2, "frame background, shifted by (101, 4)"},
    };
    for (const probe::Expect& around : maineditortest::drumsPageFrameProbes(2))
        probes.push_back(around);
    // Each pad at its KitLayout place: at its centre the resting frame of
    // its picture strip (the first position is a pedal and rests on the
    // first frame, the others on the middle one; the hit areas' 1 %
    // highlight lies over them), the page's background in its corner.
    for (size_t p = 0; p < spec.pads.size(); ++p) {
        const int left = testkit::padLeft(int(p));
        const int top = kDrumsPageTop + testkit::padTop(int(p));
        const std::string& name = spec.pads[p];
        const int restingFrame = p == 0 ? 0 : testkit::kPadStripFrames / 2;
        probes.push_back({left + testkit::kPadSide / 2, top + testkit::kPadSide / 2,
                          skinColour(name + ".png", restingFrame), 4, name + " pad"});
        probes.push_back({left + 2, top + 2, kZoneShown, 2, name + " pad's corner shows the page"});
    }
    return probes;
}

TEST(MainEditorWindow, TheDrumsPageOnTheTestKitAsDrawnHeadless)
{
    Headless::Backend backend;
    testsupport::TempDir root;
    testkit::KitSpec spec;
    installWindowKit(root.path(), spec);
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    for (int i = 0; i < 3; ++i)
        host.dispatch(effEditIdle);
    auto* editor = dynamic_cast<Mrv2MainEditor*>(editortest::instrumentOf(host)->getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getContentWidth(), 1002);
    EXPECT_EQ(editor->getModalPage(), nullptr);
    auto* window = Headless::Backend::of(editor->getFrame());
    ASSERT_NE(window, nullptr);
    const auto picture = window->render();
    Headless::keepIfAsked(*picture, "main_window_test_kit");
    EXPECT_TRUE(probe::probePixels(*picture, drumsWindowProbes(spec), "main_window_test_kit"));
    host.dispatch(effEditClose);
    host.unload();
}

TEST(MainEditorWindow, MaroviaShowsTheSameWindowInAHostWindowAndCloseLeavesNoWindow)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir folder;
    testsupport::TempDir root;
    testkit::KitSpec spec;
    installWindowKit(root.path(), spec);
    testhost::HostOptions options;
    options.keepLoaded = true;   // the kit's fonts stay reachable for the process
    testhost::TestHost host(options);
    ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
    EXPECT_NE(host.effect()->flags & effFlagsHasEditor, 0);
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(host.openEditor()) << host.error();
    host.runEditor(300);
    EXPECT_EQ(host.editorWindow()->width(), 900);
    EXPECT_EQ(host.editorWindow()->height(), 660);
    EXPECT_GE(childWindows(host.editorWindow()->xid()), 1);

    // The scratch home holds no groove library: the groove database fails
    // and the window turns to the search page once, as the start-up prompt
    // does. A user then clicks the drums tab.
    const probe::Expect searchLit {395 + 46, 9 + 18, skinColour("search_tab.png", 1), 2, "search tab lit"};
    bool onSearch = false;
    for (int i = 0; i < 100 && !onSearch; ++i) {
        host.runEditor(100);
        ASSERT_TRUE(host.screenshotEditor(folder.file("prompt.png"))) << host.error();
        const auto shot = readPng(folder.file("prompt.png"));
        onSearch = probe::near(shot->getPixel(searchLit.x, searchLit.y), searchLit.colour, 2);
    }
    ASSERT_TRUE(onSearch) << "the failed groove database's prompt did not show the search page";
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string(205 + 46), std::to_string(9 + 18)}));
    ASSERT_TRUE(xtest::xdotool({"click", "1"}));
    host.runEditor(300);

    ASSERT_TRUE(host.screenshotEditor(folder.file("main.png"))) << host.error();
    const auto shot = readPng(folder.file("main.png"));
    Headless::keepIfAsked(*shot, "main_window_test_kit_x11");
    EXPECT_TRUE(probe::probePixels(*shot, drumsWindowProbes(spec), "main_window_test_kit_x11"));

    host.dispatch(effEditClose);
    host.editorWindow()->pump();
    EXPECT_EQ(childWindows(host.editorWindow()->xid()), 0);
    EXPECT_TRUE(host.closeEditor());
}


// The threads of this process.
size_t processThreads()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Twenty openings of the whole window through Marovia.so's own entry, each a
// real effEditOpen into a host window on the X server and an effEditClose:
// each closing takes every window of the plug-in away, no window of the
// server outlives its host window, and once the instrument goes no thread it
// started is left (leaks: the sanitizer's check at exit).
TEST(MainEditorWindow, TwentyOpeningsOfMaroviasWindowLeaveNoWindowAndNoThreadBehind)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir folder;
    testsupport::TempDir root;
    testkit::KitSpec spec;
    installWindowKit(root.path(), spec);
    xtest::Client client;
    const size_t serverWindows = client.allWindows().size();
    const size_t threadsBefore = processThreads();
    {
        testhost::HostOptions options;
        options.keepLoaded = true;   // the kit's fonts stay reachable for the process
        testhost::TestHost host(options);
        ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        const probe::Expect topBar {50, 10, maineditortest::kZoneTop, 2, "frame background, shifted by (101, 4)"};
        const probe::Expect searchLit {395 + 46, 9 + 18, skinColour("search_tab.png", 1), 2, "search tab lit"};
        // The page, the song area and the bar below it.
        const std::vector<CPoint> samples {CPoint(450, 300), CPoint(100, 520), CPoint(700, 500), CPoint(300, 640)};
        std::vector<probe::Expect> firstLook;
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(host.openEditor()) << host.error() << " in round " << round;
            for (int i = 0; i < 5; ++i)
                host.idleEditor();
            ASSERT_GE(childWindows(host.editorWindow()->xid()), 1) << round;
            if (round == 0 || round == 10) {
                // The window as the server shows it, once it has been drawn:
                // the eleventh opening looks as the first did (no notice over it).
                bool drawn = false;
                for (int i = 0; i < 250 && !drawn; ++i) {
                    host.runEditor(20);
                    ASSERT_TRUE(host.screenshotEditor(folder.file("round.png"))) << host.error();
                    const auto shot = readPng(folder.file("round.png"));
                    // The failed groove database's prompt turns the first opening to the search page.
                    drawn = probe::near(shot->getPixel(topBar.x, topBar.y), topBar.colour, topBar.tolerance) &&
                            probe::near(shot->getPixel(searchLit.x, searchLit.y), searchLit.colour, 2);
                    if (!drawn)
                        continue;
                    Headless::keepIfAsked(*shot, "main_window_round_" + std::to_string(round) + "_x11");
                    if (round == 0) {
                        for (const CPoint& at : samples)
                            firstLook.push_back({int(at.x), int(at.y), shot->getPixel(int(at.x), int(at.y)), 2,
                                                 "as at the first opening"});
                    } else {
                        EXPECT_TRUE(probe::probePixels(*shot, firstLook, "main_window_round_10_x11"));
                    }
                }
                EXPECT_TRUE(drawn) << "opening " << round << " was never drawn";
            }
            host.dispatch(effEditClose);
            host.editorWindow()->pump();
            ASSERT_EQ(childWindows(host.editorWindow()->xid()), 0) << round;
            ASSERT_TRUE(host.closeEditor());
            XSync(client.display(), False);
            ASSERT_EQ(client.allWindows().size(), serverWindows) << round;
        }
        host.unload();
    }
    // None left behind (a thread of an earlier test, such as the process-wide
    // idle thread, may have ended meanwhile).
    EXPECT_LE(processThreads(), threadsBefore);
}

}  // namespace
