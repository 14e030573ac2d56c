/*
 * Draws a drum kit with cairo and writes the pictures, with a text of their places, into a
 * library's GraphicsV2 folder. writeKitPicture plans the kit, paints the stage and hands the
 * placed pieces one by one to writePiece, which crops a piece to its pad, derives its looks from
 * its alpha at rest and returns its layout lines. Float planes carry the looks through the blurs
 * until paintPlane turns them into surfaces. One report, shared with PictureWriter, gathers the
 * counts. The output grows in a partial folder that is renamed into place last. piecesOfLibrary
 * builds the list of pieces from a library's setup.
 */
#include "tools/defaultkit/KitArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>

#include "kit/InstrumentSetup.h"
#include "tools/defaultkit/KitArtColours.h"
#include "tools/defaultkit/KitArtPainter.h"
#include "tools/defaultkit/KitArtStage.h"
#include "kit/Position.h"

namespace kitart {

namespace {

namespace fs = std::filesystem;

// Matches the reach of the widest blur in glowOf: radius 2 run 3 times spreads 2 * 3 = 6 px. A
// larger blur there needs a larger halo here, or the pad cuts the glow off.
constexpr int kHalo = 6;          // px around a piece for its glow and outline
constexpr int kButtonSide = 16;   // the editor's properties button ("drum_option.png", one state)
// The block-editing backdrop covers the window down to the drum chooser's bottom.
constexpr int kEditBackdropHeight = 495;

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A context holds its own reference to its target surface, so the two may be released in either
// order.
struct ContextDeleter
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

Surface makeSurface(int width, int height, cairo_format_t format = CAIRO_FORMAT_ARGB32)
{
    // Sizes below 1 are raised to 1. A new image surface starts fully transparent, which the
    // drawing code relies on, as it never clears one.
    return Surface(cairo_image_surface_create(format, std::max(width, 1), std::max(height, 1)));
}

// Values 0 … 1 per pixel, row by row.
struct Plane
{
    // Pixel (x, y) sits at y * width + x, so in a plane 10 wide (3, 2) is element 23. Neither form
    // of at() checks its range. Planes of the same size can be combined element by element through
    // v, as the glow code does.
    int width = 0, height = 0;
    std::vector<float> v;
    Plane(int w, int h, float fill = 0.f) : width(w), height(h), v(size_t(w) * size_t(h), fill) {}
    float& at(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
};

Plane alphaOf(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Rows lie stride bytes apart, which can be more than the pixels need, so a row's start is
    // found from the stride and not from the width.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // An A8 surface has one byte per pixel. Any other format is read as ARGB32, whose alpha is the
    // top byte of a native 32-bit word.
    const bool a8 = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8;
    Plane out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.at(x, y) = a8 ? data[size_t(y) * size_t(stride) + size_t(x)] / 255.f
                              : float(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] >> 24)
                                    / 255.f;
    return out;
}

// A box blur of the given radius, run `passes` times both ways (three
// passes come close to a gaussian).
Plane blur(const Plane& in, int radius, int passes)
{
    // The horizontal run reads a and writes b, the vertical one reads b and writes back to a.
    // Blurring within one plane would mix values already blurred into the next sums.
    Plane a = in, b(in.width, in.height);
    // The divisor stays 2 * radius + 1 at the borders too, so whatever lies outside the plane
    // counts as 0 and a shape touching the border fades there.
    const float scale = 1.f / float(2 * radius + 1);
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                float sum = 0;
                for (int d = -radius; d <= radius; ++d) {
                    const int xx = x + d;
                    if (xx >= 0 && xx < a.width)
                        sum += a.at(xx, y);
                }
                b.at(x, y) = sum * scale;
            }
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                float sum = 0;
                for (int d = -radius; d <= radius; ++d) {
                    const int yy = y + d;
                    if (yy >= 0 && yy < a.height)
                        sum += b.at(x, yy);
                }
                a.at(x, y) = sum * scale;
            }
    }
    return a;
}

float clamp01(float v)
{
    return std::clamp(v, 0.f, 1.f);
}

