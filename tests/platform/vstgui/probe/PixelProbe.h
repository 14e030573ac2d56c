// Test helper: probes pictures drawn by the widget kit at known coordinates.
// A picture with a failed probe is kept as a PNG (its path is in the failure
// message); with MAROVIA_KEEP_PNG set, every probed picture is kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBitmap.h"
#include "CColor.h"
#include "CRect.h"

namespace probe {

struct Expect
{
    int x;
    int y;
    VSTGUI::CColor colour;
    int tolerance = 1;      // per channel, alpha included
    std::string what;       // names the probe in a failure
};

// Every channel of a and b differs by at most tolerance.
bool near(const VSTGUI::CColor& a, const VSTGUI::CColor& b, int tolerance);

std::string describe(const VSTGUI::CColor& colour);

// Checks every probe of the picture; on a failure keeps the picture as
// <name>.png and names every failed probe.
::testing::AssertionResult probePixels(const VSTGUI::CBitmap& picture, const std::vector<Expect>& probes,
                                       const std::string& name);

// The smallest rectangle holding every pixel of area whose colour differs from
// background by more than tolerance; empty when there is none.
VSTGUI::CRect inkBounds(const VSTGUI::CBitmap& picture, const VSTGUI::CRect& area,
                        const VSTGUI::CColor& background, int tolerance = 0);

// Where pictures are kept: $MAROVIA_KEEP_PNG when it names a folder, else
// probe-pictures/ in the test's build folder.
std::string keptPictureFolder();

// Keeps the picture when MAROVIA_KEEP_PNG is set (to look at it); answers
// its path, or an empty text.
std::string keepIfAsked(const VSTGUI::CBitmap& picture, const std::string& name);

}  // namespace probe
