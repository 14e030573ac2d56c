// The icons and pointers of the product's skin. Icons are drawn in a unit
// square (0 to 1 on both axes) scaled to the box, with strokes of a tenth of
// the box (at least 1.25 px), round caps and joins.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/skingen/ArtPainters.h"
#include "platform/vstgui/palette/SkinPalette.h"

namespace skingen {

using namespace palette;

namespace {

// An icon drawing in unit coordinates on a scaled context; the stroke width
// is already set in unit terms.
struct Pen
{
    // Borrowed from the canvas for the length of one drawIcon call. Pen neither references nor
    // destroys it, so a Pen must not outlive that call.
    cairo_t* cr;
    double side;
    // Cairo scales line widths by the current transform, so the pixel width is divided by the
    // side. A 16 px box gives 1.6 / 16 = 0.1, while a 10 px box hits the 1.25 px floor and gives
    // 0.125, so small icons get relatively heavier lines.
    double stroke;   // unit

    void move(double x, double y) { cairo_move_to(cr, x, y); }
    void to(double x, double y) { cairo_line_to(cr, x, y); }
    void close() { cairo_close_path(cr); }
    // Drops any leftover path and the current point. Without it, points left by an earlier figure
    // would be stroked or filled with the next one.
    void begin() { cairo_new_path(cr); }
    void strokePath(double scale = 1.0)
    {
        cairo_set_line_width(cr, stroke * scale);
        cairo_stroke(cr);
    }
    // Consumes the path as strokePath does. Cairo closes open subpaths for the fill, and several
    // shapes added since begin() are filled together.
    void fillPath() { cairo_fill(cr); }
    // Starts a new path of its own, so call it only after the previous figure was stroked or
    // filled; a path still pending is lost.
    void lineSeg(double x1, double y1, double x2, double y2, double scale = 1.0)
    {
        begin();
        move(x1, y1);
        to(x2, y2);
        strokePath(scale);
    }
    void circle(double cx, double cy, double r)
    {
        // Forgets the current point first, since cairo_arc would otherwise join it to the circle
        // with a straight line. This is what lets several circles share one path, as the two rings
        // of "cut" do.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    }
    void arc(double cx, double cy, double r, double a0, double a1)
    {
        // Angles are in radians, and with y pointing down they grow clockwise on screen: 0 is
        // right, -M_PI / 2 is up. Because a new subpath starts here, an arc that must continue a
        // line has to call cairo_arc directly, as "loop" does.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
    }
    void rect(double x, double y, double w, double h) { cairo_rectangle(cr, x, y, w, h); }
    void roundRect(double x, double y, double w, double h, double r)
    {
        // Only the four corner arcs are drawn, clockwise from the top right; cairo_arc joins each
        // to the last with the straight side. Keep r at or below half the shorter side. At exactly
        // half the ends become semicircles, as in "follow" with height 0.32 and r 0.16.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    void triangle(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        // Complete in itself: it discards a pending path, and fills at once, so it cannot be used
        // to add a triangle to a larger path.
        begin();
        move(x1, y1);
        to(x2, y2);
        to(x3, y3);
        close();
        fillPath();
    }
    // A chevron pointing in a direction: dx, dy of the tip from the centre.
    void chevron(double dx, double dy)
    {
        begin();
        // The tip direction turned by a quarter, used to spread the two arms. For dx 0.5, dy 0 it
        // is (0, 0.5), and the chevron runs (0.25, 0.775), (0.8, 0.5), (0.25, 0.225), pointing
        // right. The length of (dx, dy) also sets the size, so the table passes 0.5 and not 1.
        const double px = -dy;
        const double py = dx;
        move(0.5 - dx * 0.5 + px * 0.55, 0.5 - dy * 0.5 + py * 0.55);
        to(0.5 + dx * 0.6, 0.5 + dy * 0.6);
        to(0.5 - dx * 0.5 - px * 0.55, 0.5 - dy * 0.5 - py * 0.55);
        strokePath(1.3);
    }
    void star(double cx, double cy, double r, bool fill)
    {
        begin();
        // Ten corners 36 degrees apart, starting straight up, alternate between the outer radius
        // and 0.45 of it, which makes five points. The lower points reach only about 0.81 r below
        // the centre, so the table centres stars at 0.54: with r 0.46 the margins are 0.08 above
        // and about 0.09 below.
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = i % 2 == 0 ? r : r * 0.45;
            if (i == 0)
                move(cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                to(cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        close();
        if (fill)
            fillPath();
        else
            strokePath();
    }
    void magnifier(double cx, double cy, double r)
    {
        begin();
        circle(cx, cy, r);
        strokePath(1.1);
        // 0.72 is just over cos 45 degrees (0.707), so the handle starts on the ring's rim at the
        // lower right. Its far end is fixed at 0.92, so the handle lies on the diagonal only if cx
        // equals cy, and r must leave room for it.
        lineSeg(cx + r * 0.72, cy + r * 0.72, 0.92, 0.92, 1.5);
    }
    void folder(bool open)
    {
        begin();
        move(0.06, 0.22);
        to(0.38, 0.22);
        to(0.46, 0.32);
        to(0.94, 0.32);
        to(0.94, 0.82);
        to(0.06, 0.82);
        close();
        // The open folder keeps its back as an outline so that the solid front flap stands out.
        // The flap is a slanted parallelogram made of two triangles that share the diagonal from
        // (0.06, 0.82) to (1.0, 0.46).
        if (open) {
            strokePath();
            triangle(0.06, 0.82, 0.2, 0.46, 1.0, 0.46);
            triangle(0.06, 0.82, 1.0, 0.46, 0.86, 0.82);
        } else {
            fillPath();
        }
    }
    void file()
    {
        begin();
        move(0.2, 0.06);
        to(0.62, 0.06);
        to(0.82, 0.26);
        to(0.82, 0.94);
        to(0.2, 0.94);
        close();
        strokePath();
        // The turned corner is a second path with a thinner line, drawn after the sheet's outline
        // has been consumed. The path is empty on return, so "midi-file" and "add-file" can go on
        // to draw their marks in the sheet.
        begin();
        move(0.6, 0.06);
        to(0.6, 0.28);
        to(0.82, 0.28);
        strokePath(0.8);
    }
    void speaker()
    {
        // Fills only the left half, up to x 0.48. The callers put their cross or sound waves in
        // the space to the right.
        begin();
        move(0.08, 0.38);
        to(0.26, 0.38);
        to(0.48, 0.18);
        to(0.48, 0.82);
        to(0.26, 0.62);
        to(0.08, 0.62);
        close();
        fillPath();
    }
    void pencil()
    {
        begin();
        move(0.18, 0.66);
        to(0.66, 0.18);
        to(0.82, 0.34);
        to(0.34, 0.82);
        to(0.12, 0.88);
        close();
        strokePath();
        // The short line across the shaft marks off the end of the pencil; it is a separate thin
        // stroke because the outline above is already consumed.
        lineSeg(0.58, 0.26, 0.74, 0.42, 0.8);
    }
    void curvedArrow(bool left)
    {
        // An arrow along the top of a circle, its head at one end.
        const double cx = 0.5;
        const double cy = 0.6;
        const double r = 0.3;
        // The two directions are mirror images, each sweeping 198 degrees over the top: clockwise
        // from -171 to 27 degrees for left, anticlockwise from -9 round to 153 for right. The
        // right-hand one calls cairo directly, which draws no joining line because begin() has
        // just cleared the current point.
        begin();
        if (left)
            arc(cx, cy, r, -M_PI * 0.95, 0.15 * M_PI);
        else
            cairo_arc_negative(cr, cx, cy, r, -M_PI * 0.05, 0.85 * M_PI);
        strokePath(1.1);
        // The head sits where the arc starts, at the side of the circle, and points down. For
        // left, hx is 0.2 and the triangle is (0.02, 0.54), (0.38, 0.54), (0.2, 0.76).
        const double hx = left ? cx - r : cx + r;
        triangle(hx - 0.18, cy - 0.06, hx + 0.18, cy - 0.06, hx, cy + 0.16);
    }
};

using IconFn = std::function<void(Pen&)>;

// Gives the one shared table, from icon name to drawing function. The reference stays valid for
// the life of the program, so callers may keep iterators into it.
const std::map<std::string, IconFn>& icons()
{
    // Built on the first call and constant from then on. A name must be listed once, as a map
    // keeps a single entry per key and drops a duplicate silently. Each function relies on
    // drawIcon for the transform, colour, caps and joins, and must leave the context as it found
    // it for its own later strokes.
    static const std::map<std::string, IconFn> table = {
        {"play", [](Pen& p) { p.triangle(0.22, 0.12, 0.22, 0.88, 0.88, 0.5); }},
        {"pause",
         [](Pen& p) {
             p.begin();
             p.rect(0.2, 0.14, 0.2, 0.72);
             p.rect(0.6, 0.14, 0.2, 0.72);
             p.fillPath();
         }},
        {"stop",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.16, 0.16, 0.68, 0.68, 0.08);
             p.fillPath();
         }},
        {"record",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.36);
             p.fillPath();
         }},
        {"loop",
         [](Pen& p) {
             p.begin();
             p.move(0.2, 0.62);
             p.to(0.2, 0.44);
             // Called directly so that the corner carries on from the line: the arc starts at
             // (0.2, 0.44), where the pen stands, and ends at (0.36, 0.28), level with the next
             // line.
             cairo_arc(p.cr, 0.36, 0.44, 0.16, M_PI, 1.5 * M_PI);
             p.to(0.72, 0.28);
             p.strokePath();
             p.triangle(0.68, 0.12, 0.68, 0.44, 0.9, 0.28);
             // The second half is the first turned by half a turn about the centre: each point (x,
             // y) becomes (1 - x, 1 - y). Change both halves together to keep the icon symmetric.
             p.begin();
             p.move(0.8, 0.38);
             p.to(0.8, 0.56);
             cairo_arc(p.cr, 0.64, 0.56, 0.16, 0, 0.5 * M_PI);
             p.to(0.28, 0.72);
             p.strokePath();
             p.triangle(0.32, 0.56, 0.32, 0.88, 0.1, 0.72);
         }},
        {"metronome",
         [](Pen& p) {
             p.begin();
             p.move(0.36, 0.08);
             p.to(0.64, 0.08);
             p.to(0.86, 0.92);
             p.to(0.14, 0.92);
             p.close();
             p.strokePath();
             p.lineSeg(0.2, 0.74, 0.8, 0.74, 0.9);
             p.lineSeg(0.5, 0.74, 0.78, 0.2, 1.1);
             p.begin();
             // The weight is placed on the rod: at y 0.35 the line from (0.5, 0.74) to (0.78, 0.2)
             // passes x of about 0.7. Move one and the other must follow.
             p.circle(0.7, 0.35, 0.07);
             p.fillPath();
         }},
        {"follow",
         [](Pen& p) {
             // Two linked rings: the song follows the host.
             p.begin();
             p.roundRect(0.06, 0.34, 0.5, 0.32, 0.16);
             p.strokePath();
             p.begin();
             p.roundRect(0.44, 0.34, 0.5, 0.32, 0.16);
             p.strokePath();
         }},
        {"tap",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.56, 0.12);
             p.fillPath();
             p.begin();
             p.arc(0.5, 0.56, 0.26, -M_PI * 0.85, -M_PI * 0.15);
             p.strokePath(0.9);
             p.begin();
             p.arc(0.5, 0.56, 0.42, -M_PI * 0.8, -M_PI * 0.2);
             p.strokePath(0.9);
         }},
        {"folder", [](Pen& p) { p.folder(false); }},
        {"folder-open", [](Pen& p) { p.folder(true); }},
        {"file", [](Pen& p) { p.file(); }},
        {"midi-file",
         [](Pen& p) {
             p.file();
             p.begin();
             // The note head's right edge is at 0.52, so the stem at 0.51 overlaps it and leaves
             // no gap.
             p.circle(0.44, 0.72, 0.08);
             p.fillPath();
             p.lineSeg(0.51, 0.72, 0.51, 0.42, 0.8);
         }},
        {"search", [](Pen& p) { p.magnifier(0.42, 0.42, 0.28); }},
        {"filter",
         [](Pen& p) {
             p.triangle(0.12, 0.18, 0.88, 0.18, 0.5, 0.6);
             // The spout starts at 0.55, above the triangle's tip at 0.6, so that the two shapes
             // merge.
             p.lineSeg(0.5, 0.55, 0.5, 0.88, 2.2);
         }},
        {"close",
         [](Pen& p) {
             p.lineSeg(0.2, 0.2, 0.8, 0.8, 1.3);
             p.lineSeg(0.8, 0.2, 0.2, 0.8, 1.3);
         }},
        {"plus",
         [](Pen& p) {
             p.lineSeg(0.5, 0.16, 0.5, 0.84, 1.4);
             p.lineSeg(0.16, 0.5, 0.84, 0.5, 1.4);
         }},
        {"minus", [](Pen& p) { p.lineSeg(0.16, 0.5, 0.84, 0.5, 1.4); }},
        {"left", [](Pen& p) { p.chevron(-0.5, 0); }},
        {"right", [](Pen& p) { p.chevron(0.5, 0); }},
        {"up", [](Pen& p) { p.chevron(0, -0.5); }},
        {"down", [](Pen& p) { p.chevron(0, 0.5); }},
        {"caret-down", [](Pen& p) { p.triangle(0.18, 0.32, 0.82, 0.32, 0.5, 0.72); }},
        {"caret-up", [](Pen& p) { p.triangle(0.18, 0.68, 0.82, 0.68, 0.5, 0.28); }},
        {"caret-right", [](Pen& p) { p.triangle(0.32, 0.18, 0.32, 0.82, 0.72, 0.5); }},
        {"caret-left", [](Pen& p) { p.triangle(0.68, 0.18, 0.68, 0.82, 0.28, 0.5); }},
        {"star", [](Pen& p) { p.star(0.5, 0.54, 0.46, true); }},
        {"star-outline", [](Pen& p) { p.star(0.5, 0.54, 0.42, false); }},
        {"undo", [](Pen& p) { p.curvedArrow(true); }},
        {"redo", [](Pen& p) { p.curvedArrow(false); }},
        {"cut",
         [](Pen& p) {
             p.begin();
             p.circle(0.28, 0.76, 0.14);
             p.circle(0.72, 0.76, 0.14);
             p.strokePath();
             p.lineSeg(0.36, 0.64, 0.74, 0.08);
             p.lineSeg(0.64, 0.64, 0.26, 0.08);
         }},
        {"pointer",
         [](Pen& p) {
             p.begin();
             p.move(0.26, 0.06);
             p.to(0.26, 0.8);
             p.to(0.44, 0.62);
             p.to(0.58, 0.92);
             p.to(0.7, 0.86);
             p.to(0.56, 0.58);
             p.to(0.8, 0.56);
             p.close();
             p.fillPath();
         }},
        {"copy",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.12, 0.12, 0.5, 0.56, 0.06);
             p.strokePath();
             p.begin();
             // The front sheet is solid and the back one an outline, so they can be told apart in
             // a single colour; the part of the outline under the front sheet disappears into it.
             p.roundRect(0.38, 0.34, 0.5, 0.56, 0.06);
             p.fillPath();
         }},
        {"paste",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.18, 0.14, 0.64, 0.78, 0.06);
             p.strokePath();
             p.begin();
             p.roundRect(0.34, 0.06, 0.32, 0.16, 0.04);
             p.fillPath();
             p.lineSeg(0.32, 0.46, 0.68, 0.46, 0.8);
             p.lineSeg(0.32, 0.64, 0.6, 0.64, 0.8);
         }},
        {"merge",
         [](Pen& p) {
             p.lineSeg(0.18, 0.14, 0.5, 0.5);
             p.lineSeg(0.82, 0.14, 0.5, 0.5);
             p.lineSeg(0.5, 0.5, 0.5, 0.8);
             p.triangle(0.32, 0.72, 0.68, 0.72, 0.5, 0.94);
         }},
        {"trash",
         [](Pen& p) {
             p.lineSeg(0.14, 0.22, 0.86, 0.22);
             p.lineSeg(0.38, 0.1, 0.62, 0.1);
             p.begin();
             p.move(0.22, 0.3);
             p.to(0.28, 0.9);
             p.to(0.72, 0.9);
             p.to(0.78, 0.3);
             // Left open at the top on purpose of shape: the bin's rim is the separate lid line at
             // y 0.22, and closing the path would add a second line below it.
             p.strokePath();
             p.lineSeg(0.42, 0.4, 0.42, 0.78, 0.7);
             p.lineSeg(0.58, 0.4, 0.58, 0.78, 0.7);
         }},
        {"find",
         [](Pen& p) {
             p.magnifier(0.4, 0.4, 0.26);
         }},
        {"wand",
         [](Pen& p) {
             // Songwright: a wand and its sparks.
             p.lineSeg(0.14, 0.86, 0.6, 0.4, 1.4);
             p.star(0.72, 0.28, 0.2, true);
             p.begin();
             p.circle(0.32, 0.22, 0.05);
             p.circle(0.86, 0.66, 0.05);
             p.fillPath();
         }},
        {"add-file",
         [](Pen& p) {
             p.file();
             p.lineSeg(0.51, 0.46, 0.51, 0.78, 0.9);
             p.lineSeg(0.35, 0.62, 0.67, 0.62, 0.9);
         }},
        {"edit", [](Pen& p) { p.pencil(); }},
        {"rename",
         [](Pen& p) {
             p.pencil();
             p.lineSeg(0.5, 0.9, 0.92, 0.9, 0.8);
         }},
        {"mute",
         [](Pen& p) {
             p.speaker();
             p.lineSeg(0.62, 0.36, 0.9, 0.64);
             p.lineSeg(0.9, 0.36, 0.62, 0.64);
         }},
        {"unmute",
         [](Pen& p) {
             p.speaker();
             p.begin();
             p.arc(0.48, 0.5, 0.2, -M_PI / 3, M_PI / 3);
             p.strokePath(0.9);
             p.begin();
             p.arc(0.48, 0.5, 0.36, -M_PI / 3, M_PI / 3);
             p.strokePath(0.9);
         }},
        {"speaker",
         [](Pen& p) {
             p.speaker();
             p.begin();
             p.arc(0.48, 0.5, 0.22, -M_PI / 3, M_PI / 3);
             p.strokePath(0.9);
         }},
        {"warning",
         [](Pen& p) {
             p.begin();
             p.move(0.5, 0.08);
             p.to(0.94, 0.88);
             p.to(0.06, 0.88);
             p.close();
             p.fillPath();
             // The mark is erased from the filled triangle, so whatever is below the icon shows
             // through it. The CLEAR operator applies to every later stroke and fill until it is
             // restored, hence the save and restore around the mark alone.
             cairo_save(p.cr);
             cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
             p.lineSeg(0.5, 0.36, 0.5, 0.6, 1.2);
             p.begin();
             p.circle(0.5, 0.74, 0.055);
             p.fillPath();
             cairo_restore(p.cr);
         }},
        {"exclamation",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.44);
             p.fillPath();
             cairo_save(p.cr);
             cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
             p.lineSeg(0.5, 0.24, 0.5, 0.56, 1.3);
             p.begin();
             p.circle(0.5, 0.72, 0.06);
             p.fillPath();
             cairo_restore(p.cr);
         }},
        {"check",
         [](Pen& p) {
             p.begin();
             p.move(0.14, 0.54);
             p.to(0.4, 0.8);
             p.to(0.88, 0.22);
             p.strokePath(1.5);
         }},
        {"check-circle",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.44);
             p.fillPath();
             // The tick is a hole in the disc, cut as in "warning". The disc must be filled first,
             // or there would be nothing to cut from.
             cairo_save(p.cr);
             cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
             p.begin();
             p.move(0.28, 0.52);
             p.to(0.44, 0.68);
             p.to(0.72, 0.34);
             p.strokePath(1.3);
             cairo_restore(p.cr);
         }},
        {"info",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.42);
             p.strokePath();
             p.lineSeg(0.5, 0.44, 0.5, 0.74, 1.2);
             p.begin();
             p.circle(0.5, 0.3, 0.06);
             p.fillPath();
         }},
        {"memory",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.22, 0.22, 0.56, 0.56, 0.06);
             p.strokePath();
             for (int i = 0; i < 3; ++i) {
                 // Three pins on each side, at 0.34, 0.5 and 0.66, which is symmetric about the
                 // centre. The same value serves as x for the top and bottom rows and as y for the
                 // left and right ones.
                 const double at = 0.34 + 0.16 * i;
                 p.lineSeg(at, 0.06, at, 0.2, 0.8);
                 p.lineSeg(at, 0.8, at, 0.94, 0.8);
                 p.lineSeg(0.06, at, 0.2, at, 0.8);
                 p.lineSeg(0.8, at, 0.94, at, 0.8);
             }
         }},
        {"zoom-in",
         [](Pen& p) {
             p.magnifier(0.42, 0.42, 0.3);
             p.lineSeg(0.42, 0.28, 0.42, 0.56, 0.9);
             p.lineSeg(0.28, 0.42, 0.56, 0.42, 0.9);
         }},
        {"zoom-out",
         [](Pen& p) {
             p.magnifier(0.42, 0.42, 0.3);
             p.lineSeg(0.28, 0.42, 0.56, 0.42, 0.9);
         }},
        {"menu",
         [](Pen& p) {
             p.lineSeg(0.16, 0.26, 0.84, 0.26, 1.2);
             p.lineSeg(0.16, 0.5, 0.84, 0.5, 1.2);
             p.lineSeg(0.16, 0.74, 0.84, 0.74, 1.2);
         }},
        {"gear",
         [](Pen& p) {
             p.begin();
             // Sixteen steps of 22.5 degrees make eight teeth. Each step holds its radius for half
             // its angle, then slants to the other radius. Step 0 goes from 0.46 at 0 degrees to
             // 0.46 at 11.25, then to 0.34 at 22.5, where step 1 takes over.
             for (int i = 0; i < 16; ++i) {
                 const double a = i * M_PI / 8;
                 const double r = i % 2 == 0 ? 0.46 : 0.34;
                 const double a2 = a + M_PI / 8;
                 if (i == 0)
                     p.move(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
                 p.to(0.5 + r * std::cos(a2 - M_PI / 16), 0.5 + r * std::sin(a2 - M_PI / 16));
                 // The radius of the following step, so that each step ends exactly where the next
                 // begins; the last one ends at 0.46 at 360 degrees, back at the start.
                 const double rn = i % 2 == 0 ? 0.34 : 0.46;
                 p.to(0.5 + rn * std::cos(a2), 0.5 + rn * std::sin(a2));
             }
             p.close();
             p.fillPath();
             // Cuts the hub hole through the finished wheel, so it has to come after the fill.
             cairo_save(p.cr);
             cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
             p.begin();
             p.circle(0.5, 0.5, 0.14);
             p.fillPath();
             cairo_restore(p.cr);
         }},
        {"globe",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.42);
             p.strokePath();
             p.begin();
             // The meridian is a circle squeezed to 0.45 of its width, giving half-axes of 0.189
             // and 0.42. Cairo's save does not cover the path, so the ellipse survives the
             // restore, and stroking after it keeps the line equally thick all round.
             cairo_save(p.cr);
             cairo_translate(p.cr, 0.5, 0.5);
             cairo_scale(p.cr, 0.45, 1);
             cairo_arc(p.cr, 0, 0, 0.42, 0, 2 * M_PI);
             cairo_restore(p.cr);
             p.strokePath(0.8);
             p.lineSeg(0.08, 0.5, 0.92, 0.5, 0.8);
         }},
        {"cart",
         [](Pen& p) {
             p.begin();
             p.move(0.06, 0.16);
             p.to(0.22, 0.16);
             p.to(0.34, 0.66);
             p.to(0.82, 0.66);
             p.to(0.92, 0.32);
             p.to(0.26, 0.32);
             p.strokePath();
             p.begin();
             p.circle(0.38, 0.82, 0.07);
             p.circle(0.76, 0.82, 0.07);
             p.fillPath();
         }},
        {"cloud",
         [](Pen& p) {
             // Three circles and a bar that levels the base share one path and run the same way
             // round, so under cairo's default winding rule their overlaps are filled, not cut
             // out.
             p.begin();
             p.circle(0.34, 0.58, 0.18);
             p.circle(0.56, 0.46, 0.24);
             p.circle(0.74, 0.62, 0.16);
             p.rect(0.34, 0.6, 0.4, 0.18);
             p.fillPath();
         }},
        {"download",
         [](Pen& p) {
             p.lineSeg(0.5, 0.1, 0.5, 0.6, 1.2);
             p.triangle(0.28, 0.5, 0.72, 0.5, 0.5, 0.76);
             p.lineSeg(0.14, 0.9, 0.86, 0.9, 1.1);
         }},
        {"list",
         [](Pen& p) {
             for (int i = 0; i < 3; ++i) {
                 const double y = 0.26 + 0.24 * i;
                 p.begin();
                 p.circle(0.16, y, 0.06);
                 p.fillPath();
                 p.lineSeg(0.32, y, 0.88, y);
             }
         }},
        {"tag",
         [](Pen& p) {
             p.begin();
             p.move(0.1, 0.1);
             p.to(0.5, 0.1);
             p.to(0.92, 0.52);
             p.to(0.52, 0.92);
             p.to(0.1, 0.5);
             p.close();
             p.strokePath();
             p.begin();
             p.circle(0.3, 0.3, 0.07);
             p.fillPath();
         }},
        {"drums",
         [](Pen& p) {
             // A snare drum: its shell and heads, with two sticks.
             p.begin();
             // The upper head is an ellipse with half-axes 0.4 and 0.128. The scale is undone
             // before the stroke, which would otherwise be flattened too.
             cairo_save(p.cr);
             cairo_translate(p.cr, 0.5, 0.5);
             cairo_scale(p.cr, 1, 0.32);
             cairo_arc(p.cr, 0, 0, 0.4, 0, 2 * M_PI);
             cairo_restore(p.cr);
             p.strokePath();
             p.begin();
             p.move(0.1, 0.5);
             p.to(0.1, 0.78);
             cairo_save(p.cr);
             cairo_translate(p.cr, 0.5, 0.78);
             cairo_scale(p.cr, 1, 0.32);
             // Running from M_PI down to 0 passes through the bottom, so only the front edge of
             // the lower rim is drawn. The arc starts at (0.1, 0.78), where the left side ended,
             // and stops at (0.9, 0.78), where the right side goes up, which keeps the shell one
             // unbroken line.
             cairo_arc_negative(p.cr, 0, 0, 0.4, M_PI, 0);
             cairo_restore(p.cr);
             p.to(0.9, 0.5);
             p.strokePath();
             p.lineSeg(0.22, 0.08, 0.46, 0.42, 0.9);
             p.lineSeg(0.8, 0.1, 0.56, 0.42, 0.9);
         }},
        {"faders",
         [](Pen& p) {
             const double xs[3] = {0.2, 0.5, 0.8};
             // Centres of the three knobs on their tracks; they differ so that the knobs stand at
             // unequal heights.
             const double ys[3] = {0.62, 0.3, 0.52};
             for (int i = 0; i < 3; ++i) {
                 p.lineSeg(xs[i], 0.08, xs[i], 0.92, 0.7);
                 p.begin();
                 p.roundRect(xs[i] - 0.11, ys[i] - 0.07, 0.22, 0.14, 0.03);
                 p.fillPath();
             }
         }},
        {"eye",
         [](Pen& p) {
             p.begin();
             p.move(0.06, 0.5);
             // The lids do not reach the control points: the upper curve peaks at y 0.23, not
             // 0.14, and the lower one mirrors it at 0.77. That leaves clear space around the
             // pupil, which spans 0.36 to 0.64.
             cairo_curve_to(p.cr, 0.3, 0.14, 0.7, 0.14, 0.94, 0.5);
             cairo_curve_to(p.cr, 0.7, 0.86, 0.3, 0.86, 0.06, 0.5);
             p.close();
             p.strokePath();
             p.begin();
             p.circle(0.5, 0.5, 0.14);
             p.fillPath();
         }},
        {"link",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.06, 0.38, 0.46, 0.24, 0.12);
             p.strokePath();
             p.begin();
             p.roundRect(0.48, 0.38, 0.46, 0.24, 0.12);
             p.strokePath();
         }},
        {"refresh",
         [](Pen& p) {
             p.begin();
             // Sweeps from -63 to 252 degrees and leaves a 45 degree gap at the top right. The
             // arrow head covers the start of the arc, near (0.65, 0.2), so the angles and the
             // triangle belong together.
             p.arc(0.5, 0.5, 0.34, -M_PI * 0.35, M_PI * 1.4);
             p.strokePath();
             p.triangle(0.62, 0.06, 0.9, 0.26, 0.6, 0.36);
         }},
        {"power",
         [](Pen& p) {
             p.begin();
             // From -54 to 234 degrees, which leaves a gap of 72 degrees centred on the top for
             // the vertical bar.
             p.arc(0.5, 0.54, 0.34, -M_PI * 0.3, M_PI * 1.3);
             p.strokePath();
             p.lineSeg(0.5, 0.1, 0.5, 0.5, 1.1);
         }},
        {"note",
         [](Pen& p) {
             p.begin();
             cairo_save(p.cr);
             cairo_translate(p.cr, 0.36, 0.76);
             // With y down, a negative angle lifts the right side of the oval note head. Order
             // matters: the oval is flattened along its own axis and then tilted, because cairo
             // applies the last transform first to the points.
             cairo_rotate(p.cr, -0.4);
             cairo_scale(p.cr, 1, 0.7);
             cairo_arc(p.cr, 0, 0, 0.17, 0, 2 * M_PI);
             cairo_restore(p.cr);
             p.fillPath();
             p.lineSeg(0.51, 0.72, 0.51, 0.1, 0.9);
             p.lineSeg(0.51, 0.12, 0.78, 0.3, 0.9);
         }},
        {"grid",
         [](Pen& p) {
             for (int i = 0; i < 4; ++i) {
                 const double x = 0.14 + 0.24 * i;
                 p.lineSeg(x, 0.2, x, 0.8, 0.7);
             }
             p.lineSeg(0.1, 0.5, 0.9, 0.5, 0.7);
         }},
        {"keyboard",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.06, 0.22, 0.88, 0.56, 0.05);
             p.strokePath();
             // 0.176 is a fifth of the 0.88 width, so four dividers make five white keys.
             for (int i = 1; i < 5; ++i)
                 p.lineSeg(0.06 + 0.176 * i, 0.22, 0.06 + 0.176 * i, 0.78, 0.6);
             // Black keys are centred on dividers 1, 2 and 4. Divider 3 has none, which gives the
             // uneven grouping of a real keyboard.
             for (int i : {1, 2, 4}) {
                 p.begin();
                 p.rect(0.06 + 0.176 * i - 0.05, 0.22, 0.1, 0.32);
                 p.fillPath();
             }
         }},
        {"phase",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.3);
             p.strokePath();
             p.lineSeg(0.16, 0.86, 0.84, 0.14);
         }},
        {"clock",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.42);
             p.strokePath();
             p.begin();
             p.move(0.5, 0.22);
             p.to(0.5, 0.5);
             p.to(0.7, 0.62);
             p.strokePath();
         }},
        {"wave",
         [](Pen& p) {
             p.begin();
             p.move(0.06, 0.5);
             // Eight samples to a period, so 16 steps draw two periods across the width. Every
             // third sample is halved to make the line look irregular: i = 2 gives y 0.82, while i
             // = 3 gives 0.5 + 0.32 * 0.707 * 0.5, about 0.61.
             for (int i = 1; i <= 16; ++i) {
                 const double x = 0.06 + 0.88 * i / 16;
                 p.to(x, 0.5 + 0.32 * std::sin(i * M_PI / 4) * (i % 3 == 0 ? 0.5 : 1));
             }
             p.strokePath();
         }},
        {"dice",
         [](Pen& p) {
             p.begin();
             p.roundRect(0.14, 0.14, 0.72, 0.72, 0.12);
             p.strokePath();
             p.begin();
             p.circle(0.34, 0.34, 0.07);
             p.circle(0.66, 0.66, 0.07);
             p.circle(0.5, 0.5, 0.07);
             p.fillPath();
         }},
        {"ramp",
         [](Pen& p) {
             // A fade: a ramp from nothing to full.
             p.begin();
             p.move(0.06, 0.86);
             p.to(0.94, 0.14);
             p.to(0.94, 0.86);
             p.close();
             p.fillPath();
         }},
        {"dot",
         [](Pen& p) {
             p.begin();
             p.circle(0.5, 0.5, 0.22);
             p.fillPath();
         }},
        {"drag",
         [](Pen& p) {
             // A groove being dragged: a file with motion lines.
             p.begin();
             p.roundRect(0.3, 0.14, 0.56, 0.72, 0.08);
             p.fillPath();
             p.lineSeg(0.06, 0.36, 0.2, 0.36, 0.8);
             p.lineSeg(0.02, 0.52, 0.2, 0.52, 0.8);
             p.lineSeg(0.08, 0.68, 0.2, 0.68, 0.8);
         }},
        {"hit",
         [](Pen& p) {
             // A drum stick striking: the stick and its burst.
             p.lineSeg(0.14, 0.14, 0.56, 0.56, 1.4);
             // Five rays 54 degrees apart, at -18, 36, 90, 144 and 198 degrees round the point
             // (0.66, 0.66). The wide gap lies over the top, so no ray falls on the stick, which
             // comes in from the upper left at 225 degrees.
             for (int i = 0; i < 5; ++i) {
                 const double a = -M_PI * 0.1 + i * M_PI * 0.3;
                 p.lineSeg(0.66 + 0.12 * std::cos(a), 0.66 + 0.12 * std::sin(a), 0.66 + 0.26 * std::cos(a),
                           0.66 + 0.26 * std::sin(a), 0.8);
             }
         }},
    };
    return table;
}

}  // namespace