// A picture of one colour per pixel and an alpha plane.
Surface paintPlane(const Plane& alpha, const std::function<colours::Colour(int, int)>& colour)
{
    Surface s = makeSurface(alpha.width, alpha.height);
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < alpha.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < alpha.width; ++x) {
            const float a = clamp01(alpha.at(x, y));
            const colours::Colour c = colour(x, y);
            // ARGB32 keeps premultiplied colours, so a channel is scaled by alpha before it is
            // stored. With a = 0.5 and red = 0.8 the pixel gets alpha 128 and red 102.
            auto channel = [a](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * a * 255.0)); };
            row[x] = uint32_t(std::lround(a * 255.f)) << 24 | channel(c.red) << 16 | channel(c.green) << 8
                | channel(c.blue);
        }
    }
    // cairo has to be told that the pixels were changed directly, just as the flush above settles
    // its own pending drawing first.
    cairo_surface_mark_dirty(s.get());
    return s;
}

// The looks every piece derives from its picture at rest (its alpha plane).
struct Glow
{
    Plane inner;    // the piece's own pixels
    Plane edge;     // a band just inside its outline
    Plane outer;    // a halo just outside it
};

// Both bands come from blurs that cross the outline: the blurred shape leaks outwards, the blurred
// inverse leaks inwards. Multiplying by 1 - shape or by shape then keeps the leak on its own side.
Glow glowOf(const Plane& shape)
{
    Glow g {shape, Plane(shape.width, shape.height), Plane(shape.width, shape.height)};
    const Plane spread = blur(shape, 2, 3);
    Plane inverse(shape.width, shape.height);
    for (size_t i = 0; i < shape.v.size(); ++i)
        inverse.v[i] = 1.f - shape.v[i];
    const Plane inward = blur(inverse, 1, 2);
    for (size_t i = 0; i < shape.v.size(); ++i) {
        // Beside a long straight outline the first pixel outside has a spread of 53/125 = 0.424,
        // which the factor lifts to about 0.93; the halo ends after six pixels.
        g.outer.v[i] = clamp01(2.2f * spread.v[i]) * (1.f - shape.v[i]);
        // The first pixel inside such an outline gets 2.5 * 3/9 = 0.83 and the second 2.5 * 1/9 =
        // 0.28, so the band is two pixels wide. Where the plane's border cuts the piece there is
        // no band, as outside counts as 0 in the inverse as well.
        g.edge.v[i] = shape.v[i] * clamp01(2.5f * inward.v[i]);
    }
    return g;
}

// Lit: the piece glows in the accent, its outline brightest.
Plane litAlpha(const Glow& g)
{
    Plane a(g.inner.width, g.inner.height);
    // By the figures in glowOf, deep inside the piece this gives 0.5, just inside a straight
    // outline about 0.87 and just outside it about 0.79.
    for (size_t i = 0; i < a.v.size(); ++i)
        a.v[i] = clamp01(0.5f * g.inner.v[i] + 0.45f * g.edge.v[i] + 0.85f * g.outer.v[i]);
    return a;
}

colours::Colour litColour(const Glow& g, int x, int y)
{
    // A warm light, whiter at the outline.
    const float rim = clamp01(g.edge.at(x, y) + g.outer.at(x, y));
    // The second mix starts from the first one's result: with rim = 0 the colour is 0.3 of the way
    // to the light accent, with rim = 1 it is 0.3 + 0.6 * 0.7 = 0.72 of the way.
    return colours::mix(colours::mix(colours::kAccent, colours::kAccentLight, 0.3), colours::kAccentLight, 0.6 * rim);
}

