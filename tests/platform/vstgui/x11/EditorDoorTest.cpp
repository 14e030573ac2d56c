// The editor opened the way a Linux VST2 host opens it: the test host loads
// the GUI test synth's library, makes a top-level window and hands its XID
// to effEditOpen. Screenshots of the host's window are probed against the
// skin generator's colours and against guiview's headless render of the same
// tree; opening and closing many times leaves nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vst2/ERect.h"
#include "tools/guiview/trees/KitTestTree.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "platform/vst2/VstOpcodes.h"
#include "tests/platform/vstgui/x11/XServer.h"

namespace {

using namespace VSTGUI;
namespace kit = guiview::kittree;

TestSynthReport reportOf(testhost::TestHost& host)
{
    TestSynthReport report {};
    host.dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthReport, &report);
    return report;
}

SharedPointer<CBitmap> readPng(const std::string& path)
{
    const std::filesystem::path p(path);
    return owned(new CBitmap(CResourceDescription(p.filename().string()), p.parent_path().c_str()));
}

// What each open descriptor of the process refers to (sockets, pipes, files).
std::multiset<std::string> openDescriptors()
{
    std::multiset<std::string> targets;
    if (DIR* folder = opendir("/proc/self/fd")) {
        const int own = dirfd(folder);
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            char target[512] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(link.c_str(), target, sizeof(target) - 1) > 0)
                targets.insert(target);
        }
        closedir(folder);
    }
    return targets;
}

std::string listed(const std::multiset<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += item + "\n";
    return text;
}

CPoint centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class EditorDoor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.ok()) << xvfb.error();
        // The kit keeps its fonts for the process's life; the library stays
        // mapped so that they stay reachable, and a leak check at the end
        // finds only what the editor's rounds left behind.
        ASSERT_TRUE(host.load(MAROVIA_TESTSYNTH_GUI)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
    }

    static testhost::HostOptions options()
    {
        testhost::HostOptions o;
        o.keepLoaded = true;
        return o;
    }

    xtest::Xvfb xvfb;
    testhost::TestHost host {options()};
    testsupport::TempDir folder;
};

