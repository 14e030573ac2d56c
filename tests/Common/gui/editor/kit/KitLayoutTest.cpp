// The kit layout text: keys, position lines, picture lookups, the grid for
// kits without a layout and the dump, on small texts over the test kit's
// pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "gui/widgets/CHoverOnOffButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/kit/HitArea.h"
#include "tests/Common/gui/editor/kit/KitPictureFixture.h"
#include "tests/Common/foundation/LogCapture.h"
#include "gui/editor/kit/PadAnimation.h"

using namespace VSTGUI;
using namespace kittest;

namespace {

class KitLayoutText : public KitPicture
{
protected:
    void SetUp() override { ASSERT_TRUE(testkit::writeKitGraphics(kitDir.path(), {"kick", "Snare", "HiHat"})); }

    // Reads text as the kit's layout text; positions kick (pads Rim, Hit),
    // Snare and HiHat.
    void read(const std::string& text)
    {
        KitLayout::Setup setup = setupFor(kitDir.path(), false);
        setup.positions = {{"kick", {"Rim", "Hit"}}, {"Snare", {"Hit", "Rim"}}, {"HiHat", {"Hit", "Rim"}}};
        layout = std::make_unique<KitLayout>(setup);
        layout->readText(text, "KitLayout");
    }

    // An empty (all transparent) picture of that size in the kit's picture
    // folder: a PNG of a few kilobytes however large it is, written row by row.
    void writeBlank(const std::string& file, uint32_t width, uint32_t height)
    {
        std::string png = "\x89PNG\r\n\x1a\n";
        auto chunk = [&png](const char* type, const std::string& data) {
            auto put32 = [&png](uint32_t v) {
                for (int shift = 24; shift >= 0; shift -= 8)
                    png += static_cast<char>((v >> shift) & 0xFF);
            };
            put32(static_cast<uint32_t>(data.size()));
            const std::string body = std::string(type, 4) + data;
            png += body;
            put32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
        };
        std::string header;
        for (uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                header += static_cast<char>((v >> shift) & 0xFF);
        header += std::string("\x08\x06\x00\x00\x00", 5);   // 8 bits, RGBA
        chunk("IHDR", header);
        z_stream z {};
        ASSERT_EQ(deflateInit(&z, Z_BEST_SPEED), Z_OK);
        const std::vector<unsigned char> row(size_t(width) * 4 + 1, 0);   // filter byte, then pixels
        std::string data;
        std::vector<unsigned char> out(1 << 16);
        for (uint32_t y = 0; y <= height; ++y) {
            z.next_in = const_cast<unsigned char*>(row.data());
            z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
            const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                data.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        chunk("IDAT", data);
        chunk("IEND", "");
        testsupport::writeFile(kitDir.file("GraphicsV2/" + file), png);
    }

    LogCapture log;
};

TEST_F(KitLayoutText, KeysAndPositionLinesSetWhatTheySay)
{
    read("Velocity kick Hit 0.5\n"
         "kick 10 20 40 5 6 Bogus AnimOnTop\n"
         "Velocity kick Hit 0.25\n"
         "Velocity kick Shell 0.3\n"
         "SignCoords kick 1 2\n"
         "SignCoords Snare 1 2\n"
         "versioncolor 300 -1 7\n"
         "HihatSliderCoords 33 44\n"
         "Snare 110 20 40 -1 -1 SelectionOnTop\n"
         "SignCoords Snare 1 2 3 4\n"
         "PropCoords Snare 7 9\n");
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("line 1 : No such position: 'kick'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line 4 : No such pad: 'Shell'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line 6 : No such position: 'Snare'"), std::string::npos) << errors;

    CDrumPad* kick = layout->pad("kick");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->getViewSize(), CRect(10, 20, 90, 100));
    EXPECT_EQ(kick->getTag(), 0 * 2048 + 68);
    EXPECT_TRUE(kick->getAnimOnTop());
    EXPECT_FALSE(kick->getSelectionOnTop());
    EXPECT_FLOAT_EQ(kick->articulationScale(1), 0.25f);   // "Hit" is the kick's second pad
    EXPECT_FLOAT_EQ(kick->articulationScale(0), 1.f);
    EXPECT_TRUE(kick->hasSignCoords());
    EXPECT_FALSE(kick->hasSignCoords2());
    EXPECT_EQ(kick->signCoords2(), CPoint(-100, -100));
    EXPECT_EQ(kick->propertiesPoint(), CPoint(5, 6));
    EXPECT_EQ(kick->propertiesButton()->getTooltipText(), "Open/close Instrument Properties");

