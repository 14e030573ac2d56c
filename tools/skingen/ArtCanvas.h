// The drawing surface of the product's skin: one frame of an image on cairo,
// with the shapes every painter shares (rounded boxes, raised and sunken
// faces, wells, shadows, glows) and captions set in the kit's faces that
// shrink to fit, but never below a readable size.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace skingen {

struct Colour
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Colour hex(uint32_t rgb, double alpha = 1.0);
    Colour mixed(const Colour& other, double amount) const;   // amount 0: this, 1: other
    Colour withAlpha(double a) const { return {red, green, blue, a}; }
    Colour lighter(double amount) const;                        // towards white
    Colour darker(double amount) const;                         // towards black
    double luminance() const;                                   // relative luminance (sRGB)
};

// Contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const Colour& a, const Colour& b);

struct Box
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    Box inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    Box inset(double dx, double dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
    Box moved(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    double shorter() const { return w < h ? w : h; }
    // The largest square centred in the box.
    Box square() const;
};

enum class Align
{
    Left,
    Centre,
    Right,
};

struct TextStyle
{
    double size = 11;       // pixels
    bool bold = false;
    Colour colour;
    Align align = Align::Centre;
    double minSize = 8;     // the smallest size a caption may shrink to
    bool shadow = false;    // a one-pixel dark shadow below the text
};

class ArtCanvas
{
public:
    // Draws on cr; faces are cairo font faces of the regular and bold kit face.
    ArtCanvas(cairo_t* cr, cairo_font_face_t* regular, cairo_font_face_t* bold, double width, double height);

    cairo_t* cr() const { return cr_; }
    Box frame() const { return {0, 0, width_, height_}; }

    void setColour(const Colour& c);
    void roundedPath(const Box& b, double radius);
    void fillRounded(const Box& b, double radius, const Colour& c);
    // A vertical gradient from top to bottom colour, rounded.
    void fillRoundedGradient(const Box& b, double radius, const Colour& top, const Colour& bottom);
    void strokeRounded(const Box& b, double radius, const Colour& c, double width = 1.0);
    // A raised face: soft shadow, gradient body, light top edge, dark outline.
    void raisedFace(const Box& b, double radius, const Colour& body, bool shadow = true);
    // A sunken well: dark body, inner shadow along the top, light lower edge.
    void sunkenWell(const Box& b, double radius, const Colour& body);
    // A soft glow of colour c around a rounded box (drawn outside it).
    void glow(const Box& b, double radius, const Colour& c, double spread);
    void line(double x1, double y1, double x2, double y2, const Colour& c, double width = 1.0);
    void fillCircle(double cx, double cy, double r, const Colour& c);
    void clear();

    // Draws text in the box; false when it does not fit even at minSize.
    bool text(const std::string& text, const Box& b, const TextStyle& style);
    // Width of text at a size and face.
    double textWidth(const std::string& text, double size, bool bold);

private:
    cairo_t* cr_;
    cairo_font_face_t* regular_;
    cairo_font_face_t* bold_;
    double width_;
    double height_;
};

}  // namespace skingen