TEST_F(EditorDoor, TheEditorOpensInTheHostsWindowAndItsScreenshotShowsTheTree)
{
    ASSERT_TRUE(host.openEditor()) << host.error();
    host.runEditor(300);
    EXPECT_EQ(host.editorWindow()->width(), kit::kSize.width());
    EXPECT_EQ(host.editorWindow()->height(), kit::kSize.height());

    // The editor's window is the one child of the host's window, at its origin.
    xtest::Client client;
    const std::vector<Window> children = client.children(host.editorWindow()->xid());
    ASSERT_EQ(children.size(), 1u);
    XWindowAttributes child {};
    XGetWindowAttributes(client.display(), children[0], &child);
    EXPECT_EQ(CRect(child.x, child.y, child.x + child.width, child.y + child.height), kit::kSize);

    const CColor background = skinColour("kit_test_window.png", 0);
    const CColor kickUp = skinColour("kit_test_kick.png", 0);
    const CColor kickDown = skinColour("kit_test_kick.png", 1);
    const CPoint kick = centre(kit::kKickRect);
    ASSERT_TRUE(host.screenshotEditor(folder.file("before.png"))) << host.error();
    const auto before = readPng(folder.file("before.png"));
    ASSERT_EQ(before->getWidth(), kit::kSize.width());
    const std::vector<probe::Expect> probes = {
        {kit::kFreePoint.x, kit::kFreePoint.y, background, 2, "background at a free point"},
        {kit::kSize.right - 1, kit::kSize.bottom - 1, background, 2, "background in the far corner"},
        {kick.x, kick.y, kickUp, 2, "kick button, frame 0"},
        {kit::kListRect.left + 10, kit::kListRect.top + 30, kit::rowColour(1), 2, "list row 1"},
    };
    EXPECT_TRUE(probe::probePixels(*before, probes, "editor-door-before"));
    // The label's ink lies inside its box and none outside it.
    const CRect ink = probe::inkBounds(*before, kit::kLabelRect, kWhiteCColor, 40);
    EXPECT_FALSE(ink.isEmpty());
    CRect around = kit::kLabelRect;
    around.inset(-3, -3);
    CRect outside = probe::inkBounds(*before, CRect(around.left, around.top, around.right, kit::kLabelRect.top), background, 6);
    EXPECT_TRUE(outside.isEmpty()) << "ink above the label";
    outside = probe::inkBounds(*before, CRect(kit::kLabelRect.right, around.top, around.right, around.bottom), background, 6);
    EXPECT_TRUE(outside.isEmpty()) << "ink right of the label";

    // The headless render of the same tree (guiview) gives the same colours within 2.
    const std::string rendered = folder.file("headless.png");
    ASSERT_EQ(xtest::run({MAROVIA_GUIVIEW_COMMAND, "kit", "--png", rendered}), 0);
    EXPECT_TRUE(probe::probePixels(*readPng(rendered), probes, "editor-door-headless"));
    const auto headless = readPng(rendered);
    for (const CPoint p : {CPoint(kit::kLabelRect.left + 3, kit::kLabelRect.top + 9), CPoint(60, 93), CPoint(55, 150)})
        EXPECT_TRUE(probe::near(before->getPixel(p.x, p.y), headless->getPixel(p.x, p.y), 2)) << p.x << "," << p.y;

    // A press through xdotool shows the pressed frame; the release, the first again.
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string(kick.x), std::to_string(kick.y)}));
    ASSERT_TRUE(xtest::xdotool({"mousedown", "1"}));
    host.runEditor(200);
    ASSERT_TRUE(host.screenshotEditor(folder.file("pressed.png")));
    EXPECT_TRUE(probe::probePixels(*readPng(folder.file("pressed.png")), {{kick.x, kick.y, kickDown, 2, "kick pressed"}},
                                   "editor-door-pressed"));
    ASSERT_TRUE(xtest::xdotool({"mouseup", "1"}));
    host.runEditor(200);
    ASSERT_TRUE(host.screenshotEditor(folder.file("after.png")));
    EXPECT_TRUE(probe::probePixels(*readPng(folder.file("after.png")), {{kick.x, kick.y, kickUp, 2, "kick released"}},
                                   "editor-door-after"));
    const TestSynthReport report = reportOf(host);
    EXPECT_EQ(report.editorTag, kit::kKickTag);
    EXPECT_EQ(report.editorChanges, 2);   // pressed, released
    EXPECT_EQ(report.editorValue, 0.f);

    EXPECT_TRUE(host.closeEditor());
    EXPECT_EQ(reportOf(host).editorCloses, 1);
}

TEST_F(EditorDoor, AnEditorThatGrowsAsksTheHostAndBothWindowsFollow)
{
    ASSERT_TRUE(host.openEditor()) << host.error();
    host.runEditor(100);
    int32_t size[2] = {400, 300};
    ASSERT_EQ(host.dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthEditorSize, size), 1);
    host.runEditor(100);
    EXPECT_EQ(host.editorWindow()->width(), 400);
    EXPECT_EQ(host.editorWindow()->height(), 300);
    EXPECT_EQ(host.callCount(audioMasterSizeWindow), 1);
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 300);
    // The editor's own window grew with it.
    xtest::Client client;
    const std::vector<Window> children = client.children(host.editorWindow()->xid());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(client.rootRect(children[0]).width(), 400);
    EXPECT_EQ(client.rootRect(children[0]).height(), 300);

    // Sizes an ERect cannot hold, and empty ones, are refused: nothing moves, the host is not asked.
    for (const auto& refused : {std::array<int32_t, 2> {40000, 300}, std::array<int32_t, 2> {400, 0},
                                std::array<int32_t, 2> {-5, 300}}) {
        int32_t bad[2] = {refused[0], refused[1]};
        EXPECT_EQ(host.dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthEditorSize, bad), 0)
            << refused[0] << " x " << refused[1];
    }
    host.runEditor(50);
    EXPECT_EQ(host.callCount(audioMasterSizeWindow), 1);
    EXPECT_EQ(host.editorWindow()->width(), 400);
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 400);
}

