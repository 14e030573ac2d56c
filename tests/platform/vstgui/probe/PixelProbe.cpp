#include "PixelProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace probe {

using VSTGUI::CBitmap;
using VSTGUI::CColor;
using VSTGUI::CRect;

bool near(const CColor& a, const CColor& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

std::string describe(const CColor& colour)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", colour.red, colour.green, colour.blue, colour.alpha);
    return text;
}

std::string keptPictureFolder()
{
    const char* asked = std::getenv("MAROVIA_KEEP_PNG");
    std::string folder = asked && std::filesystem::is_directory(asked) ? asked : "probe-pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return std::filesystem::absolute(folder).string();
}

namespace {
std::string keep(const CBitmap& picture, const std::string& name)
{
    const std::string path = keptPictureFolder() + "/" + name + ".png";
    return picture.writePNG(path) ? path : "(could not be written)";
}
}  // namespace

std::string keepIfAsked(const CBitmap& picture, const std::string& name)
{
    return std::getenv("MAROVIA_KEEP_PNG") ? keep(picture, name) : std::string();
}

::testing::AssertionResult probePixels(const CBitmap& picture, const std::vector<Expect>& probes,
                                       const std::string& name)
{
    std::ostringstream failures;
    for (const Expect& p : probes) {
        const CColor seen = picture.getPixel(p.x, p.y);
        if (!near(seen, p.colour, p.tolerance))
            failures << "\n  " << p.what << " at (" << p.x << ", " << p.y << "): " << describe(seen) << ", expected "
                     << describe(p.colour) << " +- " << p.tolerance;
    }
    keepIfAsked(picture, name);
    if (failures.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "probes failed in " << keep(picture, name) << failures.str();
}

CRect inkBounds(const CBitmap& picture, const CRect& area, const CColor& background, int tolerance)
{
    CRect bounds;
    bool any = false;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (near(picture.getPixel(x, y), background, tolerance))
                continue;
            if (!any)
                bounds = CRect(x, y, x + 1, y + 1);
            bounds.unite(CRect(x, y, x + 1, y + 1));
            any = true;
        }
    }
    return bounds;
}

}  // namespace probe
