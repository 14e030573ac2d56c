// Pixel probes of drawn pictures: colours expected at known coordinates,
// checked with a tolerance. A picture with a failed probe is kept as a PNG
// (its path is in the report); with MAROVIA_KEEP_PNG set to a folder, every
// probed picture is kept there.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI::Headless {

struct PixelExpect
{
    int x;
    int y;
    CColor colour;
    int tolerance = 1;      // per channel, alpha included
    std::string what;       // names the probe in a failure
};

struct ProbeReport
{
    bool passed = true;
    std::string failures;      // one line per failed probe
    std::string keptPicture;   // where the picture was kept, if it was
};

// Every channel of a and b differs by at most tolerance.
bool near(const CColor& a, const CColor& b, int tolerance);
std::string describe(const CColor& colour);

ProbeReport checkPixels(const CBitmap& picture, const std::vector<PixelExpect>& probes, const std::string& name);

// The smallest rectangle holding every pixel of area whose colour differs from
// background by more than tolerance; empty when there is none.
CRect inkBounds(const CBitmap& picture, const CRect& area, const CColor& background, int tolerance = 0);

// Where pictures are kept: $MAROVIA_KEEP_PNG when it names a folder, else
// probe-pictures/ in the working folder.
std::string keptPictureFolder();
// Writes the picture there as <name>.png; its path, or a note that it failed.
std::string keepPicture(const CBitmap& picture, const std::string& name);
// Keeps the picture when MAROVIA_KEEP_PNG is set; its path, or an empty text.
std::string keepIfAsked(const CBitmap& picture, const std::string& name);

}  // namespace VSTGUI::Headless
