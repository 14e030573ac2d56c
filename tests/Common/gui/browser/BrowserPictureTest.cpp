// The filter columns and the result list drawn by the headless backend.
#include <gtest/gtest.h>

#include "tests/Common/gui/browser/BrowserScene.h"
#include "platform/vstgui/headless/HeadlessFrame.h"

using namespace VSTGUI;
using namespace browsertest;

namespace {

using BrowserPictureTest = HelperTest;

}  // namespace

TEST_F(BrowserPictureTest, FilterColumnsAndResultsShowTheirMarks)
{
    // The scene gets a frame of its own at kSceneSize instead of the fixture's.
    auto* big = new CFrame(kSceneSize, nullptr, nullptr);
    big->setBackgroundColor(kBlackCColor);
    const std::vector<Headless::PixelExpect> probes = buildBrowserScene(big, provider, panel, helper);
    const Headless::ProbeReport report = Headless::Backend::of(big)->probe(probes, "browser columns");
    // EXPECT rather than ASSERT: after a failed probe the test still gets to keep the picture and
    // to release the frame with forget().
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    Headless::keepIfAsked(*Headless::Backend::of(big)->render(), "browser-columns");
    big->forget();
}
