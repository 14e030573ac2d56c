/*
 * Builds a JSON request from descriptions of pictures, archives or an encipherment, hands it to a
 * Python script in a temporary file and passes back what the script printed. writePng, writeZip
 * and encipher each fill a root object with one key ("pngs", "zip" or "encipher") and send it
 * through run, which fails the current test if the script does. Pictures come back by another
 * route, VSTGUI's bitmap loader. The colour helpers and the picture keeping need no script.
 */
#include "tests/effects/runtime/ImageFixtures.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fixtures {
namespace {

juce::var colourList(juce::Colour c)
{
    return juce::Array<juce::var>{c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()};
}

juce::var pngSpec(const Png& png)
{
    // The object is created with no owner; the juce::var made from it on return takes a counted
    // reference and frees it with the last copy.
    auto* spec = new juce::DynamicObject();
    spec->setProperty("width", png.width);
    spec->setProperty("height", png.height);
    spec->setProperty("fill", colourList(png.fill));
    spec->setProperty("blocks", png.blocks);
    spec->setProperty("rgb", png.rgb);
    spec->setProperty("header_only", png.headerOnly);
    juce::Array<juce::var> pixels;
    for (const auto& p : png.pixels)
        pixels.add(juce::Array<juce::var>{p.x, p.y, p.colour.getRed(), p.colour.getGreen(), p.colour.getBlue(),
                                          p.colour.getAlpha()});
    spec->setProperty("pixels", pixels);
    return spec;
}

std::string script()
{
    return testsupport::sourceDir() + "/tests/effects/runtime/data/image_fixtures.py";
}

std::string run(const juce::var& spec)
{
    // The process id keeps test programs running side by side apart, the counter separates calls
    // within one of them.
    static int counter = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("marovia-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".json");
    testsupport::writeFile(path.string(), juce::JSON::toString(spec, true).toStdString());
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                                testsupport::shellQuote(script()) + " " +
                                                testsupport::shellQuote(path.string()));
    // The request goes before the exit code is looked at, so a failing script leaves no file
    // behind. EXPECT_EQ does not stop the test, and the caller still gets the output.
    std::filesystem::remove(path);
    EXPECT_EQ(result.exitCode, 0) << "fixture script failed";
    return result.output;
}

}  // namespace

juce::Colour blockColour(int bx, int by)
{
    // 37 and 53 are odd, so red repeats only after 256 columns and green after 256 rows. Block (7,
    // 7) gets red 279 % 256 = 23, green 411 % 256 = 155 and blue 280 % 256 = 24. The cast of 255
    // selects the constructor with an 8-bit alpha instead of the one taking a float.
    return juce::Colour(static_cast<juce::uint8>((bx * 37 + 20) % 256), static_cast<juce::uint8>((by * 53 + 40) % 256),
                        static_cast<juce::uint8>((bx * 11 + by * 29) % 256), static_cast<juce::uint8>(255));
}

juce::Image blockPicture()
{
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixelAt(x, y, blockColour(x / 8, y / 8));
    return image;
}

Entry Entry::image(std::string name, Png png)
{
    Entry e;
    e.name = std::move(name);
    e.kind = Kind::png;
    e.png = std::move(png);
    return e;
}

Entry Entry::textFile(std::string name, std::string text)
{
    Entry e;
    e.name = std::move(name);
    e.kind = Kind::text;
    e.text = std::move(text);
    return e;
}

// The path travels in the text field; the kind alone tells writeZip to send it as "file" and not
// as contents.
Entry Entry::copyOf(std::string name, std::string path)
{
    Entry e = textFile(std::move(name), std::move(path));
    e.kind = Kind::file;
    return e;
}

Entry Entry::folder(std::string name)
{
    Entry e = textFile(std::move(name), "");
    e.kind = Kind::folder;
    return e;
}

Entry Entry::zeroBytes(std::string name, int64_t count)
{
    // Just the count is stored and sent, so a huge entry takes no memory here.
    Entry e = textFile(std::move(name), "");
    e.kind = Kind::zeros;
    e.zeros = count;
    return e;
}