// Right and bottom are exclusive, so a single pixel at x = 5 gives left 5, right 6 and width 1. A
// fresh box is inside out: it counts as empty, and the first min and max against it take over the
// other value.
struct PixelBox
{
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The pixels a drawing covers, in window coordinates.
PixelBox coverage(const std::function<void(cairo_t*)>& draw)
{
    // A8 is enough because just the alpha matters here. The surface has the window's size, so
    // anything drawn beyond the window does not count.
    Surface s = makeSurface(kWindowWidth, kWindowHeight, CAIRO_FORMAT_A8);
    Context cr(cairo_create(s.get()));
    draw(cr.get());
    cr.reset();
    const Plane a = alphaOf(s.get());
    PixelBox box;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) > 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Primary zones are not filled as masks in writePiece; the first one with a usable name gets what
// the secondary zones leave over.
bool isPrimary(Zone zone)
{
    return zone == Zone::Whole || zone == Zone::Head || zone == Zone::Bow || zone == Zone::Closed;
}

// A name that can stand in a file name as one part of a path.
bool plainName(const std::string& name)
{
    // Quotes are refused because names are written between double quotes in the layout text,
    // slashes and dot names because they would lead to another folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos
        && name != "." && name != ".." && name.find('"') == std::string::npos;
}

// How far the animation swings for an articulation (the layout's "Velocity"):
// a ride sways less than a crash, its bell less again, a hi-hat only shivers.
double swingOf(PieceKind kind, Zone zone)
{
    // Tested before the kind, so the bell of a ride swings 0.4 and not 0.6.
    if (zone == Zone::Bell)
        return 0.4;
    switch (kind) {
    case PieceKind::Ride: return 0.6;
    case PieceKind::HiHat: return 0.45;
    default: return 1.0;
    }
}

// Holds a reference to the caller's report, which must outlive it. Pictures count there once they
// are written; after a failed write the reason waits in failure for the caller to pass on.
class PictureWriter
{
public:
    PictureWriter(fs::path folder, KitPictureReport& report) : folder(std::move(folder)), report(report) {}

    bool write(cairo_surface_t* s, const std::string& name)
    {
        const fs::path path = folder / name;
        if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
            failure = "cannot write " + path.string();
            return false;
        }
        ++report.files;
        report.pixels += (long long)cairo_image_surface_get_width(s) * cairo_image_surface_get_height(s);
        return true;
    }

    fs::path folder;
    KitPictureReport& report;
    std::string failure;
};

std::string number(double v)
{
    // Rounds to the nearest whole number, halves away from zero: 12.5 becomes 13.
    return std::to_string(int(std::lround(v)));
}

}  // namespace

namespace {

// What one piece adds to the layout text: its position line and the lines
// that name it afterwards.
struct LayoutEntry
{
    // Still empty after a successful writePiece when the piece drew nothing; writeKitPicture then
    // lists the position as left out instead of adding it to the layout.
    std::string line;
    std::string extras;
};

// The pad of a piece: everything any frame covers, with room for the glow,
// inside the stage (window coordinates).
PixelBox padBox(const PiecePainter& painter)
{
    PixelBox box;
    // The box is the union over all frames, so a swinging cymbal stays within its pad and one box
    // serves the still picture, the animation and the derived looks alike.
    for (int f = 0; f < painter.frameCount(); ++f) {
        const PixelBox b = coverage([&](cairo_t* cr) { painter.drawFrame(cr, f); });
        box.left = std::min(box.left, b.left);
        box.top = std::min(box.top, b.top);
        box.right = std::max(box.right, b.right);
        box.bottom = std::max(box.bottom, b.bottom);
    }
    if (box.empty())
        return box;
    box.left = std::max(0, box.left - kHalo);
    // The halo may not push the pad out of the stage: a left edge at 3 becomes 0, not -3. Near a
    // border the glow therefore has less room.
    box.top = std::max(kStageTop, box.top - kHalo);
    box.right = std::min(kWindowWidth, box.right + kHalo);
    box.bottom = std::min(kStageBottom, box.bottom + kHalo);
    return box;
}

// Draws into a surface the size of the pad, frame `frame` of a strip below.
void enterPad(cairo_t* cr, const PixelBox& box, int frame)
{
    // Painters draw in window coordinates. With a box top of 100 and a height of 80, frame 2
    // shifts by -100 + 160 = 60, so window row 100 lands on strip row 160. The clip, set after the
    // shift, keeps a frame from spilling into its neighbours. Shift and clip add up, so a frame
    // needs a fresh context.
    cairo_translate(cr, -box.left, -box.top + frame * box.height());
    cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
    cairo_clip(cr);
}

// The piece at rest, greyed and dark.
Surface greyed(cairo_surface_t* rest)
{
    const int w = cairo_image_surface_get_width(rest), h = cairo_image_surface_get_height(rest);
    Surface out = makeSurface(w, h);
    cairo_surface_flush(rest);
    const unsigned char* src = cairo_image_surface_get_data(rest);
    unsigned char* dst = cairo_image_surface_get_data(out.get());
    // One stride serves both surfaces because they have the same width and format; the picture at
    // rest must therefore be ARGB32.
    const int stride = cairo_image_surface_get_stride(rest);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t px = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(stride))[x];
            uint32_t& target = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride))[x];
            const double a = (px >> 24) / 255.0;
            // Clear pixels are settled here, since the grey below is divided by alpha.
            if (a <= 0) {
                target = 0;
                continue;
            }
            // cairo keeps premultiplied colours.
            const double grey = (0.3 * ((px >> 16) & 0xff) + 0.59 * ((px >> 8) & 0xff) + 0.11 * (px & 0xff)) / 255.0 / a;
            const colours::Colour c = colours::mix({grey, grey, grey}, colours::kBackdrop, 0.55);
            auto channel = [a](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
            target = (px & 0xff000000u) | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
        }
    cairo_surface_mark_dirty(out.get());
    return out;
}

