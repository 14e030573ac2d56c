#include "tools/skingen/ArtCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/palette/SkinPalette.h"

namespace skingen {

Colour Colour::hex(uint32_t rgb, double alpha)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

Colour Colour::mixed(const Colour& other, double amount) const
{
    auto mix = [amount](double a, double b) { return a + (b - a) * amount; };
    return {mix(red, other.red), mix(green, other.green), mix(blue, other.blue), mix(alpha, other.alpha)};
}

Colour Colour::lighter(double amount) const
{
    return mixed({1, 1, 1, alpha}, amount);
}

Colour Colour::darker(double amount) const
{
    return mixed({0, 0, 0, alpha}, amount);
}

double Colour::luminance() const
{
    // WCAG 2 relative luminance of sRGB channels.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double contrastRatio(const Colour& a, const Colour& b)
{
    const double la = a.luminance();
    const double lb = b.luminance();
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Box Box::square() const
{
    const double side = shorter();
    return {cx() - side / 2, cy() - side / 2, side, side};
}

ArtCanvas::ArtCanvas(cairo_t* cr, cairo_font_face_t* regular, cairo_font_face_t* bold, double width, double height)
    : cr_(cr), regular_(regular), bold_(bold), width_(width), height_(height)
{
}

void ArtCanvas::setColour(const Colour& c)
{
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

void ArtCanvas::roundedPath(const Box& b, double radius)
{
    const double r = std::max(0.0, std::min({radius, b.w / 2, b.h / 2}));
    cairo_new_sub_path(cr_);
    if (r <= 0) {
        cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
        return;
    }
    cairo_arc(cr_, b.right() - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, b.right() - r, b.bottom() - r, r, 0, M_PI / 2);
    cairo_arc(cr_, b.x + r, b.bottom() - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void ArtCanvas::fillRounded(const Box& b, double radius, const Colour& c)
{
    if (b.w <= 0 || b.h <= 0)
        return;
    cairo_new_path(cr_);
    roundedPath(b, radius);
    setColour(c);
    cairo_fill(cr_);
}

void ArtCanvas::fillRoundedGradient(const Box& b, double radius, const Colour& top, const Colour& bottom)
{
    if (b.w <= 0 || b.h <= 0)
        return;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, b.y, 0, b.bottom());
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.red, top.green, top.blue, top.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
    cairo_new_path(cr_);
    roundedPath(b, radius);
    cairo_set_source(cr_, gradient);
    cairo_fill(cr_);
    cairo_pattern_destroy(gradient);
}

void ArtCanvas::strokeRounded(const Box& b, double radius, const Colour& c, double width)
{
    if (b.w <= width || b.h <= width)
        return;
    cairo_new_path(cr_);
    roundedPath(b.inset(width / 2), std::max(0.0, radius - width / 2));
    setColour(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void ArtCanvas::raisedFace(const Box& b, double radius, const Colour& body, bool shadow)
{
    using namespace palette;
    Box face = b;
    if (shadow && b.h >= 10) {
        // A soft shadow one pixel below: the face stands off the panel.
        fillRounded(b.moved(0, 1), radius, Colour::hex(kBevelDark, 0.55));
        face.h -= 1;
    }
    fillRoundedGradient(face, radius, body.lighter(0.07), body.darker(0.12));
    strokeRounded(face, radius, Colour::hex(kBevelDark), kStroke);
    // The light top edge: a one-pixel line inside the outline.
    cairo_save(cr_);
    cairo_new_path(cr_);
    roundedPath(face.inset(1), std::max(0.0, radius - 1));
    cairo_clip(cr_);
    const double r = std::max(0.0, radius - 1);
    line(face.x + 1 + r * 0.5, face.y + 1.5, face.right() - 1 - r * 0.5, face.y + 1.5,
         Colour::hex(kBevelLight).mixed(body.lighter(0.25), 0.5), 1.0);
    cairo_restore(cr_);
}

void ArtCanvas::sunkenWell(const Box& b, double radius, const Colour& body)
{
    using namespace palette;
    if (b.w <= 0 || b.h <= 0)
        return;
    fillRounded(b, radius, Colour::hex(kBevelLight, 0.35));   // the lower lip catches light
    Box inner = b;
    inner.h -= 1;
    fillRoundedGradient(inner, radius, body.darker(0.25), body);
    strokeRounded(inner, radius, Colour::hex(kBevelDark), kStroke);
}

void ArtCanvas::glow(const Box& b, double radius, const Colour& c, double spread)
{
    for (int i = int(spread); i >= 1; --i) {
        const double a = c.alpha * 0.35 * (1.0 - double(i) / (spread + 1));
        fillRounded(b.inset(-i), radius + i, c.withAlpha(a / spread * 2));
    }
}

void ArtCanvas::line(double x1, double y1, double x2, double y2, const Colour& c, double width)
{
    cairo_new_path(cr_);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    setColour(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void ArtCanvas::fillCircle(double cx, double cy, double r, const Colour& c)
{
    cairo_new_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    setColour(c);
    cairo_fill(cr_);
}

void ArtCanvas::clear()
{
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

double ArtCanvas::textWidth(const std::string& text, double size, bool bold)
{
    cairo_set_font_face(cr_, bold ? bold_ : regular_);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    return extents.x_advance;
}

bool ArtCanvas::text(const std::string& text, const Box& b, const TextStyle& style)
{
    if (text.empty())
        return true;
    double size = style.size;
    while (textWidth(text, size, style.bold) > b.w && size - 0.5 >= style.minSize)
        size -= 0.5;
    const double width = textWidth(text, size, style.bold);
    if (width > b.w)
        return false;
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    // Cap height of the kit's faces: about 0.72 of the size; centring on it
    // (not on ascent plus descent) puts captions where the eye expects.
    if (size * 0.72 > b.h + 1)
        return false;
    const double baseline = std::round(b.y + (b.h + size * 0.72) / 2);
    double x = b.x;
    if (style.align == Align::Centre)
        x = b.x + (b.w - width) / 2;
    else if (style.align == Align::Right)
        x = b.right() - width;
    x = std::round(x);
    if (style.shadow) {
        cairo_move_to(cr_, x, baseline + 1);
        setColour(Colour::hex(palette::kBevelDark, 0.8));
        cairo_show_text(cr_, text.c_str());
    }
    cairo_move_to(cr_, x, baseline);
    setColour(style.colour);
    cairo_show_text(cr_, text.c_str());
    return true;
}

}  // namespace skingen