TEST_F(EditorDoor, OpeningAndClosingFiftyTimesLeavesNoWindowAndNoDescriptor)
{
    xtest::Client client;
    // One round first: what stays for the life of the library (fonts, skin) is made now.
    ASSERT_TRUE(host.openEditor()) << host.error();
    host.idleEditor();
    host.closeEditor();
    const size_t windows = client.allWindows().size();
    const std::multiset<std::string> descriptors = openDescriptors();
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(host.openEditor()) << round << ": " << host.error();
        host.idleEditor();
        host.idleEditor();
        ASSERT_TRUE(host.closeEditor());
    }
    XSync(client.display(), False);
    EXPECT_EQ(client.allWindows().size(), windows);
    const std::multiset<std::string> after = openDescriptors();
    EXPECT_EQ(after.size(), descriptors.size()) << "before:\n" << listed(descriptors) << "after:\n" << listed(after);
    const TestSynthReport report = reportOf(host);
    EXPECT_EQ(report.editorOpens, 51);
    EXPECT_EQ(report.editorCloses, 51);
    // Heap blocks: AddressSanitizer's leak check at the end of this program.
}

TEST(EditorCommand, TheTestHostCommandOpensTheEditorAndWritesAScreenshot)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir folder;
    const std::string shot = folder.file("editor.png");
    // Kept loaded: the libraries only the plug-in uses (cairo, FreeType) stay
    // with their caches, and the command's own leak check sees real leaks only.
    std::string output;
    const int code = xtest::run({MAROVIA_TESTHOST_COMMAND, MAROVIA_TESTSYNTH_GUI, "--editor", "--editor-ms", "300",
                                 "--screenshot", shot, "--frames", "512", "--keep-loaded"},
                                &output);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("editor: 320 x 240 in window 0x"), std::string::npos) << output;
    const auto picture = readPng(shot);
    ASSERT_EQ(picture->getWidth(), 320);
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{kit::kFreePoint.x, kit::kFreePoint.y, skinColour("kit_test_window.png", 0), 2,
                                     "background"}},
                                   "editor-command"));
    if (const char* keep = std::getenv("MAROVIA_KEEP_PNG"))
        std::filesystem::copy_file(shot, std::string(keep) + "/editor-command-screenshot.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

namespace {

TEST(GuiviewCommand, ShowsATreeInsideAnotherProgramsWindow)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    xtest::Client client;
    const Window parent = XCreateSimpleWindow(client.display(), client.root(), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(client.display(), parent);
    XSync(client.display(), False);

    std::string output;
    int code = -1;
    std::thread viewer([&] {
        code = xtest::run({MAROVIA_GUIVIEW_COMMAND, "kit", "--parent", std::to_string(parent), "--quit-after", "2000"},
                          &output);
    });
    // The tree's window appears as the parent's child, at its origin, and paints.
    CRect child;
    SharedPointer<CBitmap> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<Window> children = client.children(parent);
        if (children.size() == 1) {
            child = client.rootRect(children[0]);
            seen = client.capture(parent, kit::kSize);
        }
        if (seen && probe::near(seen->getPixel(kit::kFreePoint.x, kit::kFreePoint.y), skinColour("kit_test_window.png", 0), 2))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    viewer.join();
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(child, kit::kSize);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(probe::probePixels(*seen,
                                   {{kit::kFreePoint.x, kit::kFreePoint.y, skinColour("kit_test_window.png", 0), 2,
                                     "background"},
                                    {centre(kit::kKickRect).x, centre(kit::kKickRect).y, skinColour("kit_test_kick.png", 0),
                                     2, "kick"}},
                                   "guiview-parent"));

    // A window that does not exist: a clear error, no crash.
    EXPECT_EQ(xtest::run({MAROVIA_GUIVIEW_COMMAND, "kit", "--parent", "0x7ffff0"}), 1);
}

}  // namespace
