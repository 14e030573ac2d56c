// The skin generator: its table, the colour-coded frames it draws, and files
// that are the same byte for byte on every run. Written images are read back
// by a PNG decoder of Python's own (zlib), not by the generator's library.
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace {

// The script answers a batch of requests, one per line: a key, then "size" or "pixel", the image's
// path and, for a pixel, its x and y. Answers are looked up by that key, so each test builds keys
// that do not repeat within its batch.
const std::string kPixels = MAROVIA_TEST_DATA_DIR "/pngpixels.py";

// The tests' skin folder that the build drew.
std::string testSkin(const std::string& resource)
{
    // The resource key is the whole file name: a number such as "138" gets no extension, and a
    // named image must be given in the upper case the table stores.
    return std::string(TEST_SKIN) + "/" + resource;
}

// The decoder's answers are doubles, so a colour is widened in the same order, alpha last, and the
// two vectors compare directly.
std::vector<double> rgba(const skingen::Rgba& c)
{
    return {double(c.red), double(c.green), double(c.blue), double(c.alpha)};
}

TEST(SkinTable, RowsRangesAndDefaults)
{
    // The range gives rows 138, 139 and 140, and the row for 139 replaces the range's own instead
    // of adding a fourth; with the six named images that makes nine.
    const skingen::SkinTable table = skingen::parseSkinTable(
        "# comment\n"
        "138..140  24 24 1 flat\n"
        "139       31 45 1 flat   # its own row wins over the range\n"
        "Drums_Tab.png 92 72 2 stacked\n"
        "knob.png  20 60 3 filmstrip\n"   // 20 x 20 frames
        "bar.png   30 16 2 bar3 6 8\n"
        "frame.png 40 30 1 ninepart 10 8 10 8\n"
        "ball.png  40 80 2 alpha 4\n"
        "paint.png 8 8 1 colour 3366cc\n",
        "t");
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty error list.
    ASSERT_TRUE(table.ok()) << table.errors.front();
    ASSERT_EQ(table.rows.size(), 9u);
    EXPECT_EQ(table.find("138")->width, 24);
    EXPECT_EQ(table.find("139")->width, 31);
    EXPECT_EQ(table.find("139")->height, 45);
    EXPECT_EQ(table.find("140")->width, 24);
    // Must be an ASSERT: the next line dereferences what find returns.
    ASSERT_NE(table.find("DRUMS_TAB.PNG"), nullptr) << "file names are upper-cased";
    // The height in a row covers all the frames: 72 over 2 frames is 36 each.
    EXPECT_EQ(table.find("DRUMS_TAB.PNG")->frameHeight(), 36);
    // Six hex digits give red, green and blue; the parser adds an opaque alpha as the lowest byte.
    EXPECT_EQ(table.find("PAINT.PNG")->colour, 0x3366CCFFu);
    EXPECT_EQ(table.find("BALL.PNG")->parameters[0], 4);
}

TEST(SkinTable, BadRowsAreReportedWithTheirLines)
{
    // The second argument of parseSkinTable, here "t", becomes the prefix of each message,
    // followed by the line counted from 1. Some sizes isolate one check: 10 x 60 in 4 film-strip
    // frames divides evenly into 15, but 15 is not the width 10; nine-part margins of 6 and 6
    // exceed a width of 10; an alpha margin of 5 in a 10 px frame leaves radius 0.
    const std::tuple<const char*, const char*> cases[] = {
        {"a.png 10 10", "t:1: expected: key width height frames kind [parameters]"},
        {"a.png 10 x 1 flat", "t:1: width, height and frames must be numbers"},
        {"a.png 10 10 1 round", "t:1: unknown kind 'round'"},
        {"a.png 10 10 1 bar3 4", "t:1: bar3 takes 2 parameters"},
        {"a.png 10 10 3 stacked", "t:1: the height must be a whole multiple of the frame count"},
        {"a.png 10 60 4 filmstrip", "t:1: film-strip frames are square (height = width x frames)"},
        {"a.png 10 9 2 stacked", "t:1: the height must be a whole multiple of the frame count"},
        {"a.png 10 20 2 flat", "t:1: a single picture has one frame"},
        {"a.png 10 10 1 ninepart 6 2 6 2", "t:1: nine-part margins larger than the frame"},
        {"a.png 10 10 1 alpha 5", "t:1: alpha margin leaves no circle"},
        {"a.png 10 10 1 colour 12345", "t:1: bad parameters"},
        {"a.png 0 10 1 flat", "t:1: size out of range"},
        {"a.png 20000 10 1 flat", "t:1: size out of range"},
        {"9..3 10 10 1 flat", "t:1: bad range '9..3'"},
        {"a.png 10 10 1 flat\nA.PNG 10 10 1 flat", "t:2: 'A.PNG' has two rows"},
        {"1..5 10 10 1 flat\n4..6 10 10 1 flat", "t:2: number 4 is in two ranges"},
    };
    for (const auto& [text, message] : cases) {
        const skingen::SkinTable table = skingen::parseSkinTable(text, "t");
        EXPECT_FALSE(table.ok()) << text;
        // EXPECT_FALSE does not stop the test, so this guard keeps front() off an empty list when
        // a bad row was wrongly accepted.
        if (!table.ok()) {
            // Only the first error is compared, so a new check that runs earlier in the parser can
            // change which message is seen here.
            EXPECT_EQ(table.errors.front(), message) << text;
        }
    }
}

// Every image the build made has the size its row gives (the real table).
TEST(SkinGenerator, GeneratedSizesEqualTheTable)
{
    const skingen::SkinTable table = skingen::readSkinTable(SKINGEN_TABLE);
    ASSERT_TRUE(table.ok()) << table.errors.front();
    std::string requests;
    // All the requests go to one run of the script, rather than starting Python once per image.
    for (const skingen::SkinRow& row : table.rows)
        requests += row.resource + " size " + testSkin(row.resource) + "\n";
    const testsupport::ReferenceAnswers sizes = testsupport::runPythonReference(kPixels, requests);
    ASSERT_TRUE(sizes.ok()) << sizes.error;
    for (const skingen::SkinRow& row : table.rows) {
        // The expected height is the whole image's, with all its frames, not that of one frame.
        EXPECT_EQ(sizes.at(row.resource), (std::vector<double> {double(row.width), double(row.height)}))
            << row.resource;
    }
    // The seeded numbered ranges and the named images are all there.
    for (const char* resource : {"138", "207", "300", "337", "600", "647", "1001", "1010", "MIXER_BG.PNG",
                                 "MIDI_EDIT_AMOUNT_KNOB.PNG", "SMALL_KNOB_SPECIAL.PNG", "DRUMS_TAB.PNG"})
        EXPECT_NE(table.find(resource), nullptr) << resource;
}

// One probed pixel tells the frame: each frame's centre has its own colour.
TEST(SkinGenerator, EachFrameCentreHasItsOwnTestColour)
{
    const skingen::SkinTable table = skingen::readSkinTable(SKINGEN_TABLE);
    ASSERT_TRUE(table.ok());
    std::string requests;
    for (const char* resource : {"KIT_TEST_FRAMES.PNG", "DRUMS_TAB.PNG", "141", "MIDI_EDIT_AMOUNT_KNOB.PNG"}) {
        const skingen::SkinRow* row = table.find(resource);
        ASSERT_NE(row, nullptr) << resource;
        // The frames lie one below another, so frame k's centre is k frame heights down plus half
        // of one. In a 92 x 72 image of 2 frames the probes are (46, 18) and (46, 54).
        for (int k = 0; k < row->frames; ++k)
            requests += std::string(resource) + "/" + std::to_string(k) + " pixel " + testSkin(resource) + " "
                + std::to_string(row->width / 2) + " " + std::to_string(k * row->frameHeight() + row->frameHeight() / 2)
                + "\n";
    }
    const testsupport::ReferenceAnswers pixels = testsupport::runPythonReference(kPixels, requests);
    ASSERT_TRUE(pixels.ok()) << pixels.error;
    for (const char* resource : {"KIT_TEST_FRAMES.PNG", "DRUMS_TAB.PNG", "141", "MIDI_EDIT_AMOUNT_KNOB.PNG"}) {
        // No null check is needed here: the loop that built the requests has already asserted the
        // same names.
        const skingen::SkinRow* row = table.find(resource);
        std::set<std::vector<double>> seen;
        for (int k = 0; k < row->frames; ++k) {
            const std::vector<double>& centre = pixels.at(std::string(resource) + "/" + std::to_string(k));
            EXPECT_EQ(centre, rgba(skingen::testColour(resource, k))) << resource << " frame " << k;
            seen.insert(centre);
        }
        // A set drops duplicates, so fewer entries than frames means that two centres look alike.
        EXPECT_EQ(seen.size(), size_t(row->frames)) << resource << ": frames share a colour";
    }
}

// Pieces of bars, parts of nine-part frames and alpha shapes, read back.
TEST(SkinGenerator, PiecesPartsAndAlphaShapesAreWhereTheRowSays)
{
    // One pixel to read back, in coordinates of the whole image rather than of its frame.
    struct Probe
    {
        const char* resource;
        int x;
        int y;
        // Colours are numbered through the whole image, frame times pieces plus piece: the middle
        // of a bar's frame 1 is 1 x 3 + 1 = 4.
        int colourIndex;   // -1: check only the alpha
        int alpha;
    };
    // Several probes sit on either side of a border, so a cap or margin off by one pixel fails:
    // bar columns 5 and 6 straddle the left cap's edge, 21 and 22 the right cap's.
    const Probe probes[] = {
        {"KIT_TEST_BAR.PNG", 5, 4, 0, 255},          // frame 0 left cap (6 px)
        {"KIT_TEST_BAR.PNG", 6, 4, 1, 255},          // middle
        {"KIT_TEST_BAR.PNG", 22, 4, 2, 255},         // right cap (8 px)
        {"KIT_TEST_BAR.PNG", 21, 12, 4, 255},        // frame 1 middle
        {"KIT_TEST_NINEPART.PNG", 9, 7, 0, 255},     // top-left (10 x 8)
        {"KIT_TEST_NINEPART.PNG", 10, 7, 1, 255},    // top
        {"KIT_TEST_NINEPART.PNG", 30, 22, 8, 255},   // bottom-right
        {"KIT_TEST_NINEPART.PNG", 20, 15, 4, 255},   // centre
        {"KIT_TEST_ALPHA.PNG", 20, 20, 0, 255},      // centre of frame 0
        {"KIT_TEST_ALPHA.PNG", 20, 60, 1, 255},      // centre of frame 1
        {"KIT_TEST_ALPHA.PNG", 2, 2, -1, 0},         // transparent margin
        {"KIT_TEST_ALPHA.PNG", 20, 5, -1, 95},       // on the ramp: d = hypot(0.5, 14.5), 255 (16 - d) / 4
    };
    std::string requests;
    // One image is probed at several points, so the key carries the coordinates as well as the
    // name.
    for (const Probe& p : probes)
        requests += std::string(p.resource) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + " pixel "
            + testSkin(p.resource) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    const testsupport::ReferenceAnswers pixels = testsupport::runPythonReference(kPixels, requests);
    ASSERT_TRUE(pixels.ok()) << pixels.error;
    for (const Probe& p : probes) {
        const std::vector<double>& seen =
            pixels.at(std::string(p.resource) + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
        // Stops the test before seen[3] could read past a shorter answer.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[3], p.alpha) << p.resource << " " << p.x << "," << p.y;
        if (p.colourIndex >= 0) {
            EXPECT_EQ(seen, rgba(skingen::testColour(p.resource, p.colourIndex)))
                << p.resource << " " << p.x << "," << p.y;
        }
    }
}

TEST(SkinGenerator, AlphaShapesFollowTheirRamp)
{
    // Built by hand, without the parser and its checks; fields not set here keep the defaults of
    // SkinRow.
    skingen::SkinRow row;
    row.resource = "BALL.PNG";
    row.width = 40;
    row.height = 40;
    row.kind = skingen::Kind::AlphaShape;
    row.parameters[0] = 4;   // radius 16 about (20, 20)
    // Pixel centres at distance d: 255 up to 12, 0 from 16, 255 (16 - d) / 4
    // between; the centre of column 20 lies 0.5 right of the circle's centre.
    EXPECT_EQ(skingen::alphaShapeAt(row, 20, 20), 255);
    // Column 20, row 8 has its centre at (20.5, 8.5), so d = hypot(0.5, 11.5), still inside the
    // full-alpha disc.
    EXPECT_EQ(skingen::alphaShapeAt(row, 20, 8), 255);    // d = 11.51
    // The ramp rounds to the nearest value: 158.8 becomes 159, where truncation would give 158.
    EXPECT_EQ(skingen::alphaShapeAt(row, 20, 6), 159);    // d = 13.51: 158.8
    EXPECT_EQ(skingen::alphaShapeAt(row, 20, 4), 31);     // d = 15.51: 31.4
    EXPECT_EQ(skingen::alphaShapeAt(row, 20, 3), 0);      // d = 16.51
    EXPECT_EQ(skingen::alphaShapeAt(row, 0, 0), 0);
}

TEST(SkinGenerator, ColoursOfAnImageAreAllDifferentAndNeverBlackOrWhite)
{
    const skingen::SkinTable table = skingen::readSkinTable(SKINGEN_TABLE);
    ASSERT_TRUE(table.ok());
    for (const skingen::SkinRow& row : table.rows) {
        // The number of separately coloured pieces in one frame; it must agree with the part
        // numbers that partColour accepts for the kind.
        const int pieces = row.kind == skingen::Kind::NinePart ? 9 : row.kind == skingen::Kind::ThreePieceBar ? 3 : 1;
        std::set<std::tuple<int, int, int>> colours;
        for (int frame = 0; frame < row.frames; ++frame) {
            for (int part = 0; part < pieces; ++part) {
                const skingen::Rgba c = skingen::partColour(row, frame, part);
                // Alpha is left out, so two colours that differ only in alpha count as the same.
                colours.insert({c.red, c.green, c.blue});
                // A colour row takes its colour from the table, which may ask for black or white,
                // so the limits do not apply to it.
                if (row.kind != skingen::Kind::Colour) {
                    EXPECT_GE(std::min({c.red, c.green, c.blue}), 40) << row.resource;
                    EXPECT_LE(std::max({c.red, c.green, c.blue}), 220) << row.resource;
                }
            }
        }
        EXPECT_EQ(colours.size(), size_t(row.frames * pieces)) << row.resource;
    }
}

TEST(SkinGenerator, FramesShowTheirIndexButNotOverTheirCentre)
{
    skingen::SkinRow row;
    row.resource = "F.PNG";
    row.width = 20;
    row.height = 60;
    row.frames = 3;
    row.kind = skingen::Kind::Stacked;
    // The result is one row-major array for the whole image: 20 x 60 pixels, with frame k starting
    // at index k x 400.
    const std::vector<skingen::Rgba> pixels = skingen::paintSkin(row);
    for (int frame = 0; frame < 3; ++frame) {
        const skingen::Rgba colour = skingen::testColour("F.PNG", frame);
        int ink = 0;
        // Counts the pixels of the frame that are not its test colour, which is the ink of the
        // index.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ink += !(pixels[size_t((frame * 20 + y) * 20 + x)] == colour);
        EXPECT_GE(ink, 7) << "frame " << frame << " shows a digit";
        EXPECT_LE(ink, 15) << "frame " << frame << ": only the digit";
        // The centre must stay free of ink because other tests tell frames apart by probing
        // exactly that pixel.
        EXPECT_EQ(pixels[size_t((frame * 20 + 10) * 20 + 10)], colour);
    }
}

TEST(SkinGenerator, TwoRunsWriteIdenticalBytes)
{
    // Two separate folders, so the second run cannot overwrite the files it is compared with.
    testsupport::TempDir first;
    testsupport::TempDir second;
    const std::string program = testsupport::shellQuote(SKINGEN_PROGRAM);
    const std::string table = testsupport::shellQuote(SKINGEN_TABLE);
    ASSERT_EQ(testsupport::runCommand(program + " --test " + table + " " + first.path()).exitCode, 0);
    ASSERT_EQ(testsupport::runCommand(program + " --test " + table + " " + second.path()).exitCode, 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(first.path())) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = testsupport::readFile(entry.path().string());
        EXPECT_EQ(bytes, testsupport::readFile(second.file(name))) << name;
        // The build's own files are a third copy to match, so the options used here must draw the
        // same pictures as the build does.
        EXPECT_EQ(bytes, testsupport::readFile(testSkin(name))) << name << " differs from the build's";
        ++files;
    }
    // The loop sees only files that exist; this count catches a row that produced none. Ranges are
    // already expanded in rows, one file per number.
    EXPECT_EQ(size_t(files), skingen::readSkinTable(SKINGEN_TABLE).rows.size());
}

TEST(SkinGenerator, ABadTableStopsTheGeneratorWithItsMessages)
{
    testsupport::TempDir dir;
    // The good row comes first on purpose: a generator that drew while it read would have written
    // its image before meeting the bad line.
    testsupport::writeFile(dir.file("bad.txt"), "good.png 10 10 1 flat\nbad.png 10\n");
    // The redirection puts the error stream into the captured output, where the message is looked
    // for.
    const testsupport::CommandResult result = testsupport::runCommand(
        testsupport::shellQuote(SKINGEN_PROGRAM) + " --test " + testsupport::shellQuote(dir.file("bad.txt")) + " "
        + dir.path() + " 2>&1");
    EXPECT_EQ(result.exitCode, 1);
    // A search rather than an equality, since the folder's path may stand before the file name.
    EXPECT_NE(result.output.find("bad.txt:2: expected: key width height frames kind [parameters]"),
              std::string::npos)
        << result.output;
    // Looks for the upper-cased name, as that is what the generator would have written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("GOOD.PNG"))) << "nothing is written from a bad table";
}

}  // namespace