Entry Entry::bytes(std::string name, std::string hex)
{
    Entry e = textFile(std::move(name), std::move(hex));
    e.kind = Kind::hex;
    return e;
}

void writePng(const std::string& path, const Png& png)
{
    auto spec = pngSpec(png);
    // getDynamicObject gives the object that spec shares, not a copy, so the path is part of what
    // the array below holds.
    spec.getDynamicObject()->setProperty("path", juce::String(path));
    auto* root = new juce::DynamicObject();
    root->setProperty("pngs", juce::Array<juce::var>{spec});
    run(root);
}

void writeZip(const std::string& path, const std::vector<Entry>& entries)
{
    juce::Array<juce::var> list;
    for (const auto& entry : entries)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty("name", juce::String(entry.name));
        switch (entry.kind)
        {
            case Entry::Kind::png: e->setProperty("png", pngSpec(entry.png)); break;
            // The text is read up to its first zero byte; contents with such bytes belong in a hex
            // entry.
            case Entry::Kind::text: e->setProperty("text", juce::String::fromUTF8(entry.text.c_str())); break;
            case Entry::Kind::file: e->setProperty("file", juce::String(entry.text)); break;
            case Entry::Kind::folder: e->setProperty("dir", true); break;
            // int64_t can be a different type from juce::int64, which would leave the choice of
            // juce::var constructor ambiguous.
            case Entry::Kind::zeros: e->setProperty("zeros", static_cast<juce::int64>(entry.zeros)); break;
            case Entry::Kind::hex: e->setProperty("raw_hex", juce::String(entry.text)); break;
        }
        list.add(e);
    }
    auto* zip = new juce::DynamicObject();
    zip->setProperty("path", juce::String(path));
    zip->setProperty("entries", list);
    auto* root = new juce::DynamicObject();
    root->setProperty("zip", zip);
    run(root);
}

std::string encipher(const std::string& in, const std::string& out, const std::string& keyHex,
                     const std::string& ivHex)
{
    auto* e = new juce::DynamicObject();
    e->setProperty("in", juce::String(in));
    e->setProperty("out", juce::String(out));
    e->setProperty("key", juce::String(keyHex));
    e->setProperty("iv", juce::String(ivHex));
    auto* root = new juce::DynamicObject();
    root->setProperty("encipher", e);
    // trim takes off the line end around the printed digest, so callers can compare it directly.
    return juce::String(run(root)).trim().toStdString();
}

ReadPng readPng(const std::string& path)
{
    const std::filesystem::path file(path);
    const auto bitmap = VSTGUI::owned(new VSTGUI::CBitmap(VSTGUI::CResourceDescription(file.filename().string()),
                                                          file.parent_path().string().c_str()));
    ReadPng png;
    // The result stays 0 x 0 without pixels. ReadPng::at checks no range, so compare the size
    // before asking for a pixel.
    if (!bitmap || !bitmap->isLoaded())
        return png;
    png.width = bitmap->getWidth();
    png.height = bitmap->getHeight();
    // Row by row, the order in which ReadPng::at computes its index, y * width + x.
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
        {
            const VSTGUI::CColor c = bitmap->getPixel(x, y);
            png.pixels.push_back(juce::Colour(c.red, c.green, c.blue, c.alpha));
        }
    return png;
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    // The 8-bit channels widen to int before the subtraction, so 10 - 12 is -2 and counts as a
    // difference of 2.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

void keepPicture(const juce::Image& image, const std::string& name)
{
    const char* folder = std::getenv("MAROVIA_KEEP_PNG");
    if (folder == nullptr || *folder == 0 || !image.isValid())
        return;
    const juce::File file = juce::File(folder).getChildFile(name + ".png");
    // juce::FileOutputStream writes at the end of an existing file, so a picture from an earlier
    // run has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

}  // namespace fixtures
