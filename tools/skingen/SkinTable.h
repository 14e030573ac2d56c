// The skin generator's table: which skin images exist, how big they are, how
// many looks (frames) they hold and how they are laid out.
//
// One row per image:   key  width  height  frames  kind  [parameters]  | art
//   key     a file name ("mixer_bg.png"), a number (152) or a range of
//           numbers (138..207) that gives every number in it a default row;
//           a row of its own for a number in a range replaces the default.
//   kind    flat          one picture (frames 1)
//           stacked       frames of equal height stacked vertically
//           filmstrip     square frames stacked vertically (a knob)
//           bar3 L R      three pieces side by side: left cap L px, middle,
//                         right cap R px, in every frame
//           ninepart L T R B  nine parts cut by the margins, in every frame
//           alpha M       a circle in every frame with a transparent margin
//                         of M px and an alpha ramp at its edge
//           ring M W      the same circle with a transparent hole: only its
//                         outer W px are opaque (ramps at both edges)
//           colour RRGGBB[AA]  one picture in exactly that colour
//           cursor        a disc of the test colour on black, black being the
//                         transparent colour of cursor pictures (frames 1)
// The kind tells how a view cuts the image and how the test skin colours it.
// After the parameters come "|" and the art: what the product's skin draws
// in the image (SkinArt.h lists the painters and their words). Art words are
// separated by blanks; a text in double quotes is one word. "#" outside
// quotes starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skingen {

enum class Kind
{
    Flat,
    Stacked,
    FilmStrip,
    ThreePieceBar,
    NinePart,
    AlphaShape,
    Ring,
    Colour,
    Cursor,
};

struct SkinRow
{
    std::string resource;   // the built-in resource name: upper-cased file name, or the number
    int width = 0;          // pixels
    int height = 0;         // pixels, all frames
    int frames = 1;
    Kind kind = Kind::Flat;
    int parameters[4] = {}; // bar3: L R; ninepart: L T R B; alpha: margin; ring: margin width
    uint32_t colour = 0;    // colour: 0xRRGGBBAA
    std::vector<std::string> art;   // the art words after "|" (texts keep their quotes)
    int line = 0;           // table line of the row

    int frameHeight() const { return height / frames; }
};

struct SkinTable
{
    std::vector<SkinRow> rows;           // in resource-name order
    std::vector<std::string> errors;     // "file:line: message"

    bool ok() const { return errors.empty(); }
    const SkinRow* find(std::string_view resource) const;
};

// Largest side of a skin image, in pixels.
inline constexpr int kMaxSide = 16384;

// The resource name of a file name or number: the name upper-cased (ASCII).
std::string resourceName(std::string_view nameOrNumber);

SkinTable parseSkinTable(std::string_view text, std::string_view sourceName);
SkinTable readSkinTable(const std::string& path);

}  // namespace skingen