// Every picture of one piece and its layout entry; false (the reason in
// out.failure) when a file cannot be written. A piece that draws nothing
// leaves the entry empty.
bool writePiece(PictureWriter& out, const PlacedPiece& p, const KitPiece& piece, const std::vector<ZoneOwner>& own,
                const std::vector<Zone>& zones, LayoutEntry& entry)
{
    const PiecePainter painter(p, zones);
    const PixelBox box = padBox(painter);
    if (box.empty())
        return true;
    const int w = box.width(), h = box.height(), frames = painter.frameCount();
    const std::string& P = piece.position;

    // The still picture with its hit animation below it, and the piece at rest.
    Surface strip = makeSurface(w, h * frames);
    for (int f = 0; f < frames; ++f) {
        Context cr(cairo_create(strip.get()));
        enterPad(cr.get(), box, f);
        painter.drawFrame(cr.get(), f);
    }
    // The looks are derived from restFrame() drawn on its own, so nothing here depends on which
    // frame of the strip shows the piece at rest.
    Surface rest = makeSurface(w, h);
    {
        Context cr(cairo_create(rest.get()));
        enterPad(cr.get(), box, 0);
        painter.drawFrame(cr.get(), painter.restFrame());
    }
    const Plane shape = alphaOf(rest.get());
    const Glow glow = glowOf(shape);
    const Plane lit = litAlpha(glow);
    auto litColours = [&](int x, int y) { return litColour(glow, x, y); };

    Plane ring(w, h);
    // Inside the piece the ring is 0 apart from the edge band; just outside a straight outline 1.9
    // * 0.93 is capped at 1, which makes the line solid.
    for (size_t i = 0; i < ring.v.size(); ++i)
        ring.v[i] = clamp01(1.9f * glow.outer.v[i] + 0.55f * glow.edge.v[i]);
    // Not loaded: a veil of the backdrop with fine diagonal lines.
    Plane veil(w, h);
    // Of six neighbouring diagonals two get 0.78 and four 0.6. The factor shape keeps the veil off
    // the pad's empty pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            veil.at(x, y) = shape.at(x, y) * ((x + y) % 6 < 2 ? 0.78f : 0.6f);
    // The chain stops at the first picture that fails. The temporary surfaces live until the whole
    // condition is done, so the pointers taken from them are valid during the writes.
    if (!out.write(strip.get(), P + ".png") || !out.write(paintPlane(lit, litColours).get(), P + "-hilite.png")
        || !out.write(paintPlane(ring, [](int, int) { return colours::kAccent; }).get(), P + "-select.png")
        || !out.write(paintPlane(veil, [](int, int) { return colours::kBackdrop; }).get(), P + "-unloaded.png")
        || !out.write(greyed(rest.get()).get(), P + "-inactive.png"))
        return false;

    // One region per zone that an articulation takes: the lit look, cut to
    // the zone's share of the piece (a primary zone takes what the others leave).
    std::vector<Plane> masks;
    for (const ZoneOwner& o : own) {
        Surface m = makeSurface(w, h, CAIRO_FORMAT_A8);
        if (own.size() > 1 && !isPrimary(o.zone)) {
            Context cr(cairo_create(m.get()));
            enterPad(cr.get(), box, 0);
            cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
            painter.fillZone(cr.get(), o.zone);
        }
        // One mask is added per owner, empty ones included, because the loop below looks up
        // masks[k] for own[k]. The blur gives a straight border the values 2/3 and 1/3, and the
        // seam needs such values between 0 and 1.
        masks.push_back(blur(alphaOf(m.get()), 1, 1));
    }
    bool primaryTaken = false;
    for (size_t j = 0; j < own.size(); ++j) {
        const std::string& name = piece.articulations[size_t(own[j].articulation)].regionName;
        // An articulation skipped here gets no picture and leaves primaryTaken as it was, but the
        // mask of its secondary zone is still cut out of the primary region.
        if (!plainName(name))
            continue;
        // A lone articulation gets the whole lit look, whatever its zone: no mask is subtracted
        // and m stays 1.
        const bool primary = own.size() == 1 || (isPrimary(own[j].zone) && !primaryTaken);
        primaryTaken = primaryTaken || primary;
        Plane region(w, h);
        for (size_t i = 0; i < region.v.size(); ++i) {
            float m = 1.f;
            if (primary) {
                // The remainder at a pixel is the smallest 1 - mask among the secondary zones, so
                // the zone that covers the pixel most decides.
                for (size_t k = 0; k < own.size(); ++k)
                    if (k != j && !isPrimary(own[k].zone))
                        m = std::min(m, 1.f - masks[k].v[i]);
            } else {
                m = masks[j].v[i];
            }
            // A bright seam where the zone meets its neighbours.
            const float seam = 4.f * m * (1.f - m) * shape.v[i];
            region.v[i] = clamp01(lit.v[i] * m + 0.45f * seam);
        }
        if (!out.write(paintPlane(region, litColours).get(), P + "-" + name + ".png"))
            return false;
    }

    // The position line: the pad's place in the page, its period, the button.
    double bx = 0, by = 0;
    painter.buttonCentre(bx, by);
    // Turns the centre in the window into the button's top left corner in the pad. For a centre at
    // 207.4, a pad starting at 150 and a width of 100 that is 207 - 8 - 150 = 49, within the
    // allowed 0 to 84.
    const int buttonX = std::clamp(int(std::lround(bx)) - kButtonSide / 2 - box.left, 0, w - kButtonSide);
    const int buttonY = std::clamp(int(std::lround(by)) - kButtonSide / 2 - box.top, 0, h - kButtonSide);
    entry.line = "\"" + P + "\" " + std::to_string(box.left) + " " + std::to_string(box.top - kPageTop) + " "
        + std::to_string(painter.duration()) + " " + std::to_string(buttonX) + " " + std::to_string(buttonY)
        + (painter.animOnTop() ? " AnimOnTop" : "") + " SelectionOnTop\n";
    if (!painter.animOnTop())
        for (const ZoneOwner& o : own) {
            // A swing of 1 gets no line. The others are written as fixed texts, since
            // std::to_string would give 0.600000; a new value in swingOf needs its own text here.
            const double swing = swingOf(p.kind, o.zone);
            if (swing != 1.0)
                entry.extras += "Velocity \"" + P + "\" \"" + piece.articulations[size_t(o.articulation)].regionName
                    + "\" " + (swing == 0.4 ? "0.4" : swing == 0.6 ? "0.6" : "0.45") + "\n";
        }
    // The block signs: the power hand's points down at the piece's top, the
    // opening hit's up at its bottom; both kept inside the stage.
    double top = 0, bottom = 0;
    painter.bodyTopBottom(top, bottom);
    // For a body starting 20 px below the stage top the sign still goes to 54 px below it. Both
    // heights are window coordinates until the pad's top is taken off.
    const double leadingY = std::max(top, double(kStageTop + 54));
    const double accentY = std::min(bottom, double(kStageBottom - 64));
    entry.extras += "SignCoords \"" + P + "\" " + number(p.x - box.left) + " " + number(leadingY - box.top) + " "
        + number(p.x - box.left) + " " + number(accentY - box.top) + "\n";
    // This line names no position, so its coordinates count from the page and not from the pad,
    // and the loop stops at the first match to write it once per hi-hat.
    if (p.kind == PieceKind::HiHat)
        for (const PieceArticulation& a : piece.articulations)
            if (a.regionName == "hatsCtrl" || a.name == "hatsCtrl") {
                entry.extras += "HihatSliderCoords " + number(p.x + p.radius + 10) + " " + number(p.y - kPageTop + 20)
                    + "\n";
                break;
            }
    return true;
}

}  // namespace

