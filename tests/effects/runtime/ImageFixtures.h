// Test helper: PNG files, ZIP archives and enciphered archives made by Python
// (zlib, zipfile) and the openssl command, and PNG files read back through
// the widget kit's libpng reader, so that no check of the framework's images
// rests on JUCE's own coders alone.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct Pixel
{
    int x, y;
    juce::Colour colour;
};

struct Png
{
    int width = 1, height = 1;
    juce::Colour fill;               // transparent black unless set
    std::vector<Pixel> pixels;       // painted over the fill
    int blocks = 0;                  // each blocks x blocks square its own colour (blockColour)
    bool rgb = false;                // no alpha channel
    bool headerOnly = false;         // a header claiming the size, nothing decodable
};

// The colour of block (bx, by) in a Png with blocks set.
juce::Colour blockColour(int bx, int by);

// A 64 x 64 picture in 8 x 8 blocks, each of its blockColour.
juce::Image blockPicture();

struct Entry
{
    std::string name;
    enum class Kind { png, text, file, folder, zeros, hex } kind = Kind::text;
    Png png;
    std::string text;   // text, file path or hexadecimal bytes
    int64_t zeros = 0;

    static Entry image(std::string name, Png png);
    static Entry textFile(std::string name, std::string text);
    static Entry copyOf(std::string name, std::string path);
    static Entry folder(std::string name);
    static Entry zeroBytes(std::string name, int64_t count);
    static Entry bytes(std::string name, std::string hex);
};

void writePng(const std::string& path, const Png& png);
void writeZip(const std::string& path, const std::vector<Entry>& entries);
// Enciphers the archive (AES-128-CBC, the IV first) and answers the MD5
// digest of the result as hexadecimal text.
std::string encipher(const std::string& in, const std::string& out, const std::string& keyHex,
                     const std::string& ivHex);

// A PNG file's pixels with straight (not premultiplied) colours; 0 x 0 when
// the file cannot be read.
struct ReadPng
{
    int width = 0, height = 0;
    std::vector<juce::Colour> pixels;
    juce::Colour at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
ReadPng readPng(const std::string& path);

// Colours equal within a tolerance per channel (0 ... 255).
bool near(juce::Colour a, juce::Colour b, int tolerance = 2);

// Keeps the pictures a test draws when MAROVIA_KEEP_PNG names a folder (to
// look at them); nothing otherwise.
void keepPicture(const juce::Image& image, const std::string& name);

}  // namespace fixtures

// Prints a colour as #AARRGGBB in test failures.
namespace juce {
inline void PrintTo(const Colour& colour, std::ostream* os)
{
    *os << "#" << colour.toDisplayString(true).toStdString();
}
}  // namespace juce
