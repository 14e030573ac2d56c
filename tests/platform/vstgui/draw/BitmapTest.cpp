// Skin images decoded through libpng: every colour form a PNG file can take,
// and broken or hostile files, which give an empty bitmap and one log line.
#include "platform/vstgui/draw/CBitmap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CDrawContext.h"
#include "tests/Common/foundation/LogCapture.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

using namespace VSTGUI;

namespace {

const std::string kForms = MAROVIA_TEST_DATA_DIR "/pngforms.py";

// Writes the forms into dir and answers the pixels each must decode to.
testsupport::ReferenceAnswers writeForms(const testsupport::TempDir& dir, const std::vector<std::string>& forms)
{
    // The script gets one line per form, its name and the target directory with a space between
    // them. Several forms thus need only one run of the script.
    std::string requests;
    for (const std::string& form : forms)
        requests += form + " " + dir.path() + "\n";
    return testsupport::runPythonReference(kForms, requests);
}

// Counts newline characters, so a last line without one is left out: "a\nb" gives 1.
int lineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

TEST(Bitmap, DecodesEveryColourFormToStraightRgba)
{
    testsupport::TempDir dir;
    const std::vector<std::string> forms = {"rgba8", "rgb8", "gray8", "grayalpha8", "palette", "rgba16", "interlaced"};
    const testsupport::ReferenceAnswers expected = writeForms(dir, forms);
    ASSERT_TRUE(expected.ok()) << expected.error;
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        CBitmap bitmap(CResourceDescription(form + ".png"), dir.path().c_str());
        ASSERT_EQ(bitmap.getWidth(), 4);
        ASSERT_EQ(bitmap.getHeight(), 3);
        const std::vector<double>& pixels = expected.at(form);
        // Four columns, three rows and four channels make 48 values. The size is asserted before
        // the loop because the loop reads through a raw pointer.
        ASSERT_EQ(pixels.size(), 4u * 3u * 4u);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Values lie row by row, four to a pixel. For x = 1 and y = 2 the index is (2 * 4
                // + 1) * 4 = 36, so red, green, blue and alpha are values 36 to 39.
                const double* want = &pixels[size_t(y * 4 + x) * 4];
                const CColor seen = bitmap.getPixel(x, y);
                // Straight colours come back through cairo's premultiplied pixels.
                const int tolerance = want[3] == 255 ? 0 : 1;
                EXPECT_NEAR(seen.red, want[0], tolerance) << x << "," << y;
                EXPECT_NEAR(seen.green, want[1], tolerance) << x << "," << y;
                EXPECT_NEAR(seen.blue, want[2], tolerance) << x << "," << y;
                // Alpha isn't changed by premultiplying, so it's compared exactly even where the
                // colours get a tolerance of 1.
                EXPECT_EQ(seen.alpha, want[3]) << x << "," << y;
                EXPECT_EQ(bitmap.getAlpha(x, y), want[3]);
            }
        }
    }
}

TEST(Bitmap, BrokenOrHostileFilesGiveAnEmptyBitmapAndOneLogLine)
{
    struct Case
    {
        const char* form;
        // A part of the expected log line, searched for as a substring, not the whole message.
        const char* reason;
    };
    const Case cases[] = {
        {"truncated", "truncated data"},
        {"huge", "exceeds user limit"},
        {"notpng", "not a PNG file"},
        {"badcrc", "CRC error"},
    };
    testsupport::TempDir dir;
    std::vector<std::string> forms;
    for (const Case& c : cases)
        forms.push_back(c.form);
    ASSERT_TRUE(writeForms(dir, forms).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Made before the bitmap and anew for each case, so errors() holds the lines of this one
        // file and the count below isn't disturbed by earlier cases.
        LogCapture log;
        CBitmap bitmap(CResourceDescription(std::string(c.form) + ".png"), dir.path().c_str());
        EXPECT_EQ(bitmap.getWidth(), 0);
        EXPECT_EQ(bitmap.getHeight(), 0);
        EXPECT_FALSE(bitmap.isLoaded());
        const std::string errors = log.errors();
        // Exactly one line: a silent failure gives 0, and a failure reported at two levels gives
        // 2.
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_NE(errors.find(std::string(c.form) + ".png"), std::string::npos) << errors;
    }
}

TEST(Bitmap, EmptyBitmapsAreValidAndDrawNothing)
{
    CBitmap missing(CResourceDescription("no such image.png"));
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(missing.getAlpha(0, 0), 0);
    // One pixel past the limit on one side only. The height of 1 keeps the area small, so the side
    // length is what makes the bitmap empty.
    CBitmap tooBig(CBitmap::kMaxSide + 1, 1);
    EXPECT_EQ(tooBig.getWidth(), 0);
    CBitmap canvas(8, 8);
    CDrawContext context(&canvas);
    // The canvas was never painted, so a transparent pixel at its centre shows that the empty
    // bitmap left it alone.
    missing.draw(&context, CRect(0, 0, 8, 8));
    EXPECT_EQ(canvas.getPixel(4, 4), kTransparentCColor);
}

TEST(Bitmap, WrittenPngReadsBackPixelForPixel)
{
    testsupport::TempDir dir;
    CBitmap picture(5, 4);
    {
        // The inner block ends the context's life before the picture is written to disk.
        CDrawContext context(&picture);
        context.setFillColor(CColor {10, 200, 30, 255});
        // Covers columns 1 to 3 of rows 1 and 2. With the single half-transparent pixel at 0,0 and
        // the untouched rest, the file holds opaque, translucent and empty pixels.
        context.fillRect(CRect(1, 1, 4, 3));
        context.setFillColor(CColor {200, 0, 100, 128});
        context.fillRect(CRect(0, 0, 1, 1));
    }
    ASSERT_TRUE(picture.writePNG(dir.file("out.png")));
    CBitmap back(CResourceDescription("out.png"), dir.path().c_str());
    ASSERT_EQ(back.getWidth(), 5);
    // Compares with what the picture itself reads back, not with the colours set above. Rounding
    // from premultiplied storage is then the same on both sides, and no tolerance is needed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.getPixel(x, y), picture.getPixel(x, y)) << x << "," << y;
}

}  // namespace
