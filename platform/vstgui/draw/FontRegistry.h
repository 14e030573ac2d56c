// The fonts the kit draws with: TrueType or OpenType faces installed from
// bytes in memory (the instrument hands over its built-in font resources) and
// loaded with FreeType. Hinting and antialiasing are fixed, so text renders
// the same pixels on every machine. Only characters the chosen face lacks
// (Chinese, Japanese, Korean groove names) are drawn with a face of the
// system that fontconfig finds for them, instead of as boxes.
// A face's bitmap strikes are drawn at their sizes (Wine's Tahoma has them
// for its small sizes; the outlines of its bold face are not bold, so bold
// Tahoma at sizes without a strike, such as 14, looks regular, only wider).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace VSTGUI {

class CFontDesc;

// Installs one font file held in memory (the bytes are copied). The face is
// then found under its family name, "Arial" standing for "Liberation Sans".
// Installing the same family and weight twice keeps the first. Answers false
// for bytes FreeType cannot read (logged). Has the shape of the instrument's
// font installer.
bool installFontFromMemory(const uint8_t* data, size_t size);

// "Family Style" of every installed face, in installation order.
std::vector<std::string> installedFontFaces();

// Installs the built-in "TTFont" resources 1, 2, ... when no font is installed
// yet (the kit does it itself before its first text, should the instrument
// not have handed its fonts over). Answers the number of installed faces.
size_t ensureFonts();

// Forgets every installed face (tests).
void resetInstalledFontsForTesting();

// The scaled font for a font description (size in pixels, bold from an own
// face or synthesised, italic synthesised as an oblique); a reference the
// caller destroys. A family that is not installed falls back to Arial (logged
// once); null only when no font at all is installed.
cairo_scaled_font_t* createScaledFont(const CFontDesc& font);

// Width in pixels of a UTF-8 text in that font (advance widths, whole pixels).
int measureStringWidth(const CFontDesc& font, std::string_view utf8);

// A text cut where its face changes: runs in the font's own face, and runs
// of characters that face lacks in the system face that has them (in the
// font's size and style). The scaled fonts are the runs' own references.
class TextRuns
{
public:
    struct Run
    {
        cairo_scaled_font_t* font;
        std::string utf8;
        std::string family;   // of the face that draws the run
    };

    TextRuns(const CFontDesc& font, std::string_view utf8);
    ~TextRuns();
    TextRuns(const TextRuns&) = delete;
    TextRuns& operator=(const TextRuns&) = delete;

    const std::vector<Run>& runs() const { return list; }
    bool empty() const { return list.empty(); }
    // The sum of the runs' advances, in pixels.
    double advance() const;

private:
    std::vector<Run> list;
};

// The text as valid UTF-8: bytes that do not form UTF-8 are read as Latin-1
// characters.
std::string sanitizedUtf8(std::string_view text);

}  // namespace VSTGUI