bool drawIcon(ArtCanvas& canvas, const std::string& name, const Box& box, const Colour& c)
{
    const auto& table = icons();
    const auto it = table.find(name);
    // An unknown name returns false before the canvas is touched, so a caller can report it or try
    // another name.
    if (it == table.end())
        return false;
    const Box square = box.square();
    cairo_t* cr = canvas.cr();
    // Drawn in a group of its own: the cut-outs of an icon (the mark in a
    // warning sign) clear only the icon, never the face below it.
    cairo_push_group(cr);
    // This save is inside the group and must be restored before the group is popped, since cairo
    // rejects a pop with an unmatched save.
    cairo_save(cr);
    cairo_translate(cr, square.x, square.y);
    // The same factor on both axes keeps circles round. From here on the drawing functions see a
    // box from 0 to 1.
    cairo_scale(cr, square.w, square.w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    canvas.setColour(c);
    // The width divides here, so it must be above zero. The floor takes effect below 12.5 px,
    // where a tenth of the side would be thinner than 1.25 px.
    Pen pen {cr, square.w, std::max(1.25, square.w / 10) / square.w};
    it->second(pen);
    cairo_restore(cr);
    // The finished group becomes the source and replaces the caller's colour. After drawIcon a
    // caller must set its colour again before drawing, and must not count on a path it had begun,
    // because the icons clear it.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    return true;
}

// Pointers: light shapes with a dark (not black, which the kit makes
// transparent) outline, so that they show on light and dark pictures.
bool paintCursor(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    canvas.clear();
    // A missing shape word means the plain arrow; a word that matches no branch is an error
    // further down.
    const std::string shape = art.get("shape", "arrow");
    cairo_t* cr = canvas.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Colour fill = Colour::hex(0xf4f5f7);
    const Colour outline = Colour::hex(0x1b1d21);
    // Fills and outlines the current path and then consumes it. The preserving fill keeps the path
    // for the stroke. The 1.5 px outline is centred on the edge, so it reaches 0.75 px outside the
    // shape, which is why the shapes start 1 px or more from the frame's edge.
    auto finish = [&] {
        canvas.setColour(fill);
        cairo_fill_preserve(cr);
        canvas.setColour(outline);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    const double w = f.width;
    const double h = f.height;
    if (shape == "arrow") {
        cairo_new_path(cr);
        // The tip is in fixed pixels while the other corners are fractions of the frame, so the
        // pointing spot stays at (1, 1) whatever the size. In a 32 px high frame the left side
        // ends at y 21.76.
        cairo_move_to(cr, 1, 1);
        cairo_line_to(cr, 1, h * 0.68);
        cairo_line_to(cr, w * 0.17, h * 0.54);
        cairo_line_to(cr, w * 0.3, h * 0.8);
        cairo_line_to(cr, w * 0.39, h * 0.76);
        cairo_line_to(cr, w * 0.27, h * 0.5);
        cairo_line_to(cr, w * 0.47, h * 0.48);
        cairo_close_path(cr);
        finish();
        return true;
    }
    // Edge pointers: a bar where the hot spot is, from the top, and arrows
    // at mid-height toward the directions the edge can move.
    double barX = 0;
    bool leftArrow = false;
    bool rightArrow = false;
    if (shape == "edge-left") {          // the bar at the right, moving left
        // The bar is 3 px wide round this centre, so it covers w - 4 to w - 1, and its outline
        // ends 0.25 px inside the frame. The 2.5 of "edge-right" mirrors this.
        barX = w - 2.5;
        leftArrow = true;
    } else if (shape == "edge-right") {  // the bar at the left, moving right
        barX = 2.5;
        rightArrow = true;
    } else if (shape == "edge-both") {
        barX = w / 2;
        leftArrow = rightArrow = true;
    } else if (shape == "copy") {
        // A smaller arrow than the plain one, so that the lower right is left for the badge.
        cairo_new_path(cr);
        cairo_move_to(cr, 1, 1);
        cairo_line_to(cr, 1, h * 0.6);
        cairo_line_to(cr, w * 0.15, h * 0.48);
        cairo_line_to(cr, w * 0.26, h * 0.7);
        cairo_line_to(cr, w * 0.34, h * 0.66);
        cairo_line_to(cr, w * 0.24, h * 0.44);
        cairo_line_to(cr, w * 0.42, h * 0.42);
        cairo_close_path(cr);
        finish();
        const Box plus {w * 0.5, h * 0.5, w * 0.42, h * 0.42};
        // The badge is painted after the arrow and before its plus, which needs the dark patch
        // behind it. The result of drawIcon can be ignored here because "plus" is in the icon
        // table.
        canvas.fillRounded(plus, 3, outline);
        drawIcon(canvas, "plus", plus.inset(2), Colour::hex(kAccent));
        return true;
    } else {
        // The canvas has already been cleared at this point, so on false it holds no picture, only
        // the message is set.
        error = "unknown pointer shape '" + shape + "'";
        return false;
    }
    // The arrows' centre line, within a pixel of the middle of the bar, which runs from 1 to 1 +
    // 0.84 h.
    const double y = h * 0.42;
    cairo_new_path(cr);
    cairo_rectangle(cr, barX - 1.5, 1, 3, h * 0.84);
    finish();
    const double reach = w * 0.42;
    // Draws one arrow as a seven-cornered outline from its tip back; dir is 1 for right and -1 for
    // left and mirrors all x offsets. The head is 7 px long and 12 px high, the shaft 4 px thick.
    // A shaft shows only if reach * 0.9 is over 7, which needs a frame wider than about 18.5 px.
    auto arrow = [&](double tipX, double dir) {
        cairo_new_path(cr);
        cairo_move_to(cr, tipX, y);
        cairo_line_to(cr, tipX - dir * 7, y - 6);
        cairo_line_to(cr, tipX - dir * 7, y - 2);
        cairo_line_to(cr, tipX - dir * reach * 0.9, y - 2);
        cairo_line_to(cr, tipX - dir * reach * 0.9, y + 2);
        cairo_line_to(cr, tipX - dir * 7, y + 2);
        cairo_line_to(cr, tipX - dir * 7, y + 6);
        cairo_close_path(cr);
        finish();
    };
    // The tip is held inside the frame. With w 32, "edge-left" has its bar at 29.5 and its tip at
    // 29.5 - 13.44 - 3 = 13.06. For "edge-both" the bar is at 16 and the sum gives -0.44, so the
    // tip moves to 1.5 and the tail ends at about 13.6, just short of the bar's edge at 14.5.
    if (leftArrow)
        arrow(std::max(1.5, barX - reach - 3), -1);
    // Mirrors the left arrow: for "edge-both" at w 32 the tip would be at 32.44 and is held at
    // 30.5.
    if (rightArrow)
        arrow(std::min(w - 1.5, barX + reach + 3), 1);
    return true;
}

}  // namespace skingen
