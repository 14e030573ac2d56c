// The product's skin as the table draws it: every row of the product an image
// of its size and frames (the build's files read back by a PNG decoder of
// Python's own), frames that differ, no flat picture the table does not ask
// for, captions inside their images, and the table's mistakes reported with
// their lines.
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kPngReader = MAROVIA_TEST_DATA_DIR "/pngpixels.py";

skingen::ArtFonts kitFonts()
{
    return {SKIN_FONT_REGULAR, SKIN_FONT_BOLD};
}

skingen::SkinTable productTable()
{
    skingen::SkinTable table = skingen::readSkinTable(SKINGEN_TABLE);
    EXPECT_TRUE(table.ok()) << (table.ok() ? "" : table.errors.front());
    std::erase_if(table.rows, [](const skingen::SkinRow& row) { return !skingen::ArtPainter::inProduct(row); });
    return table;
}

// The painter of a row, by its first plain word.
std::string painterOf(const skingen::SkinRow& row)
{
    for (const std::string& word : row.art)
        if (!word.empty() && word.front() != '"' && word.find('=') == std::string::npos)
            return word;
    return {};
}

// The relative luminance of an sRGB colour (WCAG 2), channels 0 to 255.
double luminance(double r, double g, double b)
{
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The song block images: 600 to 607 normal, 608 to 615 selected.
bool isSongBlock(const skingen::SkinRow& row)
{
    const int number = std::atoi(row.resource.c_str());
    return row.resource == std::to_string(number) && number >= 600 && number <= 615;
}

std::vector<skingen::Rgba> framePixels(const std::vector<skingen::Rgba>& pixels, const skingen::SkinRow& row, int k)
{
    const size_t size = size_t(row.width) * size_t(row.frameHeight());
    return {pixels.begin() + std::ptrdiff_t(size * size_t(k)), pixels.begin() + std::ptrdiff_t(size * size_t(k + 1))};
}

TEST(ProductSkin, EveryRowOfTheProductIsBuiltAtItsSize)
{
    const skingen::SkinTable table = productTable();
    std::string requests;
    for (const skingen::SkinRow& row : table.rows)
        requests += row.resource + " size " + std::string(PRODUCT_SKIN) + "/" + row.resource + "\n";
    const testsupport::ReferenceAnswers sizes = testsupport::runPythonReference(kPngReader, requests);
    ASSERT_TRUE(sizes.ok()) << sizes.error;
    for (const skingen::SkinRow& row : table.rows)
        EXPECT_EQ(sizes.at(row.resource), (std::vector<double> {double(row.width), double(row.height)}))
            << row.resource;
    // Only the widget kit's own test pictures stay out of the product.
    const skingen::SkinTable all = skingen::readSkinTable(SKINGEN_TABLE);
    for (const skingen::SkinRow& row : all.rows)
        EXPECT_EQ(skingen::ArtPainter::inProduct(row), row.resource.rfind("KIT_TEST_", 0) != 0) << row.resource;
}

// Every look of a control is a picture of its own, and no picture is one
// flat colour unless the row asks for one: "clear", a "tint", a "solid"
// line or a plain colour row.
TEST(ProductSkin, FramesDifferAndOnlyTheRowsThatSaySoAreFlat)
{
    const skingen::SkinTable table = productTable();
    const skingen::ArtPainter painter(kitFonts());
    ASSERT_TRUE(painter.ok()) << painter.error();
    for (const skingen::SkinRow& row : table.rows) {
        std::vector<skingen::Rgba> pixels;
        std::string error;
        ASSERT_TRUE(painter.paint(row, pixels, error)) << error;
        ASSERT_EQ(pixels.size(), size_t(row.width) * size_t(row.height)) << row.resource;
        std::set<std::vector<uint8_t>> frames;
        for (int k = 0; k < row.frames; ++k) {
            std::vector<uint8_t> bytes;
            for (const skingen::Rgba& p : framePixels(pixels, row, k))
                bytes.insert(bytes.end(), {p.red, p.green, p.blue, p.alpha});
            frames.insert(bytes);
        }
        EXPECT_EQ(frames.size(), size_t(row.frames)) << row.resource << ": two frames look the same";
        const std::string kind = painterOf(row);
        const bool flatByTable = row.art.empty() || kind == "clear" || kind == "tint"
            || std::find(row.art.begin(), row.art.end(), "solid") != row.art.end();
        std::set<std::tuple<int, int, int, int>> colours;
        for (const skingen::Rgba& p : pixels) {
            colours.insert({p.red, p.green, p.blue, p.alpha});
            if (colours.size() > 1)
                break;
        }
        if (!flatByTable) {
            EXPECT_GT(colours.size(), 1u) << row.resource << " is one flat colour";
        }
    }
}

// Each caption's ink (the picture with its texts less the picture without
// them) lies inside its frame, a pixel clear of every edge.
TEST(ProductSkin, EveryCaptionFitsItsImage)
{
    const skingen::SkinTable table = productTable();
    const skingen::ArtPainter painter(kitFonts());
    int captions = 0;
    for (const skingen::SkinRow& row : table.rows) {
        skingen::SkinRow bare = row;
        std::erase_if(bare.art, [](const std::string& w) { return !w.empty() && w.front() == '"'; });
        if (bare.art.size() == row.art.size())
            continue;
        // Backgrounds name their boxes for the texts they hold: those go with them.
        if (painterOf(row) == "backdrop")
            std::erase_if(bare.art, [](const std::string& w) {
                return w.rfind("title=", 0) == 0 || w.rfind("label=", 0) == 0 || w.rfind("link=", 0) == 0;
            });
        std::vector<skingen::Rgba> with;
        std::vector<skingen::Rgba> without;
        std::string error;
        ASSERT_TRUE(painter.paint(row, with, error)) << error;
        ASSERT_TRUE(painter.paint(bare, without, error)) << error;
        ++captions;
        const int fh = row.frameHeight();
        for (int k = 0; k < row.frames; ++k) {
            int left = row.width, right = -1, top = fh, bottom = -1;
            for (int y = 0; y < fh; ++y) {
                for (int x = 0; x < row.width; ++x) {
                    const size_t i = size_t(k * fh + y) * size_t(row.width) + size_t(x);
                    if (with[i] == without[i])
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            if (right < 0)
                continue;   // a look that shows no caption
            EXPECT_GE(left, 1) << row.resource << " frame " << k;
            EXPECT_GE(top, 1) << row.resource << " frame " << k;
            EXPECT_LE(right, row.width - 2) << row.resource << " frame " << k;
            EXPECT_LE(bottom, fh - 2) << row.resource << " frame " << k;
        }
    }
    EXPECT_GT(captions, 50);
}

// The song view writes a block's labels in dark grey (30, 30, 30) on its
// header and foot; on every part type's block, normal and selected, they
// keep 4.5:1 (WCAG 2) against each opaque pixel of those bands.
TEST(ProductSkin, SongBlockLabelsReadOnEveryPartType)
{
    const double ink = luminance(30, 30, 30);
    const skingen::SkinTable table = productTable();
    const skingen::ArtPainter painter(kitFonts());
    int blocks = 0;
    for (const skingen::SkinRow& row : table.rows) {
        if (!isSongBlock(row))
            continue;
        std::vector<skingen::Rgba> pixels;
        std::string error;
        ASSERT_TRUE(painter.paint(row, pixels, error)) << error;
        ++blocks;
        double worst = 21.0;
        for (int y = 0; y < row.height; ++y) {
            const bool band = (y >= 4 && y <= 16) || (y >= row.height - 12 && y <= row.height - 4);
            for (int x = 6; band && x < row.width - 6; ++x) {
                const skingen::Rgba& p = pixels[size_t(y) * size_t(row.width) + size_t(x)];
                if (p.alpha < 255)
                    continue;
                worst = std::min(worst, (luminance(p.red, p.green, p.blue) + 0.05) / (ink + 0.05));
            }
        }
        EXPECT_GE(worst, 4.5) << "block image " << row.resource;
    }
    EXPECT_EQ(blocks, 16);
}

// The hits drawn on a song block (note_dot.png; noteDot.png and, for the
// chosen pieces, noteDot_edit.png while a block's play style is edited) stay
// in sight on the bodies of normal and of selected (lit) blocks of every part
// type: some pixel of the dot keeps at least 3:1 (WCAG 2, graphics) against
// the body under it.
TEST(ProductSkin, SongBlockHitsStandOutOnEveryPartType)
{
    const skingen::SkinTable table = productTable();
    const skingen::ArtPainter painter(kitFonts());
    std::vector<std::pair<std::string, std::vector<skingen::Rgba>>> dots;
    std::string error;
    for (const char* name : {"note_dot.png", "noteDot.png", "noteDot_edit.png"}) {
        const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const skingen::SkinRow& r) {
            return r.resource == skingen::resourceName(name);
        });
        ASSERT_NE(row, table.rows.end()) << name;
        dots.emplace_back(name, std::vector<skingen::Rgba>());
        ASSERT_TRUE(painter.paint(*row, dots.back().second, error)) << error;
    }
    int blocks = 0;
    for (const skingen::SkinRow& row : table.rows) {
        if (!isSongBlock(row))
            continue;
        std::vector<skingen::Rgba> pixels;
        ASSERT_TRUE(painter.paint(row, pixels, error)) << error;
        ++blocks;
        // The body where the hits lie: between the header band and the foot.
        const skingen::Rgba& body = pixels[size_t(row.height / 2) * size_t(row.width) + size_t(row.width / 2)];
        const double under = luminance(body.red, body.green, body.blue);
        for (const auto& [name, dot] : dots) {
            double best = 1.0;
            for (const skingen::Rgba& p : dot) {
                const double a = p.alpha / 255.0;
                const double l = luminance(a * p.red + (1 - a) * body.red, a * p.green + (1 - a) * body.green,
                                           a * p.blue + (1 - a) * body.blue);
                best = std::max(best, (std::max(l, under) + 0.05) / (std::min(l, under) + 0.05));
            }
            EXPECT_GE(best, 3.0) << name << " on block image " << row.resource;
        }
    }
    EXPECT_EQ(blocks, 16);
}

TEST(ProductSkin, MenuIconsStandOutOnTheMenusPaper)
{
    // The pop-up menus draw on light paper (242, 242, 242) in black ink: the
    // icons beside their entries need at least 3:1 (WCAG 2, graphics).
    constexpr double kPaper = 242;
    const std::set<std::string> menuIcons = {
        "icon_mute.png",  "icon_unmute.png", "icon_copy.png",          "icon_paste.png",
        "icon_cut.png",   "icon_merge.png",  "icon_remove.png",        "icon_find.png",
        "icon_loop.png",  "icon_rename.png", "icon_use_in_songwright.png", "icon_add_to_user_files.png",
        "icon_edit_play_style.png"};
    const skingen::ArtPainter painter(kitFonts());
    int found = 0;
    for (const skingen::SkinRow& row : productTable().rows) {
        if (std::none_of(menuIcons.begin(), menuIcons.end(),
                         [&](const std::string& name) { return skingen::resourceName(name) == row.resource; }))
            continue;
        ++found;
        std::vector<skingen::Rgba> pixels;
        std::string error;
        ASSERT_TRUE(painter.paint(row, pixels, error)) << error;
        double best = 1.0;   // the icon's strongest stroke over the paper
        for (const skingen::Rgba& p : pixels) {
            const double a = p.alpha / 255.0;
            const auto over = [&](double c) { return a * c + (1 - a) * kPaper; };
            const double l = luminance(over(p.red), over(p.green), over(p.blue));
            const double paper = luminance(kPaper, kPaper, kPaper);
            best = std::max(best, (std::max(l, paper) + 0.05) / (std::min(l, paper) + 0.05));
        }
        EXPECT_GE(best, 3.0) << row.resource;
    }
    EXPECT_EQ(found, int(menuIcons.size()));
}

TEST(ProductSkin, MistakesOfTheArtAreReportedWithTheirRows)
{
    const skingen::ArtPainter painter(kitFonts());
    const std::tuple<const char*, const char*> cases[] = {
        {"a.png 40 20 1 flat", "skins.txt:1: A.PNG: no art: add '| painter ...' to the row"},
        {"a.png 40 20 1 flat | dazzle", "skins.txt:1: A.PNG: unknown painter 'dazzle'"},
        {"a.png 40 40 2 stacked | button looks=normal", "skins.txt:1: A.PNG: looks names 1 looks for 2 frames"},
        {"a.png 40 40 2 stacked | button looks=normal,sparkly", "skins.txt:1: A.PNG: unknown look 'sparkly'"},
        {"a.png 40 20 1 flat | \"A caption far too long for forty pixels\" button",
         "skins.txt:1: A.PNG: the caption \"A caption far too long for forty pixels\" does not fit 32 x 12 px"},
        {"a.png 40 20 1 flat | button icon=unicorn", "skins.txt:1: A.PNG: unknown icon 'unicorn'"},
        {"a.png 40 20 1 flat | button face=mauve", "skins.txt:1: A.PNG: unknown colour face=mauve"},
        {"a.png 90 90 1 flat | backdrop panel=1,2,3", "skins.txt:1: A.PNG: panel takes x,y,w,h[,radius]"},
    };
    for (const auto& [text, message] : cases) {
        const skingen::SkinTable table = skingen::parseSkinTable(text, "t");
        ASSERT_TRUE(table.ok()) << text;
        std::vector<skingen::Rgba> pixels;
        std::string error;
        EXPECT_FALSE(painter.paint(table.rows.front(), pixels, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
    // The table itself refuses an open quote and a "|" without art.
    EXPECT_EQ(skingen::parseSkinTable("a.png 4 4 1 flat | \"open", "t").errors,
              std::vector<std::string> {"t:1: a quote of the art is not closed"});
    EXPECT_EQ(skingen::parseSkinTable("a.png 4 4 1 flat |  # nothing", "t").errors,
              std::vector<std::string> {"t:1: no art after '|'"});
}

// A "#" inside a caption is the caption's; after it, a comment.
TEST(ProductSkin, TextsKeepTheirQuotesAndHashes)
{
    const skingen::SkinTable table =
        skingen::parseSkinTable("a.png 40 20 1 flat | \"C# minor\" button size=9  # a comment\n", "t");
    ASSERT_TRUE(table.ok()) << table.errors.front();
    EXPECT_EQ(table.rows.front().art, (std::vector<std::string> {"\"C# minor\"", "button", "size=9"}));
}

}  // namespace
