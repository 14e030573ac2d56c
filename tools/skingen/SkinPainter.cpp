/*
 * Paints test images in flat colours computed from the resource name, frame and piece, so that a
 * wrong frame or a misplaced edge shows up in a view. paintSkin fills each frame pixel by pixel,
 * asking pieceAt for the piece and partColour for its colour, then changes alpha or background for
 * shapes, rings and cursors. Plain, stacked and film-strip rows also get their frame index
 * printed. writeSkinPng converts the same pixels for cairo. Nothing is random, so a row gives the
 * same image on each run.
 */
#include "tools/skingen/SkinPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace skingen {

namespace {

constexpr int kColourCount = 125;   // 5 levels in each of 3 channels

uint32_t fnv1a(std::string_view text)
{
    // The hash depends on the bytes alone, unlike std::hash, whose values may differ between
    // libraries. The cast to uint8_t gives the same result whether char is signed or not, and the
    // multiplication wraps modulo 2^32.
    uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Digits 0-9 in 3 x 5 cells, one row of three bits per line, top first.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Index digits at the frame's top-left corner, in black or white against the
// frame colour; left out when they would not fit or would cover the centre.
void printIndex(std::vector<Rgba>& pixels, const SkinRow& row, int frame, const Rgba& background)
{
    const int fh = row.frameHeight();
    // One font dot is scale pixels wide: a 48 x 96 frame gets 2, and frames under 48 on their
    // shorter side get 1.
    const int scale = std::max(1, std::min(row.width, fh) / 24);
    const std::string digits = std::to_string(frame);
    // Each digit takes three dots and a gap, less the gap after the last: two digits at scale 2
    // are 14 pixels wide.
    const int textWidth = (4 * int(digits.size()) - 1) * scale;
    const int left = scale;
    const int top = scale;
    const int right = left + textWidth;
    const int bottom = top + 5 * scale;
    const int cx = row.width / 2;
    const int cy = fh / 2;
    if (right + scale > row.width || bottom + scale > fh)
        return;
    // In a 12 x 10 frame the centre is (6, 5). Index 10 would cover x 1 to 7 and y 1 to 5, so it
    // is left out, while index 9 ends at x 3 and is printed.
    if (cx >= left && cx < right && cy >= top && cy < bottom)
        return;
    const int luma = (299 * background.red + 587 * background.green + 114 * background.blue) / 1000;
    const Rgba ink = luma >= 128 ? Rgba {0, 0, 0, 255} : Rgba {255, 255, 255, 255};
    for (size_t d = 0; d < digits.size(); ++d) {
        const uint8_t* glyph = kDigits[digits[d] - '0'];
        for (int gy = 0; gy < 5; ++gy) {
            for (int gx = 0; gx < 3; ++gx) {
                if (!(glyph[gy] & (4 >> gx)))
                    continue;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int x = left + (int(d) * 4 + gx) * scale + sx;
                        // Moves down to the frame's own strip. The fit test above keeps each dot
                        // inside the frame, so the pixel index needs no check.
                        const int y = frame * fh + top + gy * scale + sy;
                        pixels[size_t(y) * size_t(row.width) + size_t(x)] = ink;
                    }
                }
            }
        }
    }
}

// Piece of column x (bar) or part of (x, y) (nine-part) within a frame.
int pieceAt(const SkinRow& row, int x, int yInFrame)
{
    // A bar gives its left and right widths; a nine-part gives left, top, right and bottom. A bar
    // 30 wide with ends of 8 has piece 0 at x 0 to 7, 1 at 8 to 21 and 2 from 22. Nine-part pieces
    // count across, then down, so the centre is 4.
    const int* p = row.parameters;
    if (row.kind == Kind::ThreePieceBar)
        return x < p[0] ? 0 : x < row.width - p[1] ? 1 : 2;
    if (row.kind == Kind::NinePart) {
        const int column = x < p[0] ? 0 : x < row.width - p[2] ? 1 : 2;
        const int band = yInFrame < p[1] ? 0 : yInFrame < row.frameHeight() - p[3] ? 1 : 2;
        return band * 3 + column;
    }
    return 0;
}

// The disc of a cursor picture: 2 px from the picture's nearer edges.
bool insideCursorDisc(const SkinRow& row, int x, int y)
{
    // The 0.5 below measures from pixel centres, which keeps the disc symmetrical. A 32 x 32
    // picture gets a radius of 14.
    const double radius = std::min(row.width, row.height) / 2.0 - 2.0;
    return std::hypot(x + 0.5 - row.width / 2.0, y + 0.5 - row.height / 2.0) <= radius;
}

}  // namespace

