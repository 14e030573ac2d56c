// Draws the colour-coded test skin of the table. Every frame of an image (and
// every piece of a bar or nine-part frame) is one flat test colour, different
// from every other frame and piece of the same image, so one probed pixel
// tells which frame a view drew. Flat, stacked and film-strip frames show
// their index in small digits at their top-left corner, never over their
// centre pixel.
//
// Test colours: with h = FNV-1a hash of the resource name, index i gives
// c = (i + h mod 125) mod 125 and red = 40 + 45 (c mod 5), green = 40 + 45
// ((c / 5) mod 5), blue = 40 + 45 (c / 25): five levels per channel, never
// black or white, 45 apart. Indexes: frame k of flat, stacked and film-strip
// images and of alpha shapes is k; piece p (left, middle, right) of frame k of
// a bar is 3k + p; part p of frame k of a nine-part image is 9k + p, parts in
// the order top-left, top, top-right, left, centre, right, bottom-left,
// bottom, bottom-right.
//
// Cursor pictures: a disc of radius min(width, height) / 2 - 2 about the
// centre in the test colour of index 0, black around it.
//
// Alpha shapes: a circle about the frame's centre (width / 2, frame height /
// 2), radius R = min(width, frame height) / 2 - margin. A pixel whose centre
// lies d from it has alpha 255 for d <= R - 4, 0 for d >= R and round(255
// (R - d) / 4) between. A ring is the same circle less a disc of radius
// R - W + 4 (its hole, with the same ramp), so pixels with d <= R - W are
// transparent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skingen/SkinTable.h"

namespace skingen {

struct Rgba
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const Rgba&) const = default;
};

// Width in pixels of the alpha ramp at the edge of an alpha shape.
inline constexpr double kAlphaRamp = 4.0;

Rgba testColour(std::string_view resource, int index);

// Colour of piece `part` of frame `frame` (part 0 for kinds without pieces).
Rgba partColour(const SkinRow& row, int frame, int part);

// Alpha of pixel (x, y) of a frame of an alpha shape.
uint8_t alphaShapeAt(const SkinRow& row, int x, int yInFrame);

// The image's pixels, row by row, straight (not premultiplied) alpha.
std::vector<Rgba> paintSkin(const SkinRow& row);

// Writes the image as a PNG file; false (and a message) on failure.
bool writeSkinPng(const SkinRow& row, const std::string& path, std::string& error);

}  // namespace skingen
