// The test helpers' second X client, asked about the windows of a program
// that opens and closes them meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/platform/vstgui/x11/XServer.h"

namespace {

// Another program's dialogs come and go while a test waits for one of them
// (or for it to close): a window destroyed between the root's child list
// and the question about it ends neither the question nor the test program.
TEST(XClient, WindowsClosedWhileTheirNamesAreAskedForEndNothing)
{
    xtest::Xvfb server;
    ASSERT_TRUE(server.ok()) << server.error();
    std::atomic<bool> stop {false};
    std::atomic<int> made {0};
    std::thread program([&] {
        Display* dpy = XOpenDisplay(server.display().c_str());
        ASSERT_NE(dpy, nullptr);
        while (!stop) {
            Window windows[20];
            for (Window& w : windows) {
                w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
                XStoreName(dpy, w, "Passing");
                XMapWindow(dpy, w);
            }
            XSync(dpy, False);
            for (const Window w : windows)
                XDestroyWindow(dpy, w);
            XSync(dpy, False);
            made += 20;
        }
        XCloseDisplay(dpy);
    });
    xtest::Client client;
    for (int i = 0; i < 3000 && made < 20000; ++i)
        client.viewableWindowsNamed("Passing");
    stop = true;
    program.join();
    EXPECT_GT(made.load(), 0);
    // The client still answers afterwards.
    EXPECT_TRUE(client.viewableWindowsNamed("Passing").empty());
}

}  // namespace