    CDrumPad* snare = layout->pad("Snare");
    ASSERT_NE(snare, nullptr);
    EXPECT_EQ(snare->getTag(), 1 * 2048 + 68);
    EXPECT_EQ(snare->signCoords2(), CPoint(3, 4));
    EXPECT_EQ(snare->propertiesPoint(), CPoint(7, 9));
    // A negative button position puts the button at the pad's centre.
    EXPECT_EQ(snare->propertiesButtonRect().getTopLeft(), CPoint(40, 40));

    EXPECT_EQ(layout->versionColour(), MakeCColor(44, 255, 7, 255));
    EXPECT_EQ(layout->hihatSliderPos(), CPoint(33, 44));
}

TEST_F(KitLayoutText, PicturesAreLookedUpByTheFileScheme)
{
    read("kick 0 0 40 0 0\nSnare 100 0 40 0 0\nHiHat 200 0 40 0 0\n");
    // Animation pictures 1, 2 and 4: the walk stops at the missing 3.
    EXPECT_EQ(layout->pad("HiHat")->hitImageCount(), 3u);
    EXPECT_EQ(layout->pad("HiHat")->hitViews().size(), 3u);
    EXPECT_EQ(layout->pad("HiHat")->hitViews()[1]->hitAreas().size(), 1u);
    // kick (index 0) has "-unloaded" and "-inactive"; Snare only "-grey" and "-black".
    auto colourAtCentre = [](CBitmap* image) { return image ? image->getPixel(40, 40) : CColor(); };
    EXPECT_EQ(colourAtCentre(layout->pad("Snare")->unloadedImageOf()), colourOf("Snare-grey.png"));
    EXPECT_EQ(colourAtCentre(layout->pad("Snare")->inactiveImage(0)), colourOf("Snare-black.png"));
    EXPECT_EQ(colourAtCentre(layout->pad("kick")->unloadedImageOf()), colourOf("kick-unloaded.png"));
    EXPECT_EQ(colourAtCentre(layout->pad("kick")->inactiveImage(0)), colourOf("kick-inactive.png"));
    // One region per articulation, in the position's pad order.
    ASSERT_EQ(layout->pad("kick")->articulationHitAreas().size(), 2u);
    EXPECT_EQ(layout->pad("kick")->articulationHitAreas()[0]->getTag(), 0 * 2048 + 3);
    EXPECT_EQ(layout->pad("kick")->articulationHitAreas()[1]->getTag(), 1 * 2048 + 3);
}

TEST_F(KitLayoutText, DamagedTextsGiveDefinedResults)
{
    read(std::string("kick\n"                              // no numbers: all 0
                     "Velocity\n"                          // no words at all
                     "Snare 99999999999 -99999999999 -5 0 0\n"
                     "HiHat 1 2 3 4 5 ")
         + std::string(3000, 'x') + "\n"                   // an overlong line is skipped
         + "\"\"\n"                                        // an empty position name
         + "versioncolor 1e9 abc\n");
    CDrumPad* kick = layout->pad("kick");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->getViewSize().getTopLeft(), CPoint(0, 0));
    EXPECT_EQ(kick->getAnimationDuration(), 0);
    EXPECT_EQ(layout->pad("Snare")->getAnimationDuration(), 0);
    ASSERT_NE(layout->pad("Snare"), nullptr);
    EXPECT_EQ(layout->pad("Snare")->getViewSize().getTopLeft(), CPoint(32767, -32767));
    EXPECT_EQ(layout->pad("HiHat"), nullptr);
    EXPECT_EQ(layout->versionColour(), MakeCColor(1, 0, 0, 255));
    EXPECT_NE(log.errors().find("No such position: ''"), std::string::npos) << log.errors();
}

TEST_F(KitLayoutText, KitsWithoutALayoutGetTheGridOnlyWithConveniences)
{
    std::filesystem::remove(kitDir.file("GraphicsV2/KitLayout"));
    for (bool conveniences : {true, false}) {
        SCOPED_TRACE(conveniences);
        KitLayout::Setup setup = setupFor(kitDir.path(), conveniences);
        setup.positions = {{"kick", {}}, {"Snare", {}}, {"Extra", {}, true}, {"HiHat", {}}};
        setup.frameWidth = 320;
        KitLayout grid(setup);
        const int placed = grid.load();
        if (conveniences) {
            EXPECT_EQ(placed, 3);
            EXPECT_EQ(grid.pad("kick")->getViewSize(), CRect(0, 100, 80, 180));
            EXPECT_EQ(grid.pad("Snare")->getViewSize().getTopLeft(), CPoint(150, 100));
            // Past the frame's width the next row starts 150 px further down.
            EXPECT_EQ(grid.pad("HiHat")->getViewSize().getTopLeft(), CPoint(0, 250));
            EXPECT_EQ(grid.pad("Extra"), nullptr);
            EXPECT_EQ(grid.pad("kick")->getAnimationDuration(), 500);
            EXPECT_EQ(log.errors().find("No KitLayout available"), std::string::npos);
        } else {
            EXPECT_EQ(placed, 0);
            EXPECT_NE(log.errors().find("No KitLayout available\n"), std::string::npos);
        }
    }
}

