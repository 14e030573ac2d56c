// Draws the product's skin: every image of the table as what it shows, from
// the palette and drawing rules of SkinPalette.h (docs/skin.md), by the art
// words of its row (after "|"). The first plain word names the painter; the
// others are its texts in double quotes (a caption, a title), flags and
// options "key=value".
//
// Looks: a row's frames are looks of one control. "looks=a,b,..." names them
// in frame order; without it a painter takes its own default for the frame
// count (SkinLooks.h). Looks: normal, hover, pressed, on, onhover, onpressed,
// disabled, selected, playing, muted, edited, lit.
//
// Painters (their options in SkinArt.cpp and docs/skin.md):
//   backdrop   a page, dialog or panel background, with panels, wells,
//              displays, lines and titles where its views place controls
//   panel, well, display, popup, field   one surface filling the image
//   button     a push or toggle button with a caption and/or an icon
//   tab        a page tab with its caption and icon
//   icon       an icon alone (a transport, edit or status sign)
//   knob       a film strip of a knob whose pointer turns across its arc
//   fader, handle, track   fader and slider handles, slider tracks
//   led        a lamp (MIDI activity, state)
//   meter      a segment meter, green to amber to red
//   bar        a progress or value bar
//   scroll     a scroll-bar track or thumb
//   row        a list or result row background (start, middle, end, whole)
//   block      a song block or its piece, by part type and look
//   note       a note dot
//   marker     a line or marker (play position, drop, split)
//   text       a text picture
//   cursor     a pointer with a hot spot (black is transparent)
//   key        a keyboard key
//   pad        a drum pad or a pad's selection or colour chip
//   sign       a pill over the kit with a stem to the drum it points at
//   tint       a translucent overlay
//   clear      nothing: fully transparent
//   test       a picture only the widget kit's own tests draw; not in the
//              product's skin
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"

namespace skingen {

// TrueType files of the captions' faces: the kit's Tahoma pair, so that the
// pictures' words look like the views' own.
struct ArtFonts
{
    std::string regular;
    std::string bold;
};

class ArtPainter
{
public:
    explicit ArtPainter(const ArtFonts& fonts);
    ~ArtPainter();
    ArtPainter(const ArtPainter&) = delete;
    ArtPainter& operator=(const ArtPainter&) = delete;

    // False (with error()) when a font could not be opened.
    bool ok() const;
    const std::string& error() const;

    // Whether the product's skin holds the row's image ("test" rows are left
    // out; every other row has art).
    static bool inProduct(const SkinRow& row);

    // The image's pixels, straight alpha, row by row; false and a message
    // ("file:line: ...") when the art is unknown, malformed, or a caption
    // does not fit at the smallest readable size.
    bool paint(const SkinRow& row, std::vector<Rgba>& pixels, std::string& error) const;
    bool writePng(const SkinRow& row, const std::string& path, std::string& error) const;

private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
    std::string error_;
};

}  // namespace skingen
