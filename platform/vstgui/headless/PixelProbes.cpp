/*
 * Compares pixels of a drawn picture with expected colours and writes pictures to disk for a
 * person to look at. checkPixels puts each probe through near, gathers the misses as text, then
 * calls keepPicture after a failure or keepIfAsked after a pass; both end in the folder that
 * keptPictureFolder settles on. inkBounds uses the same colour comparison to find where something
 * was drawn.
 */
#include "platform/vstgui/headless/PixelProbes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace VSTGUI::Headless {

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
    // With an error code passed in, a folder that cannot be created does not throw and end the
    // test here.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return std::filesystem::absolute(folder).string();
}

std::string keepPicture(const CBitmap& picture, const std::string& name)
{
    const std::string path = keptPictureFolder() + "/" + name + ".png";
    return picture.writePNG(path) ? path : "(could not be written)";
}

std::string keepIfAsked(const CBitmap& picture, const std::string& name)
{
    // Being set is enough here: with a value that names no folder, the picture still gets kept, in
    // probe-pictures.
    return std::getenv("MAROVIA_KEEP_PNG") ? keepPicture(picture, name) : std::string();
}

ProbeReport checkPixels(const CBitmap& picture, const std::vector<PixelExpect>& probes, const std::string& name)
{
    ProbeReport report;
    std::ostringstream failures;
    for (const PixelExpect& p : probes) {
        const CColor seen = picture.getPixel(p.x, p.y);
        if (!near(seen, p.colour, p.tolerance))
            failures << "\n  " << p.what << " at (" << p.x << ", " << p.y << "): " << describe(seen) << ", expected "
                     << describe(p.colour) << " +- " << p.tolerance;
    }
    report.failures = failures.str();
    // The loop has no early exit, so one report lists all misses; an empty probe list passes.
    report.passed = report.failures.empty();
    report.keptPicture = report.passed ? keepIfAsked(picture, name) : keepPicture(picture, name);
    return report;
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
            // Right and bottom are exclusive: ink at (4, 7) and (9, 8) gives (4, 7, 10, 9).
            bounds.unite(CRect(x, y, x + 1, y + 1));
            any = true;
        }
    }
    return bounds;
}

}  // namespace VSTGUI::Headless
