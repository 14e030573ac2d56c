// The editor in the fake AAX host's window on a private Xvfb: Marovia's own
// editor shows, draws, idles and takes clicks in the window the host made for
// it; the rich test product's window editor turns a click into a parameter
// change that its next chunk carries, and its size requests resize the host's
// window. Pixels are read back from the X server and compared with the skin
// generator's colours, never with pictures of our own drawing.
#include "tests/Common/AAX/AaxKit.h"
#include "tests/Common/AAX/AaxTestRig.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/fake-aax-host/Soak.h"
#include "tools/skingen/SkinTable.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "tests/platform/vstgui/x11/XServer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

struct Pixels
{
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;

    skingen::Rgba at(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2], 255};
    }
};

Pixels capture(fakeaax::FakeEditor& editor)
{
    Pixels screen;
    std::string error;
    editor.pump();
    EXPECT_TRUE(editor.window()->capture(screen.rgb, screen.width, screen.height, error)) << error;
    // Kept for a look when asked.
    if (const char* keep = std::getenv("MAROVIA_KEEP_PNG"); keep && *keep)
        editor.screenshot(std::string(keep) + "/aax-editor-" + std::to_string(screen.width) + ".png", error);
    return screen;
}

bool near(const skingen::Rgba& a, const skingen::Rgba& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance;
}

skingen::Rgba skin(const char* name, int state)
{
    return skingen::testColour(skingen::resourceName(name), state);
}

std::string describe(const skingen::Rgba& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// A left click at a point of the window, in the server's root coordinates.
bool click(fakeaax::FakeEditor& editor, int x, int y)
{
    xtest::Client client;
    const VSTGUI::CRect where = client.rootRect(editor.window()->xid());
    const std::string rx = std::to_string(int(where.left) + x), ry = std::to_string(int(where.top) + y);
    return xtest::xdotool({"mousemove", "--sync", rx, ry}) && xtest::xdotool({"mousedown", "1"})
        && xtest::xdotool({"mouseup", "1"});
}

// The rich test product's window editor, shown by the fake host on a private Xvfb.
class AaxWindowEditor : public ::testing::Test
{
protected:
    static TestProductKnobs windowKnobs()
    {
        TestProductKnobs knobs;
        knobs.windowEditor = true;
        return knobs;
    }

    void SetUp() override
    {
        ASSERT_TRUE(xvfb.ok()) << xvfb.error();
        ASSERT_NE(rig.instrument, nullptr);
        std::string error;
        editor = rig.instance->openEditor({}, error);
        ASSERT_NE(editor, nullptr) << error;
    }

    xtest::Xvfb xvfb;
    RichRig rig{{}, "stereo", windowKnobs()};
    fakeaax::FakeEditor* editor = nullptr;
};

}  // namespace

TEST(AaxEditorWindow, MaroviasEditorShowsDrawsAndTakesClicksInsideTheHostsWindow)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    fakeaax::FakeAaxHost host;
    ASSERT_TRUE(host.load(MAROVIA_AAX_BUNDLE)) << host.error();
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    fakeaax::FakeInstance* instance = host.createInstance(kMaroviaStereo);
    ASSERT_NE(instance, nullptr) << host.error();

    std::string error;
    fakeaax::FakeEditor* editor = instance->openEditor({}, error);
    ASSERT_NE(editor, nullptr) << error;
    EXPECT_EQ(editor->viewSize().horz, 900.0f);
    EXPECT_EQ(editor->viewSize().vert, 660.0f);
    editor->run(400);
    // On a loaded machine one timer round (an expose and a redraw) can take
    // longer than the host's period: the host goes on until it has woken the
    // editor five times, as an idle machine does within those 400 ms.
    for (int round = 0; round < 200 && editor->timerWakeups() < 5; ++round)
        editor->run(fakeaax::FakeEditor::kTimerMs);
    EXPECT_EQ(editor->window()->width(), 900) << "the host sized its window to the view";
    EXPECT_EQ(editor->window()->height(), 660);
    EXPECT_GE(editor->draws(), 1) << "the window's expose reached Draw";
    EXPECT_GE(editor->timerWakeups(), 5);
    {
        xtest::Client client;
        EXPECT_EQ(client.children(editor->window()->xid()).size(), 1u) << "the editor's own window inside the host's";
    }

    const Pixels shown = capture(*editor);
    ASSERT_EQ(shown.width, 900);
    ASSERT_EQ(shown.height, 660);
    std::set<uint32_t> colours;
    size_t unlit = 0;
    for (size_t i = 0; i < shown.rgb.size(); i += 3) {
        colours.insert(uint32_t(shown.rgb[i]) << 16 | uint32_t(shown.rgb[i + 1]) << 8 | shown.rgb[i + 2]);
        unlit += shown.rgb[i] == 0 && shown.rgb[i + 1] == 0 && shown.rgb[i + 2] == 0;
    }
    EXPECT_GE(colours.size(), 8u) << "a blank window";
    EXPECT_LT(unlit, shown.rgb.size() / 3) << "nothing drawn";
    struct Probe
    {
        int x, y;
        const char* image;
        int state;
    };
    const auto check = [](const Pixels& screen, const std::vector<Probe>& probes) {
        for (const Probe& p : probes)
            EXPECT_TRUE(near(screen.at(p.x, p.y), skin(p.image, p.state)))
                << p.image << " state " << p.state << " at " << p.x << "," << p.y << ": "
                << describe(screen.at(p.x, p.y)) << " for " << describe(skin(p.image, p.state));
    };
    // Tabs at x 205, 300, 395, 490, y 9; 92 x 36 each; the follow-host button at (500, 605).
    // The scratch home holds no groove library: the groove database fails and
    // the window turns to the search page once, as the startup prompt does.
    check(shown, {{205 + 46, 9 + 18, "drums_tab.png", 0},
                  {395 + 46, 9 + 18, "search_tab.png", 1},
                  {490 + 46, 9 + 18, "mixer_tab.png", 0},
                  {500 + 25, 605 + 21, "btn_follow_host.png", 1}});

    // The mixer tab, clicked: the mixer page's tab lights, the others stay out.
    ASSERT_TRUE(click(*editor, 490 + 46, 9 + 18));
    editor->run(300);
    check(capture(*editor), {{205 + 46, 9 + 18, "drums_tab.png", 0}, {490 + 46, 9 + 18, "mixer_tab.png", 1}});

    const unsigned long window = editor->window()->xid();
    instance->closeEditor();
    xtest::Client client;
    for (Window w : client.allWindows())
        EXPECT_NE(w, window) << "the host's window is gone";
    EXPECT_TRUE(client.viewableWindowsNamed("fake-aax-host").empty());
}

