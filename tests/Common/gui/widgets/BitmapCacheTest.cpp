// The skin image cache: one image per exact name, found in the caller's
// folder, its Graphics subfolder or the built-in skin, in that order.
#include "gui/widgets/BitmapCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/ImageSource.h"
#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/support/TestSupport.h"

using namespace VSTGUI;

namespace {

constexpr CColor kTopColour = {200, 10, 10, 255};
constexpr CColor kGraphicsColour = {10, 200, 10, 255};

// A flat 6 x 4 picture of one colour written as a PNG file.
void writePicture(const std::string& path, const CColor& colour)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CBitmap picture(6, 4);
    CDrawContext context(&picture);
    context.setFillColor(colour);
    context.fillRect(CRect(0, 0, 6, 4));
    context.flush();
    ASSERT_TRUE(picture.writePNG(path));
}

TEST(BitmapCache, OneImagePerExactName)
{
    BitmapCache cache;
    CBitmap* first = cache.get("drums_tab.png");
    EXPECT_EQ(cache.get("drums_tab.png"), first);
    EXPECT_EQ(first->getNbReference(), 1) << "get hands out the cache's reference";
    EXPECT_EQ(first->getWidth(), 92);
    EXPECT_EQ(first->getHeight(), 72);
    // Another spelling is another entry, though the built-in lookup ignores case.
    CBitmap* upper = cache.get("DRUMS_TAB.png");
    EXPECT_NE(upper, first);
    EXPECT_EQ(upper->getWidth(), 92);
    EXPECT_NE(cache.get("background.png"), cache.get("Background.png"));
    EXPECT_EQ(cache.nameCount(), 4u);
}

TEST(BitmapCache, TheFolderIsNotPartOfTheKey)
{
    testsupport::TempDir a;
    testsupport::TempDir b;
    writePicture(a.file("knob.png"), kTopColour);
    writePicture(b.file("knob.png"), kGraphicsColour);
    BitmapCache cache;
    CBitmap* fromA = cache.get("knob.png", a.path().c_str());
    EXPECT_EQ(cache.get("knob.png", b.path().c_str()), fromA);
    EXPECT_EQ(cache.get("knob.png"), fromA);
    EXPECT_EQ(fromA->getPixel(2, 2), kTopColour);
}

// The folder first, then its Graphics subfolder, then the built-in image.
TEST(BitmapCache, SearchOrderIsFolderThenGraphicsThenBuiltIn)
{
    struct Case
    {
        const char* name;
        bool inFolder;
        bool inGraphics;
        int width;
        CColor centre;
    };
    const Case cases[] = {
        {"both", true, true, 6, kTopColour},
        {"graphics only", false, true, 6, kGraphicsColour},
        {"top only", true, false, 6, kTopColour},
        {"neither: built in", false, false, 92, skinColour("drums_tab.png", 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder;
        if (c.inFolder)
            writePicture(folder.file("drums_tab.png"), kTopColour);
        if (c.inGraphics)
            writePicture(folder.file("Graphics/drums_tab.png"), kGraphicsColour);
        BitmapCache cache;
        CBitmap* image = cache.get("drums_tab.png", folder.path().c_str());
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getPixel(image->getWidth() / 2, image->getHeight() / 4), c.centre);
    }
}

TEST(BitmapCache, NumberedImagesUseFiveDigitFileNames)
{
    testsupport::TempDir folder;
    writePicture(folder.file("Graphics/bmp00150.png"), kGraphicsColour);
    BitmapCache cache;
    CBitmap* fromFolder = cache.getById(150, folder.path().c_str());
    EXPECT_EQ(fromFolder->getWidth(), 6);
    EXPECT_EQ(fromFolder->getPixel(1, 1), kGraphicsColour);
    EXPECT_EQ(cache.getById(150), fromFolder);

    BitmapCache builtIn;
    EXPECT_EQ(builtIn.getById(150)->getWidth(), 45);
    EXPECT_EQ(builtIn.getById(150)->getHeight(), 80);
    // Number 7 is in no folder and no resource.
    CBitmap* seven = builtIn.getById(7, folder.path().c_str());
    EXPECT_EQ(seven->getWidth(), 0);
    EXPECT_EQ(builtIn.idCount(), 2u);
}

TEST(BitmapCache, AnUnknownNameIsAnEmptyBitmapNeverNull)
{
    BitmapCache cache;
    CBitmap* missing = cache.get("no_such_image.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    EXPECT_EQ(cache.get("no_such_image.png"), missing) << "kept like any other image";
    ASSERT_NE(cache.get(nullptr), nullptr);
}

// Both tables start with 8 buckets and double when the entries exceed four per
// bucket; every entry is found again afterwards.
TEST(BitmapCache, TablesGrowPastFourEntriesABucket)
{
    BitmapCache cache;
    std::vector<CBitmap*> byName;
    std::vector<CBitmap*> byId;
    EXPECT_EQ(cache.nameBucketCount(), 8u);
    for (int i = 0; i < 33; ++i) {
        byName.push_back(cache.get(("image" + std::to_string(i) + ".png").c_str()));
        byId.push_back(cache.getById(1000 + 7 * i));
        if (i == 31) {
            EXPECT_EQ(cache.nameBucketCount(), 8u) << "32 entries are four a bucket";
            EXPECT_EQ(cache.idBucketCount(), 8u);
        }
    }
    EXPECT_EQ(cache.nameBucketCount(), 16u);
    EXPECT_EQ(cache.idBucketCount(), 16u);
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(cache.get(("image" + std::to_string(i) + ".png").c_str()), byName[size_t(i)]);
        EXPECT_EQ(cache.getById(1000 + 7 * i), byId[size_t(i)]);
    }
    EXPECT_EQ(cache.nameCount(), 33u);
    EXPECT_EQ(cache.idCount(), 33u);
}

TEST(BitmapCache, RemoveReleasesTheCachesReferenceOnly)
{
    BitmapCache cache;
    CBitmap* kept = cache.get("drums_tab.png");
    CBitmap* numbered = cache.getById(150);
    kept->remember();
    numbered->remember();
    cache.remove(kept);
    cache.remove(numbered);
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(numbered->getNbReference(), 1);
    EXPECT_EQ(cache.nameCount(), 0u);
    EXPECT_EQ(cache.idCount(), 0u);
    EXPECT_NE(cache.get("drums_tab.png"), kept) << "asked again, the image is made anew";
    cache.remove(kept);   // not cached: nothing happens
    EXPECT_EQ(kept->getNbReference(), 1);
    kept->forget();
    numbered->forget();
}

// A folder plus name longer than the limit is never formed: it counts as not
// found (logged once per path) and the built-in image is the answer.
TEST(BitmapCache, OverlongPathsCountAsNotFound)
{
    const std::string folder(kMaxImagePathBytes, 'd');
    LogCapture log;
    BitmapCache cache;
    EXPECT_EQ(cache.get("drums_tab.png", folder.c_str())->getWidth(), 92);
    EXPECT_EQ(cache.get("unknown.png", folder.c_str())->getWidth(), 0);
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("Image path longer than 1024 bytes skipped"), std::string::npos) << errors;
}

}  // namespace