// Pictures from the kit folder are held to a budget: none larger than its
// pad (or, for the pad's own, than the page), at most 32 animation pictures
// a position, 32 M pixels for the whole kit. A refused picture is left out
// with a log line before it is decoded.
TEST_F(KitLayoutText, KitPicturesStayWithinTheirPadsAndTheKitsBudget)
{
    // Eight hit animations of 8192 x 4096 for the 80 x 80 kick, and a Snare
    // whose own picture is wider than the page.
    writeBlank("kick-animation1.png", 8192, 4096);
    for (int i = 2; i <= 8; ++i)
        std::filesystem::copy_file(kitDir.file("GraphicsV2/kick-animation1.png"),
                                   kitDir.file("GraphicsV2/kick-animation" + std::to_string(i) + ".png"));
    writeBlank("Snare-hilite.png", 8192, 80);
    // 40 selection animations of the HiHat.
    for (int i = 1; i <= 40; ++i)
        writeBlank("HiHat-selectanimation" + std::to_string(i) + ".png", 80, 80);
    auto start = std::chrono::steady_clock::now();
    read("kick 0 0 40 0 0\nSnare 100 0 40 0 0\nHiHat 200 0 40 0 0\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_NE(layout->pad("kick"), nullptr);
    EXPECT_EQ(layout->pad("kick")->hitImageCount(), 1u);   // its still picture alone
    EXPECT_EQ(layout->pad("Snare")->getViewSize().getWidth(), 0);
    EXPECT_EQ(layout->pad("HiHat")->selectionAnimationImageCount(), 32u);
    EXPECT_NE(log.errors().find("kick-animation1.png is 8192x4096, larger than its place of 80x2560"),
              std::string::npos)
        << log.errors();
    EXPECT_NE(log.errors().find("Snare-hilite.png is 8192x80, larger than its place of 500x300"), std::string::npos);

    // Strips of 500 x 9600 (32 frames of a pad as large as the page): the
    // seventh goes beyond the kit's 32 M pixels.
    writeBlank("kick-hilite.png", 500, 300);
    writeBlank("kick-animation1.png", 500, 9600);
    for (int i = 2; i <= 8; ++i)
        std::filesystem::copy_file(kitDir.file("GraphicsV2/kick-animation1.png"),
                                   kitDir.file("GraphicsV2/kick-animation" + std::to_string(i) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    start = std::chrono::steady_clock::now();
    read("kick 0 0 40 0 0\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(layout->pad("kick")->hitImageCount(), 1u + 6u);
    EXPECT_NE(log.errors().find("more than 33554432 pixels in all; kick-animation7.png and the rest not shown"),
              std::string::npos)
        << log.errors();
}

TEST_F(KitLayoutText, TheDumpWritesPositionLinesThatReadBack)
{
    read("kick 120 300 0 10 20\nSnare 5 6 40 7 8\n");
    testsupport::TempDir out;
    ASSERT_TRUE(layout->writeKitLayoutDump(out.path()));
    const std::string text = testsupport::readFile(out.file("KitLayout"));
    EXPECT_EQ(text, "\"kick\" 120 300 0 10 20\n\"Snare\" 5 6 40 7 8\n");
    EXPECT_FALSE(layout->writeKitLayoutDump(out.file("missing/folder")));
    // On a full disk the dump fails and the text written before stays.
    read("kick 1 2 0 10 20\n");
    {
        testsupport::FileSizeLimit full(8);
        EXPECT_FALSE(layout->writeKitLayoutDump(out.path()));
    }
    EXPECT_EQ(testsupport::readFile(out.file("KitLayout")), text);
    EXPECT_EQ(testsupport::listFolder(out.path()), std::vector<std::string> {"KitLayout"});

    read(text);
    EXPECT_EQ(layout->pad("Snare")->getViewSize().getTopLeft(), CPoint(5, 6));
}

}  // namespace