Rgba testColour(std::string_view resource, int index)
{
    // The name picks a starting point in the cycle of 125 colours and the index steps on from it,
    // so 125 consecutive indices differ within a resource. Two resources may still share colours.
    const int offset = int(fnv1a(resource) % kColourCount);
    const int c = ((index % kColourCount) + offset) % kColourCount;
    // The base-5 digits of c choose the channel levels: 7 is 2, 1, 0 and gives 130, 85, 40. Levels
    // run from 40 to 220, so no test colour is the black that surrounds a cursor disc.
    return {uint8_t(40 + 45 * (c % 5)), uint8_t(40 + 45 * ((c / 5) % 5)), uint8_t(40 + 45 * (c / 25)), 255};
}

Rgba partColour(const SkinRow& row, int frame, int part)
{
    switch (row.kind) {
    case Kind::Colour:
        return {uint8_t(row.colour >> 24), uint8_t(row.colour >> 16), uint8_t(row.colour >> 8), uint8_t(row.colour)};
    case Kind::ThreePieceBar:
        // Pieces are numbered on through the frames, so part 2 of frame 1 is index 5 and
        // neighbouring pieces get different colours.
        return testColour(row.resource, 3 * frame + part);
    case Kind::NinePart:
        return testColour(row.resource, 9 * frame + part);
    default:
        return testColour(row.resource, frame);
    }
}

uint8_t alphaShapeAt(const SkinRow& row, int x, int yInFrame)
{
    const double fh = row.frameHeight();
    // The first parameter is the margin between the shape and the nearer frame edges.
    const double radius = std::min<double>(row.width, fh) / 2 - row.parameters[0];
    const double d = std::hypot(x + 0.5 - row.width / 2.0, yInFrame + 0.5 - fh / 2);
    auto disc = [d](double r) -> double {
        if (d >= r)
            return 0;
        if (d <= r - kAlphaRamp)
            return 255;
        return 255 * (r - d) / kAlphaRamp;
    };
    double alpha = disc(radius);
    // A ring is the outer disc with an inner one cut out. Alpha is 0 up to radius - parameters[1],
    // climbs to 255 over kAlphaRamp, and falls to 0 again at radius, so parameters[1] is the full
    // width with both ramps.
    if (row.kind == Kind::Ring)
        alpha = std::min(alpha, 255 - disc(radius - row.parameters[1] + kAlphaRamp));
    return uint8_t(std::lround(alpha));
}

// Frames are written at frame * fh, so the frames together must not be taller than row.height.
std::vector<Rgba> paintSkin(const SkinRow& row)
{
    std::vector<Rgba> pixels(size_t(row.width) * size_t(row.height));
    const int fh = row.frameHeight();
    for (int frame = 0; frame < row.frames; ++frame) {
        for (int y = 0; y < fh; ++y) {
            for (int x = 0; x < row.width; ++x) {
                Rgba colour = partColour(row, frame, pieceAt(row, x, y));
                if (row.kind == Kind::AlphaShape || row.kind == Kind::Ring)
                    colour.alpha = alphaShapeAt(row, x, y);
                if (row.kind == Kind::Cursor && !insideCursorDisc(row, x, y))
                    colour = Rgba {0, 0, 0, 255};
                pixels[size_t(frame * fh + y) * size_t(row.width) + size_t(x)] = colour;
            }
        }
        // The index is printed after the frame is filled, or the fill would overwrite it.
        if (row.kind == Kind::Flat || row.kind == Kind::Stacked || row.kind == Kind::FilmStrip)
            printIndex(pixels, row, frame, partColour(row, frame, 0));
    }
    return pixels;
}

bool writeSkinPng(const SkinRow& row, const std::string& path, std::string& error)
{
    const std::vector<Rgba> pixels = paintSkin(row);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, row.width, row.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "no memory for " + row.resource;
        cairo_surface_destroy(surface);
        return false;
    }
    // Flush before touching the memory and mark_dirty after it are what cairo requires around
    // direct pixel access.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < row.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < row.width; ++x) {
            const Rgba& p = pixels[size_t(y) * size_t(row.width) + size_t(x)];
            // cairo keeps premultiplied 0xAARRGGBB words.
            const uint32_t a = p.alpha;
            // Adding 127 rounds to nearest: 85 at alpha 128 is (10880 + 127) / 255 = 43, where
            // plain division gives 42. No channel can exceed its alpha, as premultiplied pixels
            // require.
            out[x] = a << 24 | ((p.red * a + 127) / 255) << 16 | ((p.green * a + 127) / 255) << 8
                | ((p.blue * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace skingen