bool writeKitPicture(const std::string& libraryFolder, const std::vector<KitPiece>& pieces, std::string* error,
                     KitPictureReport* reportOut)
{
    KitPictureReport report;
    // The report is copied out on failure too, so the caller can see how far the work came.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        if (reportOut)
            *reportOut = report;
        return false;
    };
    std::vector<KitPiece> drawable;
    for (const KitPiece& piece : pieces) {
        if (plainName(piece.position))
            drawable.push_back(piece);
        else
            report.leftOut.push_back(piece.position);
    }
    // The index in a placed piece counts in drawable, not in pieces, so drawable must keep its
    // order from here on.
    const std::vector<PlacedPiece> placed = planKit(drawable, &report.leftOut);

    // Drawn beside its place; a folder there already is kept as
    // GraphicsV2.previous once the new one is complete.
    std::error_code ec;
    const fs::path folder = fs::path(libraryFolder) / "GraphicsV2";
    const fs::path partial = fs::path(libraryFolder) / ".GraphicsV2.partial";
    // Pictures left from a run that stopped early would otherwise move into place together with
    // the new ones.
    fs::remove_all(partial, ec);
    fs::create_directories(partial, ec);
    if (ec)
        return fail("cannot make " + partial.string() + ": " + ec.message());
    PictureWriter out(partial, report);

    // Both lists run parallel to placed. They are complete before any drawing because the stage
    // takes the zones of all pieces at once.
    std::vector<std::vector<ZoneOwner>> owners;
    std::vector<std::vector<Zone>> zones;
    for (const PlacedPiece& p : placed) {
        owners.push_back(zoneOwners(drawable[size_t(p.index)], p.kind));
        std::vector<Zone> z;
        for (const ZoneOwner& o : owners.back())
            z.push_back(o.zone);
        zones.push_back(z);
    }

    // The stage, and the same dimmed behind the block-editing panel.
    {
        Surface stage = makeSurface(kWindowWidth, kWindowHeight);
        Context cr(cairo_create(stage.get()));
        drawStage(cr.get(), placed, zones);
        cr.reset();
        if (!out.write(stage.get(), "background.png"))
            return fail(out.failure);
        Surface dim = makeSurface(kWindowWidth, kEditBackdropHeight);
        Context dc(cairo_create(dim.get()));
        // The stage is laid at the origin, so the shorter surface keeps its top rows; the backdrop
        // over it at 0.55 leaves 0.45 of the stage's colour.
        cairo_set_source_surface(dc.get(), stage.get(), 0, 0);
        cairo_paint(dc.get());
        colours::source(dc.get(), colours::kBackdrop, 0.55);
        cairo_paint(dc.get());
        dc.reset();
        if (!out.write(dim.get(), "midi_edit_popup_drums_bg.png"))
            return fail(out.failure);
    }

    const colours::Colour dimText = colours::kTextDim;
    std::string layout = "# The kit picture: one line per position (name, place on the drums page, animation period "
                         "in ms,\n# properties button inside the pad, flags), then the animations' swing per "
                         "articulation and the\n# block signs' places. Written by marovia-defaultkit.\n";
    // The colour came from bytes divided by 255, so multiplying by 255 and rounding gives the same
    // bytes back.
    layout += "versioncolor " + number(dimText.red * 255) + " " + number(dimText.green * 255) + " "
        + number(dimText.blue * 255) + "\n";
    std::string extras;
    for (size_t n = 0; n < placed.size(); ++n) {
        const KitPiece& piece = drawable[size_t(placed[n].index)];
        LayoutEntry entry;
        if (!writePiece(out, placed[n], piece, owners[n], zones[n], entry))
            return fail(out.failure);
        if (entry.line.empty()) {
            report.leftOut.push_back(piece.position);
            continue;
        }
        // Extras are gathered apart so that they follow all position lines, which they refer to by
        // name.
        layout += entry.line;
        extras += entry.extras;
        ++report.pieces;
    }

    std::ofstream text(partial / "KitLayout", std::ios::binary);
    text << layout << extras;
    // Closing first pushes the buffered text out, so the test after it also catches a write that
    // fails at that point.
    text.close();
    if (!text)
        return fail("cannot write " + (partial / "KitLayout").string());
    if (fs::exists(folder, ec)) {
        const fs::path previous = fs::path(libraryFolder) / "GraphicsV2.previous";
        // A folder cannot be renamed onto one that has content, so the older copy goes first. This
        // swap waits until all pictures and the layout are written; a failure before it leaves the
        // library's GraphicsV2 as it was.
        fs::remove_all(previous, ec);
        fs::rename(folder, previous, ec);
        if (ec)
            return fail("cannot keep the library's own " + folder.string() + " aside: " + ec.message());
        report.keptAside = previous.string();
    }
    fs::rename(partial, folder, ec);
    if (ec)
        return fail("cannot move the picture to " + folder.string() + ": " + ec.message());
    if (reportOut)
        *reportOut = report;
    return true;
}

