// The instrument's font seam with the widget kit's installer behind it: the
// built-in font resources become the kit's faces.
#include "tests/Common/plugin/LogCapture.h"

#include "platform/vstgui/draw/FontRegistry.h"
#include "plugin/Gorvik.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FontSeam, AddFontsHandsEveryFontResourceToTheKitsInstaller)
{
    VSTGUI::resetInstalledFontsForTesting();
    LogCapture log;
    Gorvik::setFontInstaller(VSTGUI::installFontFromMemory);
    Gorvik::addFonts();
    Gorvik::setFontInstaller(nullptr);
    EXPECT_EQ(VSTGUI::installedFontFaces(),
              (std::vector<std::string> {"Liberation Sans Regular", "Liberation Sans Bold", "Tahoma Regular",
                                         "Tahoma Bold"}));
    const std::string debug = log.debugText();
    for (int id = 1; id <= 4; ++id)
        EXPECT_NE(debug.find("Found Font id: " + std::to_string(id) + "\n"), std::string::npos) << debug;
    EXPECT_EQ(LogCapture::count(debug, "Added font to system\n"), 4);
    EXPECT_EQ(LogCapture::count(debug, "Could not add font"), 0);
}

}  // namespace
