// The filter columns and the result list in a window of the X11 backend on a
// private Xvfb: the same scene and probes as on the headless backend, read
// back from the server.
#include <gtest/gtest.h>

#include "tests/Common/gui/browser/BrowserScene.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"
#include "tests/platform/vstgui/x11/XServer.h"

using namespace VSTGUI;
using namespace browsertest;

TEST(BrowserOnScreen, FilterColumnsAndResultsShowTheirMarks)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    {
        X11::Backend backend;
        ModelProvider provider;
        FakePanel panel;
        FakeServices services;
        SQLiteDataBrowserHelper helper(nullptr, &provider, &provider, &services);
        helper.setBrowser(&panel);
        auto* frame = new CFrame(kSceneSize, nullptr, nullptr);
        frame->setBackgroundColor(kBlackCColor);
        X11::X11Frame* window = X11::Backend::of(frame);
        ASSERT_NE(window, nullptr);
        const std::vector<Headless::PixelExpect> probes = buildBrowserScene(frame, provider, panel, helper);
        for (int i = 0; i < 30; ++i)
        {
            frame->idle();
            window->connection().waitReadable(10);
        }
        xtest::Client client;
        const auto seen = client.capture(window->window(), kSceneSize);
        EXPECT_TRUE(probe::probePixels(*seen, probes, "browser-columns-x11"));
        frame->forget();
    }
}