TEST_F(AaxWindowEditor, AClickOnTheEditorChangesTheInstrumentsStateSeenInItsNextChunk)
{
    ASSERT_EQ(rig.instance->setParameter("pm00", 0.0), AAX_SUCCESS);
    std::vector<char> before;
    ASSERT_EQ(rig.instance->saveChunk(before, kMaroviaChunk), AAX_SUCCESS);
    EXPECT_EQ(std::string(before.data(), 9), "0.000000 ");

    editor->run(200);
    const skingen::Rgba off{200, 60, 40, 255}, on{40, 200, 90, 255};
    EXPECT_TRUE(near(capture(*editor).at(100, 50), off));

    ASSERT_TRUE(click(*editor, 100, 50));
    editor->run(300);
    EXPECT_TRUE(near(capture(*editor).at(100, 50), on));

    std::vector<char> after;
    ASSERT_EQ(rig.instance->saveChunk(after, kMaroviaChunk), AAX_SUCCESS);
    EXPECT_EQ(std::string(after.data(), 9), "1.000000 ");
    EXPECT_EQ(std::string(after.begin() + 9, after.end()), std::string(before.begin() + 9, before.end()))
        << "only the clicked parameter changed";
    // The click went to the host as automation of the parameter too.
    bool requested = false;
    for (const fakeaax::AutomationRequest& request : rig.instance->automation().requests())
        requested = requested || (std::string(request.identifier) == "pm00" && request.value == 1.0);
    EXPECT_TRUE(requested);
}

TEST_F(AaxWindowEditor, TheHostsWindowFollowsTheInstrumentsSizeRequests)
{
    editor->run(100);
    EXPECT_EQ(editor->window()->width(), 800);
    EXPECT_EQ(editor->window()->height(), 600);

    // The editor's frame grows: the request goes through the instance to the container.
    ASSERT_TRUE(rig.instrument->resizeEditor(500, 400));
    editor->run(100);
    ASSERT_FALSE(editor->container()->sizeRequests().empty());
    EXPECT_EQ(editor->container()->sizeRequests().back().horz, 500.0f);
    EXPECT_EQ(editor->container()->sizeRequests().back().vert, 400.0f);
    xtest::Client client;
    VSTGUI::CRect rect = client.rootRect(editor->window()->xid());
    EXPECT_EQ(rect.width(), 500);
    EXPECT_EQ(rect.height(), 400);

    // A plain request: index is the width, value the height.
    rig.instrument->askHost(audioMasterSizeWindow, 640, 480);
    editor->run(60);
    rect = client.rootRect(editor->window()->xid());
    EXPECT_EQ(rect.width(), 640);
    EXPECT_EQ(rect.height(), 480);
    EXPECT_EQ(editor->window()->width(), 640);

    rig.instance->closeEditor();
    const size_t windows = client.allWindows().size();
    rig.instrument->askHost(audioMasterSizeWindow, 300, 200);
    EXPECT_EQ(client.allWindows().size(), windows);
}

// Four instances of the bundle soak for a few seconds of audio while their
// editors open and close (the long run is the ThreadSanitizer program's).
TEST(AaxEditorWindow, AShortSoakWithEditorsAllocatesNothingInRenderAndRestoresEveryChunk)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    fakeaax::SoakOptions options;
    options.seconds = 4.0;
    options.minEditorOpens = 4;
    const fakeaax::SoakReport report = soakWithKit(MAROVIA_AAX_BUNDLE, options);
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.frames, 176400);
    EXPECT_GE(report.editorOpens, 4);
    EXPECT_EQ(report.editorFailures, 0) << report.error;
    EXPECT_GT(report.timerWakeups, 0);
    EXPECT_GT(report.parameterMoves, 0);
    EXPECT_GT(report.chunksRestored, 0);
    EXPECT_EQ(report.chunkFailures, 0);
    EXPECT_EQ(report.chunkMismatches, 0);
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(report.allocatingCalls, 0) << report.allocations.allocations << " allocations";
    }
}
