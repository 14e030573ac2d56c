// Fonts: the kit's installer turns the built-in font resources into faces,
// text widths follow the fonts' own advance tables, and text lands where its
// rectangle and alignment put it.
#include "platform/vstgui/draw/FontRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "tests/Common/foundation/LogCapture.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/support/PythonReference.h"
#include "foundation/Resources.h"

using namespace VSTGUI;

namespace {

// The canvas is filled with this colour and pixels are later compared with it, so a partly covered
// grey edge pixel counts as ink just like a black one.
constexpr CColor kPaper = {255, 255, 255, 255};
constexpr CColor kInk = {0, 0, 0, 255};
const std::string kSentence = "The quick brown fox jumps over the lazy dog";

// The instrument's font seam takes an installer of exactly this shape.
static_assert(std::is_same_v<decltype(&installFontFromMemory), bool (*)(const uint8_t*, size_t)>);

// Starts from an empty registry, so a test does not inherit faces from the one before it. The loop
// order matters, because installedFontFaces() is expected to list the faces in the order of
// resources 1 to 4. The ASSERT macros need a function returning void, and a failed one returns
// from this helper only: the calling test is marked failed but runs on.
void installBuiltInFontsThroughTheInstaller()
{
    resetInstalledFontsForTesting();
    for (int id = 1; id <= 4; ++id) {
        const auto bytes = findResource("TTFont", std::to_string(id));
        ASSERT_FALSE(bytes.empty()) << "TTFont " << id;
        ASSERT_TRUE(installFontFromMemory(bytes.data(), bytes.size())) << "TTFont " << id;
    }
}

// Number of pixels with ink, and their bounds, of a text drawn black on white.
struct Ink
{
    int pixels = 0;
    CRect bounds;
};

// Draws on a fresh canvas at each call, so the results of two calls can be compared directly. The
// name serves only the picture that keepIfAsked may store.
Ink drawnInk(const CFontDesc& font, const std::string& text, const CRect& rect, CHoriTxtAlign align,
             const std::string& name)
{
    // The 120 by 40 size comes back in the pixel loops and in the rectangle given to inkBounds.
    // All three have to change together, or ink is missed or pixels outside the bitmap are read.
    COffscreenContext context(120, 40, kPaper);
    context.setFont(&font);
    context.setFontColor(kInk);
    context.drawString(text, rect, align);
    probe::keepIfAsked(*context.getBitmap(), name);
    Ink ink;
    // The whole canvas is scanned, not just the text rectangle, so ink that strays outside the
    // rectangle is counted too. Each comparison adds 0 or 1.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ink.pixels += context.getBitmap()->getPixel(x, y) != kPaper;
    ink.bounds = probe::inkBounds(*context.getBitmap(), CRect(0, 0, 120, 40), kPaper);
    return ink;
}

TEST(Fonts, InstallerTurnsTheFourFontResourcesIntoFacesThatDrawInk)
{
    installBuiltInFontsThroughTheInstaller();
    // No face is called Arial: a request for that family is served by the Liberation Sans faces,
    // as the drawings below and the file column of the width test show.
    EXPECT_EQ(installedFontFaces(),
              (std::vector<std::string> {"Liberation Sans Regular", "Liberation Sans Bold", "Tahoma Regular",
                                         "Tahoma Bold"}));
    // Zero lets the first family pass the inequality below, since its pixel count is expected to
    // exceed 40. The real comparison happens in the second round, Tahoma against Arial.
    int previous = 0;
    for (const char* family : {"Arial", "Tahoma"}) {
        const Ink regular = drawnInk(CFontDesc(family, 12), "Marovia", CRect(0, 0, 120, 40), kLeftText,
                                     std::string("font-") + family);
        const Ink bold = drawnInk(CFontDesc(family, 12, kBoldFace), "Marovia", CRect(0, 0, 120, 40), kLeftText,
                                  std::string("font-bold-") + family);
        EXPECT_GT(regular.pixels, 40) << family;
        EXPECT_GT(bold.pixels, regular.pixels) << family << ": the bold face has heavier strokes";
        EXPECT_NE(regular.pixels, previous) << "each family draws its own glyphs";
        previous = regular.pixels;
    }
}

TEST(Fonts, InstallingAFaceTwiceKeepsOneAndBadBytesAreRefused)
{
    installBuiltInFontsThroughTheInstaller();
    const auto tahoma = findResource("TTFont", "3");
    // Installing a face that is already there reports success, although the list does not grow. A
    // caller can therefore repeat an installation without treating it as an error.
    EXPECT_TRUE(installFontFromMemory(tahoma.data(), tahoma.size()));
    EXPECT_EQ(installedFontFaces().size(), 4u);

    LogCapture log;
    // The length is chosen to be recognisable: the error message quotes the number of bytes, and
    // the last check looks for exactly this count.
    const std::string garbage(2000, 'x');
    EXPECT_FALSE(installFontFromMemory(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));
    // Null data with zero length is an ordinary refusal with a false result, and like the garbage
    // it leaves the four faces in place.
    EXPECT_FALSE(installFontFromMemory(nullptr, 0));
    EXPECT_EQ(installedFontFaces().size(), 4u);
    EXPECT_NE(log.errors().find("FreeType cannot read these 2000 bytes"), std::string::npos) << log.errors();
}

TEST(Fonts, WithoutInstalledFontsTheKitInstallsTheBuiltInOnes)
{
    resetInstalledFontsForTesting();
    // The measurement itself triggers the installation. Asking for one Tahoma width brings in all
    // four faces, not just the one needed.
    EXPECT_GT(measureStringWidth(CFontDesc("Tahoma", 11), "Tahoma"), 0);
    EXPECT_EQ(installedFontFaces().size(), 4u);
}

// The widths match a layout made from each font file's own tables (Python
// reading cmap, hmtx and the bitmap strikes that Tahoma carries for its small
// sizes), in two runs of the registry and in an offscreen context as in a
// plain one.
TEST(Fonts, StringWidthsFollowTheFontFilesAdvanceTables)
{
    struct Case
    {
        // The key labels the case in the request and is the name under which its answer is looked
        // up, so it must be unique and free of spaces.
        const char* key;
        const char* family;
        int style;
        const char* file;   // the font resource the family stands on
        int size;
    };
    const Case cases[] = {
        {"liberation12", "Arial", kNormalFace, "1", 12},
        {"liberationbold14", "Arial", kBoldFace, "2", 14},
        {"tahoma11", "Tahoma", kNormalFace, "3", 11},
        {"tahomabold9", "Tahoma", kBoldFace, "4", 9},
        {"tahoma14", "Tahoma", kNormalFace, "3", 14},   // no bitmap strike: outlines
    };
    // The sentence travels as hex because the fields of a request are separated by spaces, which
    // the sentence itself contains. For example "The" becomes 546865.
    std::string hex;
    // The unsigned type keeps c >> 4 within 0 to 15. A signed char above 127 would be negative and
    // index before the digit table.
    for (unsigned char c : kSentence) {
        static const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // One line per case, with key, font path, size and hex text in that order, so a single Python
    // run answers all cases. The first line ends in "/1 12 " followed by the hex digits.
    std::string requests;
    for (const Case& c : cases)
        requests += std::string(c.key) + " " + MAROVIA_GENERATED_FONTS "/" + c.file + " " + std::to_string(c.size)
            + " " + hex + "\n";
    const testsupport::ReferenceAnswers reference =
        testsupport::runPythonReference(MAROVIA_TEST_DATA_DIR "/fontwidths.py", requests);
    // Without the reference answers there is nothing to compare with, so the test ends here and
    // shows the script's error.
    ASSERT_TRUE(reference.ok()) << reference.error;

    std::vector<int> firstRun;
    for (int run = 0; run < 2; ++run) {
        // Each run empties and refills the registry, so the second run measures with newly
        // installed faces and cannot simply repeat widths kept from the first.
        installBuiltInFontsThroughTheInstaller();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const CFontDesc font(c.family, c.size, c.style);
            // Must come before the [0] below: a case with no answer would otherwise read past the
            // end of an empty vector.
            ASSERT_EQ(reference.at(c.key).size(), 1u);
            const int width = measureStringWidth(font, kSentence);
            EXPECT_EQ(width, reference.at(c.key)[0]);
            // The canvases are far smaller than the sentence is wide, which shows that a width
            // does not depend on the surface the context draws on.
            CBitmap canvas(10, 10);
            CDrawContext plain(&canvas);
            COffscreenContext offscreen(10, 10);
            plain.setFont(&font);
            offscreen.setFont(&font);
            EXPECT_EQ(plain.getStringWidth(kSentence), width);
            EXPECT_EQ(offscreen.getStringWidth(kSentence), width);
            // Run 0 stores the widths in case order and run 1 looks them up by &c - cases. That
            // index is valid only because c is a reference into the array; a copy would have an
            // unrelated address.
            if (run == 0)
                firstRun.push_back(width);
            else
                EXPECT_EQ(width, firstRun[size_t(&c - cases)]);
        }
    }
}

TEST(Fonts, AnUnknownFamilyIsDrawnInArialAndLoggedOnce)
{
    installBuiltInFontsThroughTheInstaller();
    LogCapture log;
    EXPECT_EQ(measureStringWidth(CFontDesc("No Such Face", 12), kSentence),
              measureStringWidth(CFontDesc("Arial", 12), kSentence));
    // A second request for the missing family, with another text, gives the registry a chance to
    // log the line again.
    measureStringWidth(CFontDesc("No Such Face", 12), "again");
    const std::string debug = log.debug();
    const std::string line = "Font 'No Such Face' is not installed: Arial is drawn instead";
    EXPECT_NE(debug.find(line), std::string::npos) << debug;
    // The first and the last occurrence coincide only if the line appears once. The check before
    // this one is needed too, since find and rfind also agree when the line is absent.
    EXPECT_EQ(debug.find(line), debug.rfind(line));
}

TEST(Fonts, BytesThatAreNotUtf8AreReadAsLatin1)
{
    // No installer runs here. The test uses the faces the registry already holds, or the built-in
    // ones that the first measurement installs into an empty registry.
    const CFontDesc font("Arial", 12);
    // A lone e9 announces a longer UTF-8 sequence that never comes, so it is read as the Latin-1
    // character U+00E9, which UTF-8 writes as c3 a9.
    EXPECT_EQ(sanitizedUtf8("caf\xe9"), "caf\xc3\xa9");
    EXPECT_EQ(sanitizedUtf8("\xc0\xaf"), "\xc3\x80\xc2\xaf");   // an overlong "/" is two characters
    EXPECT_EQ(measureStringWidth(font, "caf\xe9"), measureStringWidth(font, "caf\xc3\xa9"));
    EXPECT_GT(measureStringWidth(font, "still measured"), 0);
}

// Where the ink of a text lands: inside its rectangle, at the aligned edge,
// as wide as its measured width, vertically centred.
TEST(Fonts, TextLandsWhereItsRectangleAndAlignmentPutIt)
{
    installBuiltInFontsThroughTheInstaller();
    const CFontDesc font("Arial", 12);
    const std::string text = "HIH";
    const int width = measureStringWidth(font, text);
    // The rectangle leaves a margin of 10 pixels on each side of the 120 by 40 canvas, so text
    // drawn outside it still leaves visible ink and fails the edge checks.
    const CRect rect(10, 10, 110, 30);
    for (CHoriTxtAlign align : {kLeftText, kCenterText, kRightText}) {
        SCOPED_TRACE(align);
        const Ink ink = drawnInk(font, text, rect, align, "align-" + std::to_string(align));
        ASSERT_FALSE(ink.bounds.isEmpty());
        EXPECT_GE(ink.bounds.left, rect.left);
        EXPECT_LE(ink.bounds.right, rect.right);
        // The measured width is a sum of advances, which include the blank space beside the
        // letters, so the ink may differ from it by a pixel or two.
        EXPECT_NEAR(ink.bounds.width(), width, 2);
        // With a width of 30, for example, the expected left edges are 10, 10 + (100 - 30) / 2 =
        // 45, and 110 - 30 = 80. The integer division may drop half a pixel, which the tolerance
        // of 1 below absorbs.
        const int expectedLeft = align == kLeftText ? rect.left
            : align == kCenterText                  ? rect.left + (rect.width() - width) / 2
                                                    : rect.right - width;
        EXPECT_NEAR(ink.bounds.left, expectedLeft, 1);
        // Capitals stand on the baseline: their ink sits in the middle of the rectangle.
        EXPECT_NEAR((ink.bounds.top + ink.bounds.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 2.5);
    }
}

TEST(Fonts, EllipsisModeCutsTheEndAndKeepsTheInkInside)
{
    installBuiltInFontsThroughTheInstaller();
    COffscreenContext context(120, 40, kPaper);
    context.setFont(kNormalFont);
    context.setFontColor(kInk);
    const std::string longName = "Vintage Funk Kit Brushes Room";
    const CRect rect(5, 5, 65, 25);
    // The rectangle is 60 pixels wide, too narrow for the whole name. The shortened string is
    // kept, because the drawing below is measured against it.
    const std::string shown = context.fitString(longName, rect.width());
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // What precedes the three dots must be an unchanged beginning of the name: characters are cut
    // from the end only.
    EXPECT_EQ(longName.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_LE(context.getStringWidth(shown), rect.width());
    // A text that already fits comes back untouched, without dots.
    EXPECT_EQ(context.fitString("Kit", rect.width()), "Kit");

    // From here drawString does the shortening itself. It receives the full name, and its ink must
    // be as wide as the string fitString returned.
    context.setEllipsisMode(true);
    context.drawString(longName, rect, kLeftText);
    const CRect ink = probe::inkBounds(*context.getBitmap(), CRect(0, 0, 120, 40), kPaper);
    probe::keepIfAsked(*context.getBitmap(), "ellipsis");
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_NEAR(ink.width(), context.getStringWidth(shown), 2);
}

TEST(Fonts, KitFontsHaveTheirSizes)
{
    const CFontRef fonts[] = {kNormalFontVerySmall, kNormalFontSmaller, kNormalFontSmall,
                              kNormalFont,          kNormalFontBig,     kNormalFontVeryBig};
    // Paired by index with the fonts above, so both arrays must keep the same order and the same
    // length as the loop.
    const int sizes[] = {9, 10, 11, 12, 14, 18};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(fonts[i]->getName(), "Arial");
        EXPECT_EQ(fonts[i]->getSize(), sizes[i]);
    }
    // These compare the returned pointers: the same family, size and style give one shared font
    // object, with the case of the family name ignored. A different style gives another object.
    EXPECT_EQ(getNamedFont("Tahoma", 11, kBoldFace), getNamedFont("tahoma", 11, kBoldFace));
    EXPECT_NE(getNamedFont("Tahoma", 11, kBoldFace), getNamedFont("Tahoma", 11));
    EXPECT_EQ(getNamedFont("Tahoma", 11)->getSize(), 11);
}

}  // namespace

namespace {

TEST(Fonts, ItalicLeansAndUnderlineAddsALineWithoutChangingTheWidth)
{
    installBuiltInFontsThroughTheInstaller();
    const CRect rect(10, 5, 110, 35);
    const Ink plain = drawnInk(CFontDesc("Arial", 14), "HIH", rect, kLeftText, "face-plain");
    const Ink italic = drawnInk(CFontDesc("Arial", 14, kItalicFace), "HIH", rect, kLeftText, "face-italic");
    const Ink underlined = drawnInk(CFontDesc("Arial", 14, kUnderlineFace), "HIH", rect, kLeftText, "face-under");
    // Slanting changes the shape of the letters but not their advances, so text keeps its layout
    // when a label turns italic.
    EXPECT_EQ(measureStringWidth(CFontDesc("Arial", 14, kItalicFace), "HIH"),
              measureStringWidth(CFontDesc("Arial", 14), "HIH"));
    EXPECT_GT(italic.bounds.right, plain.bounds.right) << "the tops lean to the right";
    EXPECT_GT(underlined.bounds.bottom, plain.bounds.bottom) << "a line under the baseline";
    EXPECT_GT(underlined.pixels, plain.pixels);
}

}  // namespace

namespace {

TEST(Fonts, BoldIsSynthesisedForAFamilyWithoutABoldFace)
{
    resetInstalledFontsForTesting();
    // Only the regular face is installed. As the registry is then not empty, the kit does not add
    // its built-in fonts, and the bold drawing has no real bold face to use; the count of 1 below
    // confirms it.
    const auto regular = findResource("TTFont", "1");
    ASSERT_TRUE(installFontFromMemory(regular.data(), regular.size()));
    const CRect rect(10, 5, 110, 35);
    const Ink plain = drawnInk(CFontDesc("Arial", 14), "HIH", rect, kLeftText, "synth-plain");
    const Ink bold = drawnInk(CFontDesc("Arial", 14, kBoldFace), "HIH", rect, kLeftText, "synth-bold");
    EXPECT_GT(bold.pixels, plain.pixels);
    EXPECT_EQ(installedFontFaces().size(), 1u);
    // Leaves the registry empty, so that a later test which installs nothing gets the four
    // built-in faces and not this single one.
    resetInstalledFontsForTesting();
}

}  // namespace
