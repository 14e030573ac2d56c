/*
 * Turns the report of the headless pixel check into a GoogleTest result, so a failed probe shows
 * where the picture was kept and what went wrong.
 */
#include "tests/platform/vstgui/probe/PixelProbe.h"

namespace probe {

::testing::AssertionResult probePixels(const VSTGUI::CBitmap& picture, const std::vector<Expect>& probes,
                                       const std::string& name)
{
    const VSTGUI::Headless::ProbeReport report = VSTGUI::Headless::checkPixels(picture, probes, name);
    if (report.passed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "probes failed in " << report.keptPicture << report.failures;
}

}  // namespace probe
