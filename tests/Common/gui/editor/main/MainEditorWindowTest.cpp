// Marovia.so itself in a real window: the test host loads the plug-in, opens
// its editor by effEditOpen in a top-level window on a private Xvfb, probes
// the screenshot on the colour-coded skin, and checks that effEditClose
// takes the plug-in's window away.
#include <gtest/gtest.h>

#include <filesystem>

#include <X11/Xlib.h>

#include "CBitmap.h"
#include "MainEditorTestSupport.h"
#include "PixelProbe.h"
#include "TestHost.h"
#include "TestSupport.h"
#include "VstOpcodes.h"
#include "XServer.h"

namespace {

using namespace VSTGUI;

using maineditortest::skinColour;

using editortest::readPng;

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

TEST(MainEditorWindow, MaroviaOpensItsEditorInAHostWindowAndCloseLeavesNoWindow)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir folder;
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

    // The scratch home holds no groove library: the groove database fails and
    // the window turns to the search page once, as the startup prompt does.
    ASSERT_TRUE(host.screenshotEditor(folder.file("main.png"))) << host.error();
    EXPECT_TRUE(probe::probePixels(*readPng(folder.file("main.png")),
                                   {{205 + 46, 9 + 18, skinColour("drums_tab.png", 0), 2, "drums tab"},
                                    {300 + 46, 9 + 18, skinColour("browser_tab.png", 0), 2, "browser tab"},
                                    {395 + 46, 9 + 18, skinColour("search_tab.png", 1), 2, "search tab lit"},
                                    {490 + 46, 9 + 18, skinColour("mixer_tab.png", 0), 2, "mixer tab"},
                                    {500 + 25, 605 + 21, skinColour("btn_follow_host.png", 1), 2, "follow host"},
                                    {233 + 4, 603 + 12, skinColour("loop_button.png", 0), 2, "loop"},
                                    {271 + 4, 603 + 12, skinColour("stop_button.png", 0), 2, "stop"},
                                    {309 + 4, 603 + 12, skinColour("play_button.png", 0), 2, "play"},
                                    {347 + 45, 603 + 40, skinColour("record_button.png", 0), 2, "record"},
                                    {705 + 70 + 2, 621 + 8, skinColour("vol_fader_small.png", 0), 2,
                                     "volume handle at 0 dB"},
                                    {839 + 27, 15 + 9, skinColour("menu_button.png", 0), 2, "main menu"}},
                                   "main-editor-window"));

    host.dispatch(effEditClose);
    host.editorWindow()->pump();
    EXPECT_EQ(childWindows(host.editorWindow()->xid()), 0);
    EXPECT_TRUE(host.closeEditor());
}

}  // namespace
