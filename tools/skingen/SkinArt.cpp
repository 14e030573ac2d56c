/*
 * Draws the image of a skin row with cairo, calling the painter its art words name once for each
 * frame, in a strip of frames stacked from top to bottom. Both paint and writePng go through
 * paintSurfaceOf, which returns a finished surface or null with a message; one then converts the
 * pixels to straight alpha, the other writes a PNG. The font faces are opened once in the
 * constructor and shared by all later drawing. If a font fails to open, error_ stays set and both
 * calls return false before drawing.
 */
#include "tools/skingen/SkinArt.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "tools/skingen/ArtCanvas.h"
#include "tools/skingen/ArtPainters.h"
#include "tools/skingen/ArtWords.h"

namespace skingen {

// Holds one cairo reference to each face. Either pointer may be null, since openFace returns null
// on failure and bold is not tried when regular failed.
struct ArtPainter::Faces
{
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;

    ~Faces()
    {
        if (regular)
            cairo_font_face_destroy(regular);
        if (bold)
            cairo_font_face_destroy(bold);
    }
};

namespace {

// One FreeType library for the process: cairo may keep scaled fonts of a
// face after its painter has gone, so the library stays.
FT_Library freeType()
{
    // Initialised on the first call. A failed start is remembered as null and not tried again, and
    // openFace then reports each font as unusable.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// Cairo tells user data apart by the address of the key, so its contents do not matter but it must
// be one static object.
const cairo_user_data_key_t kFaceKey {};

// A cairo face of a TrueType file; the FreeType face goes with it.
cairo_font_face_t* openFace(const std::string& path, std::string& error)
{
    FT_Face face = nullptr;
    if (!freeType() || FT_New_Face(freeType(), path.c_str(), 0, &face) != 0) {
        error = path + ": not a font";
        return nullptr;
    }
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Hands the FreeType face to the cairo face, so that it is freed when cairo drops its last
    // reference, which may be later than ~Faces. If attaching fails nothing owns it, and it is
    // freed by hand below, after the cairo face that refers to it.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); })
        != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        error = path + ": no memory";
        return nullptr;
    }
    return cairoFace;
}

}  // namespace

namespace {

struct PainterName
{
    const char* name;
    Painter painter;
};
// Several surface names share paintSurface; the painter also receives the art words, so the name
// is still at hand there. "test" has no entry, so painting such a row ends in the unknown painter
// error.
constexpr PainterName kPainters[] = {
    {"backdrop", paintBackdrop}, {"panel", paintSurface},   {"well", paintSurface},    {"display", paintSurface},
    {"plate", paintSurface},     {"popup", paintSurface},   {"field", paintSurface},   {"button", paintButton},
    {"tab", paintTab},           {"icon", paintIcon},       {"knob", paintKnob},       {"fader", paintFader},
    {"handle", paintHandle},     {"track", paintTrack},     {"led", paintLed},         {"meter", paintMeter},
    {"bar", paintBar},           {"scroll", paintScroll},   {"row", paintRow},         {"block", paintBlock},
    {"note", paintNote},         {"marker", paintMarker},   {"text", paintText},       {"cursor", paintCursor},
    {"key", paintKey},           {"pad", paintPad},         {"tint", paintTint},       {"clear", paintClear},
    {"spinner", paintSpinner}, {"sign", paintSign},
};

}  // namespace

Painter painterNamed(const std::string& name)
{
    for (const PainterName& p : kPainters) {
        if (name == p.name)
            return p.painter;
    }
    return nullptr;
}

// The painter's name is checked before the frame count, so the second frame of a "key" is Pressed,
// where other two-frame rows get On. The index must lie in 0 to count - 1, because it is used
// directly on the arrays below.
Look defaultLook(const std::string& painter, int index, int count)
{
    // A single frame is lit; with more, frame 0 is dark and the rest are lit, however many levels
    // a meter has.
    if (painter == "led" || painter == "meter")
        return count == 1 || index > 0 ? Look::Lit : Look::Normal;
    if (painter == "key" || painter == "pad")
        return index == 0 ? Look::Normal : Look::Pressed;
    switch (count) {
    case 2: {
        constexpr Look looks[] = {Look::Normal, Look::On};
        return looks[index];
    }
    case 3: {
        constexpr Look looks[] = {Look::Normal, Look::Hover, Look::Pressed};
        return looks[index];
    }
    case 4: {
        // The hover on/off buttons: off, off hovered, on, on hovered.
        constexpr Look looks[] = {Look::Normal, Look::Hover, Look::On, Look::OnHover};
        return looks[index];
    }
    case 6: {
        constexpr Look looks[] = {Look::Normal, Look::Hover, Look::Pressed, Look::On, Look::OnHover, Look::OnPressed};
        return looks[index];
    }
    // Other counts, such as the many frames of a knob strip, get Normal throughout; a row that
    // needs more names its looks.
    default:
        return Look::Normal;
    }
}

// Bold is opened after regular succeeds, so error_ keeps the message of the first failure.
ArtPainter::ArtPainter(const ArtFonts& fonts) : faces_(std::make_unique<Faces>())
{
    faces_->regular = openFace(fonts.regular, error_);
    if (faces_->regular)
        faces_->bold = openFace(fonts.bold, error_);
}

// Defined here because the header just declares Faces, and unique_ptr needs the complete type to
// delete it.
ArtPainter::~ArtPainter() = default;

bool ArtPainter::ok() const
{
    // An empty message is the success flag, so each failure in openFace must set a text.
    return error_.empty();
}

const std::string& ArtPainter::error() const
{
    return error_;
}

bool ArtPainter::inProduct(const SkinRow& row)
{
    // Rows without art count as product images; the empty test must come first, since front() on
    // an empty list is undefined.
    return row.art.empty() || row.art.front() != "test";
}

namespace {

// The image on a cairo surface; null (and a message) on failure.
cairo_surface_t* paintSurfaceOf(const SkinRow& row, cairo_font_face_t* regular, cairo_font_face_t* bold,
                                std::string& error)
{
    const std::string where = "skins.txt:" + std::to_string(row.line) + ": " + row.resource + ": ";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, row.width, row.height);
    // Cairo returns an error surface rather than null, so the status has to be asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = where + "no memory";
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing keeps the coloured fringes of subpixel text out of the images.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    bool ok = true;
    if (row.kind == Kind::Colour && row.art.empty()) {
        // Exactly the colour the row gives, as in the test skin.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The row's colour is packed as RRGGBBAA: 0xff800080 gives red 1.0, green 0.5, blue 0 and
        // alpha 0.5. The SOURCE operator stores that alpha instead of blending over the empty
        // surface.
        cairo_set_source_rgba(cr, (row.colour >> 24) / 255.0, ((row.colour >> 16) & 0xff) / 255.0,
                              ((row.colour >> 8) & 0xff) / 255.0, (row.colour & 0xff) / 255.0);
        cairo_paint(cr);
    } else if (row.art.empty()) {
        error = where + "no art: add '| painter ...' to the row";
        ok = false;
    } else {
        ArtWords art;
        std::string problem;
        Painter painter = nullptr;
        if (!art.read(row.art, problem)) {
            ok = false;
        } else if (!(painter = painterNamed(art.painter()))) {
            problem = "unknown painter '" + art.painter() + "'";
            ok = false;
        }
        std::vector<Look> looks;
        if (ok) {
            // An empty "looks=" is treated like a missing one and takes the defaults.
            const std::string named = art.get("looks");
            if (!named.empty()) {
                size_t at = 0;
                // "normal,on" is cut at offsets 0 and 7. A trailing comma leaves an empty name,
                // which is refused as an unknown look.
                while (at <= named.size()) {
                    const size_t comma = std::min(named.find(',', at), named.size());
                    Look look;
                    if (!lookNamed(named.substr(at, comma - at), look)) {
                        problem = "unknown look '" + named.substr(at, comma - at) + "'";
                        ok = false;
                        break;
                    }
                    looks.push_back(look);
                    at = comma + 1;
                }
                // The drawing loop reads looks[k] for each frame, so a shorter list would be read
                // past its end.
                if (ok && int(looks.size()) != row.frames) {
                    problem = "looks names " + std::to_string(looks.size()) + " looks for " + std::to_string(row.frames)
                        + " frames";
                    ok = false;
                }
            } else {
                for (int k = 0; k < row.frames; ++k)
                    looks.push_back(defaultLook(art.painter(), k, row.frames));
            }
        }
        const int fh = row.frameHeight();
        // Each painter draws as if its frame began at 0,0: with a frame height of 20, frame 2 is
        // moved down to y = 40. The clip stops it from spilling into neighbouring frames, and save
        // and restore keep its state from reaching the next one. The first failure ends the loop.
        for (int k = 0; ok && k < row.frames; ++k) {
            cairo_save(cr);
            cairo_translate(cr, 0, double(k) * fh);
            cairo_rectangle(cr, 0, 0, row.width, fh);
            cairo_clip(cr);
            ArtCanvas canvas(cr, regular, bold, row.width, fh);
            FrameArt frame;
            frame.look = looks[size_t(k)];
            frame.index = k;
            frame.count = row.frames;
            frame.width = row.width;
            frame.height = fh;
            ok = painter(canvas, art, frame, problem);
            cairo_restore(cr);
        }
        if (!ok)
            error = where + problem;
    }
    // A cairo context keeps its first error and ignores later drawing, so one check after all
    // frames is enough. It must come before the context is destroyed.
    if (ok && cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = where + cairo_status_to_string(cairo_status(cr));
        ok = false;
    }
    cairo_destroy(cr);
    // Finishes pending drawing, as paint() reads the surface's memory directly. The caller owns
    // the returned surface and must destroy it.
    cairo_surface_flush(surface);
    if (!ok) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace

bool ArtPainter::paint(const SkinRow& row, std::vector<Rgba>& pixels, std::string& error) const
{
    if (!ok()) {
        error = error_;
        return false;
    }
    cairo_surface_t* surface = paintSurfaceOf(row, faces_->regular, faces_->bold, error);
    if (!surface)
        return false;
    pixels.assign(size_t(row.width) * size_t(row.height), Rgba {});
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < row.height; ++y) {
        // The stride is in bytes and may be larger than four times the width, so each row is found
        // from it.
        const auto* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < row.width; ++x) {
            const uint32_t p = in[x];
            const uint32_t a = p >> 24;
            Rgba& out = pixels[size_t(y) * size_t(row.width) + size_t(x)];
            out.alpha = uint8_t(a);
            // Avoids dividing by zero; the pixel keeps the Rgba {} colour from the assign above.
            if (a == 0)
                continue;
            // Back from cairo's premultiplied words to straight alpha.
            out.red = uint8_t(std::min<uint32_t>(255, (((p >> 16) & 0xff) * 255 + a / 2) / a));
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. The min keeps the result within a byte.
            out.green = uint8_t(std::min<uint32_t>(255, (((p >> 8) & 0xff) * 255 + a / 2) / a));
            out.blue = uint8_t(std::min<uint32_t>(255, ((p & 0xff) * 255 + a / 2) / a));
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

bool ArtPainter::writePng(const SkinRow& row, const std::string& path, std::string& error) const
{
    if (!ok()) {
        error = error_;
        return false;
    }
    cairo_surface_t* surface = paintSurfaceOf(row, faces_->regular, faces_->bold, error);
    if (!surface)
        return false;
    // Cairo converts to straight alpha itself when writing a PNG, so the surface goes in as it is.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace skingen