std::vector<KitPiece> piecesOfLibrary(const std::string& libraryFolder, std::string* error)
{
    InstrumentSetup setup;
    std::error_code ec;
    setup.libraryFolder = fs::absolute(libraryFolder, ec).string();
    if (!setup.readSetup()) {
        if (error)
            *error = "no readable setup (uberconfig) in " + libraryFolder;
        return {};
    }
    std::vector<KitPiece> pieces;
    const PosHolder& positions = setup.positions();
    for (size_t i = 0; i < positions.kitPositionCount(); ++i) {
        const Position* position = positions.at(int(i));
        if (!position)
            continue;
        KitPiece piece;
        piece.position = position->name;
        // A negative defaultDrum means that none is set here, and the first drum stands in.
        const int chosen = position->defaultDrum >= 0 ? position->defaultDrum : 0;
        if (const Drum* drum = position->drums.at(chosen))
            piece.drum = drum->name;
        // The articulations of every drum the position can play: region
        // pictures are found by name, whichever drum is chosen.
        auto add = [&](const Drum* drum) {
            for (const PadEntry& entry : drum->pads) {
                const std::string& region = entry.lookupName();
                // The first entry for a region name wins. If the chosen drum plays a region with
                // articulation 3 and another drum has the same region with 7, the piece keeps 3;
                // this is why the chosen drum is added before the others.
                const bool known = std::any_of(piece.articulations.begin(), piece.articulations.end(),
                                               [&](const PieceArticulation& a) { return a.regionName == region; });
                if (!known)
                    piece.articulations.push_back({entry.articulation, region});
            }
        };
        if (const Drum* drum = position->drums.at(chosen))
            add(drum);
        for (size_t d = 0; d < position->drums.size(); ++d)
            if (int(d) != chosen)
                add(position->drums.at(int(d)));
        pieces.push_back(std::move(piece));
    }
    // A setup that reads well but yields no piece also returns an empty list, and the text tells
    // this case from an unreadable setup.
    if (pieces.empty() && error)
        *error = "the setup of " + libraryFolder + " has no kit positions";
    return pieces;
}

}  // namespace kitart
