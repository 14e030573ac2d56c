// The surfaces of the product's skin: page and dialog backgrounds with their
// panels, single panels and wells, backlit displays, list rows, song blocks,
// progress bars, scroll bars, markers, note dots, texts and overlays.
#include <algorithm>
#include <cmath>

#include "tools/skingen/ArtPainters.h"
#include "platform/vstgui/palette/SkinPalette.h"

namespace skingen {

using namespace palette;

namespace {

// The radius comes back as -1 when the fifth number is left out, so a caller can put in its own
// default by testing for a negative value, while an explicit 0 still asks for square corners:
// "10,20,100,30" gives -1, "10,20,100,30,0" gives 0. Box and radius are written on success alone,
// and the error text starts with the key so that it names the option at fault.
bool boxOf(const std::string& key, const std::string& value, Box& box, double& radius, std::string& error)
{
    std::vector<double> n;
    if (!ArtWords::numbers(value, n) || (n.size() != 4 && n.size() != 5)) {
        error = key + " takes x,y,w,h[,radius]";
        return false;
    }
    box = {n[0], n[1], n[2], n[3]};
    radius = n.size() == 5 ? n[4] : -1;
    return true;
}

// The base colour of a surface: the option "base" or the painter's own.
bool baseColour(const ArtWords& art, const Colour& fallback, Colour& colour, std::string& error)
{
    // The painter's own colour goes in first, so it stands when there is no "base" option.
    colour = fallback;
    return art.colour("base", colour, error);
}

// The bezel is painted one pixel outside b, so a caller needs that pixel free around the box.
// paintSurface passes a box inset by 1 for this reason; in paintBackdrop a "display" box covers
// one pixel more on each side than its numbers say.
void displayFace(ArtCanvas& canvas, const Box& b, double radius)
{
    // A backlit display: warm light brighter in its middle, a dark bezel.
    canvas.fillRounded(b.inset(-1), radius + 1, Colour::hex(kBevelDark));
    const Colour light = Colour::hex(kDisplay);
    canvas.fillRoundedGradient(b, radius, light.lighter(0.1), light.darker(0.08));
    canvas.strokeRounded(b, radius, light.darker(0.45).withAlpha(0.8));
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // The gloss over the upper 40 percent is a square-cornered band, so it is clipped to the
    // rounded face or it would stick out at the top corners. The restore ends that clip for later
    // drawing. The band is at least one pixel high: a face 2 px high would give 0.8 and gets 1.
    canvas.roundedPath(b, radius);
    cairo_clip(cr);
    canvas.fillRounded({b.x, b.y, b.w, std::max(1.0, b.h * 0.4)}, 0, Colour::hex(0xffffff, 0.07));
    cairo_restore(cr);
}

// The shadow is the same shape moved down by one pixel and drawn first, so the plate covers all of
// it but the lower rim. It reaches one pixel below b.
void plateFace(ArtCanvas& canvas, const Box& b, double radius)
{
    canvas.fillRounded(b.moved(0, 1), radius, Colour::hex(kBevelDark, 0.6));
    const Colour plate = Colour::hex(kPlate);
    canvas.fillRoundedGradient(b, radius, plate.lighter(0.12), plate.darker(0.06));
    canvas.strokeRounded(b, radius, plate.darker(0.5));
}

// Shared by the panels of paintBackdrop and by the panel and popup of paintSurface. The light
// inner line runs one pixel inside the dark one with a radius one smaller, which keeps both curves
// parallel; the limit at 0 is for square panels, whose radius would turn negative.
void panelFace(ArtCanvas& canvas, const Box& b, double radius, const Colour& body)
{
    canvas.fillRoundedGradient(b, radius, body.lighter(0.035), body.darker(0.06));
    canvas.strokeRounded(b, radius, Colour::hex(kBevelDark), kStroke);
    canvas.strokeRounded(b.inset(1), std::max(0.0, radius - 1), Colour::hex(kBevelLight, 0.25), kStroke);
}

void wellFace(ArtCanvas& canvas, const Box& b, double radius)
{
    canvas.sunkenWell(b, radius, Colour::hex(kRecess));
}

// A separator: a dark line with a light one beside it (below a horizontal
// line, right of a vertical one).
void separator(ArtCanvas& canvas, double x1, double y1, double x2, double y2)
{
    // The longer extent decides the direction. A line of equal extents counts as horizontal.
    const bool vertical = std::fabs(x2 - x1) < std::fabs(y2 - y1);
    // Whole coordinates lie between pixels in cairo, so half a pixel across the line centres a
    // thin stroke on one pixel row or column instead of smearing it over two.
    const double dx = vertical ? 0.5 : 0;
    const double dy = vertical ? 0 : 0.5;
    canvas.line(x1 + dx, y1 + dy, x2 + dx, y2 + dy, Colour::hex(kBevelDark));
    // The light line lies 1.5 px from the given coordinate, one pixel beside the dark one: a
    // horizontal separator at y = 40 is dark at 40.5 and light at 41.5.
    canvas.line(x1 + 2 * dx + (vertical ? 0.5 : 0), y1 + 2 * dy + (vertical ? 0 : 0.5), x2 + 2 * dx + (vertical ? 0.5 : 0),
                y2 + 2 * dy + (vertical ? 0 : 0.5), Colour::hex(kBevelLight, 0.35));
}

}  // namespace

// Paints in layers: the ground, the header band, then the options in the order art.options()
// yields them, and last the frame and the accent rims. A later box therefore covers an earlier
// one, and the rims lie over all boxes. Keys the loop does not know are passed over without an
// error, since options read elsewhere, such as "header", come by here too. The first bad value
// ends the painting with false and a partly drawn canvas.
bool paintBackdrop(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Colour base;
    if (!baseColour(art, Colour::hex(kBackdrop), base, error))
        return false;
    const Box all {0, 0, f.width, f.height};
    const bool framed = art.flag("frame");
    // Without a frame the radius is 0, so the ground and the clip of the header are plain
    // rectangles and "radius" has no effect.
    const double outerRadius = framed ? art.number("radius", kRadiusPanel) : 0;
    // Rounded corners and the translucent veil both leave earlier pixels in sight, so the canvas
    // is emptied before them. The unframed page needs no clearing because its gradient covers the
    // frame from edge to edge.
    if (framed || art.flag("veil"))
        canvas.clear();
    if (art.flag("veil")) {
        // Over the editor: the pages below show through, dimmed.
        canvas.fillRounded(all, 0, Colour::hex(kBackdrop, art.number("veilalpha", 0.72)));
    } else {
        // A faint top-lit gradient: the studio light from above.
        canvas.fillRoundedGradient(all, outerRadius, base.lighter(0.045), base.darker(0.05));
    }
    const double header = art.number("header", 0);
    if (header > 0) {
        // A header band: the panel's title strip, or a coloured name plate.
        Colour band = Colour::hex(kPanelRaised);
        // "headerbase" is read only when there is a header, so a bad value goes unnoticed while
        // "header" is 0 or left out.
        if (!art.colour("headerbase", band, error))
            return false;
        // The band is a rectangle over the full width; clipped to the backdrop's outline, it
        // follows the rounded top corners of a framed page.
        cairo_save(canvas.cr());
        canvas.roundedPath(all, outerRadius);
        cairo_clip(canvas.cr());
        canvas.fillRoundedGradient({0, 0, f.width, header}, 0, band.lighter(0.06), band.darker(0.08));
        cairo_restore(canvas.cr());
        // The two lines meet at the band's lower edge: with a header of 30 the dark one fills row
        // 29, the last of the band, and the light one row 30, the first below it.
        canvas.line(0, header - 0.5, f.width, header - 0.5, Colour::hex(kBevelDark));
        canvas.line(0, header + 0.5, f.width, header + 0.5, Colour::hex(kBevelLight, 0.3));
    }
    // Counts through art.texts() across titles, labels and links together, so the order of these
    // options must match the order of the texts. Adding or moving one shifts the captions of all
    // that follow.
    size_t textIndex = 0;
    for (const auto& [key, value] : art.options()) {
        if (key == "panel" || key == "well" || key == "display" || key == "plate" || key == "raised" || key == "title"
            || key == "label" || key == "accent" || key == "slot" || key == "link") {
            Box b;
            double radius = 0;
            if (!boxOf(key, value, b, radius, error))
                return false;
            // A negative radius from boxOf is replaced by the default of each kind. A slot takes
            // no radius from its option: half its shorter side makes its ends round, so 80 by 10
            // px gets a radius of 5.
            if (key == "panel")
                panelFace(canvas, b, radius < 0 ? kRadiusPanel : radius, Colour::hex(kPanel));
            else if (key == "raised")
                canvas.raisedFace(b, radius < 0 ? kRadiusSmall : radius, Colour::hex(kPanelRaised));
            else if (key == "well")
                wellFace(canvas, b, radius < 0 ? kRadiusSmall : radius);
            else if (key == "slot")
                canvas.sunkenWell(b, b.shorter() / 2, Colour::hex(kRecess));
            else if (key == "display")
                displayFace(canvas, b, radius < 0 ? kRadiusSmall : radius);
            else if (key == "plate")
                plateFace(canvas, b, radius < 0 ? kRadiusSmall : radius);
            else if (key == "accent")
                canvas.fillRounded(b, radius < 0 ? 1 : radius, Colour::hex(kAccent));
            else {
                // Titles (bright) and labels (dim, smaller) take the texts in order.
                if (textIndex >= art.texts().size()) {
                    // Each title, label or link uses up one text, so running out is an error
                    // rather than an empty box. Texts left over at the end are not reported.
                    error = "more " + key + " boxes than texts";
                    return false;
                }
                TextStyle style;
                // Titles are always bold. Labels and links become bold together through
                // "boldlabels", and links share "labelsize" with the labels.
                style.bold = key == "title" || art.flag("boldlabels");
                style.size = key == "title" ? art.number("titlesize", 13) : art.number("labelsize", 10);
                style.colour = key == "title" ? Colour::hex(kText) : Colour::hex(kTextDim);
                if (key == "link")
                    style.colour = Colour::hex(kAccent).darker(0.35);
                // The option's name is built from the key: "titleink", "labelink" or "linkink". It
                // is read after the defaults are set, so it overrides them, and it applies to all
                // boxes of that key.
                if (!art.colour(key + "ink", style.colour, error))
                    return false;
                style.align = art.get("align") == "centre" ? Align::Centre : Align::Left;
                if (!canvas.text(art.texts()[textIndex], b, style)) {
                    error = "the " + key + " \"" + art.texts()[textIndex] + "\" does not fit";
                    return false;
                }
                if (key == "link") {
                    // Underlined where the view's link opens the page.
                    const double w = canvas.textWidth(art.texts()[textIndex], style.size, style.bold);
                    // The line sits under the letters by a share of the text size, rounded to a
                    // pixel row: with size 10 and a box centred on y = 50, 50 + 3.6 + 2 = 55.6
                    // rounds to 56 and the stroke runs at 56.5. It starts at the box's left edge
                    // and is as long as the measured text, not as the box.
                    canvas.line(b.x, std::round(b.cy() + style.size * 0.36 + 2) + 0.5, b.x + w,
                                std::round(b.cy() + style.size * 0.36 + 2) + 0.5, style.colour);
                }
                // Advances only in the text branch, so panels, wells and other boxes may stand
                // between the captions without using up a text.
                ++textIndex;
            }
        } else if (key == "window" || key == "card") {
            // A dialog's box on the picture: dark (window) or light (card,
            // for the dialogs whose views write in dark ink), with a shadow,
            // a dark header band of "bandheight" px and an accent rule.
            Box b;
            double radius = 0;
            if (!boxOf(key, value, b, radius, error))
                return false;
            radius = radius < 0 ? kRadiusPanel : radius;
            // Six faint black shapes lie over one another, from 6 px outside the box down to 1 px,
            // all moved down by 2. Where all six overlap near the box they add up to about 35
            // percent black (1 - 0.93^6), while the outermost ring has 7, which makes the soft
            // edge. The radius grows with the distance so that the corners stay parallel.
            for (int i = 6; i >= 1; --i)
                canvas.fillRounded(b.inset(-i).moved(0, 2), radius + i, Colour::hex(0x000000, 0.07));
            const Colour body = key == "card" ? Colour::hex(kPaper) : Colour::hex(kPanel);
            canvas.fillRoundedGradient(b, radius, body.lighter(0.04), body.darker(0.05));
            // The band's height comes from "windowheader" or "cardheader". A window has one of 32
            // px unless told otherwise, a card has none unless its option gives a height; 0 turns
            // it off.
            const double band = art.number(key + "header", key == "card" ? 0 : 32);
            if (band > 0) {
                cairo_save(canvas.cr());
                // Clipping to the box lets the square band and its rule follow the rounded top
                // corners. The rule takes the last two rows of the band, 30 and 31 for a band of
                // 32.
                canvas.roundedPath(b, radius);
                cairo_clip(canvas.cr());
                canvas.fillRoundedGradient({b.x, b.y, b.w, band}, 0, Colour::hex(kPanelRaised), Colour::hex(kPanel));
                canvas.fillRounded({b.x, b.y + band - 2, b.w, 2}, 0, Colour::hex(kAccent));
                cairo_restore(canvas.cr());
            }
            // Drawn after the clip is lifted and on top of the band, so the outline is complete
            // along the header as well.
            canvas.strokeRounded(b, radius, Colour::hex(kBevelDark), kStroke);
            canvas.strokeRounded(b.inset(1), std::max(0.0, radius - 1),
                                 key == "card" ? Colour::hex(0xffffff, 0.35) : Colour::hex(kSeparator), kStroke);
        } else if (key == "hole") {
            // Where views below the picture show through it.
            Box b;
            double radius = 0;
            if (!boxOf(key, value, b, radius, error))
                return false;
            // The clear operator erases whatever the path covers, so the fill colour given below
            // does not matter. The restore must follow at once, or everything drawn afterwards
            // would erase too. Options after the hole can paint into it again, so a hole belongs
            // behind the boxes it cuts.
            cairo_save(canvas.cr());
            cairo_set_operator(canvas.cr(), CAIRO_OPERATOR_CLEAR);
            canvas.fillRounded(b, radius < 0 ? 0 : radius, Colour::hex(0));
            cairo_restore(canvas.cr());
        } else if (key == "wordmark") {
            // The product's name: light capitals with an accent rule below.
            Box b;
            double radius = 0;
            if (!boxOf(key, value, b, radius, error))
                return false;
            TextStyle style;
            // The text size follows the box: 30 px of height give a size of 24.
            style.size = b.h * 0.8;
            style.bold = true;
            style.colour = Colour::hex(kText);
            style.align = Align::Left;
            if (!art.colour("wordmarkink", style.colour, error))
                return false;
            if (!canvas.text(art.get("name", "MAROVIA"), b, style)) {
                error = "the wordmark does not fit";
                return false;
            }
            // Measured with the same name, size and weight as drawn above, as the accent rule is
            // 35 percent of that width. The rule lies from 2 to 4 px below the box, so the layout
            // must leave room there.
            const double w = canvas.textWidth(art.get("name", "MAROVIA"), style.size, true);
            canvas.fillRounded({b.x, b.bottom() + 2, w * 0.35, 2}, 1, Colour::hex(kAccent));
        } else if (key == "ticks") {
            // A scale: n ticks of a length from y1 to y2 at x.
            std::vector<double> n;
            // At least two ticks are needed because the spacing divides by the count less one.
            if (!ArtWords::numbers(value, n) || n.size() != 5 || n[3] < 2) {
                error = "ticks takes x,y1,y2,count,length";
                return false;
            }
            for (int i = 0; i < int(n[3]); ++i) {
                // The first tick falls on y1 and the last on y2, the others evenly between, each
                // rounded to a pixel row: five ticks from 0 to 100 are 25 apart and are drawn at
                // 0.5, 25.5, 50.5, 75.5 and 100.5.
                const double y = std::round(n[1] + (n[2] - n[1]) * i / (n[3] - 1)) + 0.5;
                // The two end ticks are 2 px longer than the rest to mark the limits of the scale.
                const double len = (i == 0 || i + 1 == int(n[3])) ? n[4] + 2 : n[4];
                canvas.line(n[0], y, n[0] + len, y, Colour::hex(kTextDisabled));
            }
        } else if (key == "line") {
            std::vector<double> n;
            if (!ArtWords::numbers(value, n) || n.size() != 4) {
                error = "line takes x1,y1,x2,y2";
                return false;
            }
            separator(canvas, n[0], n[1], n[2], n[3]);
        }
    }
    // Drawn after the boxes, so that one reaching the edge of the page does not cover the frame.
    if (framed) {
        canvas.strokeRounded(all, outerRadius, Colour::hex(kBevelDark), kStroke);
        canvas.strokeRounded(all.inset(1), std::max(0.0, outerRadius - 1), Colour::hex(kSeparator), kStroke);
    }
    if (art.flag("edge")) {
        // A mode over the whole window (tapping): an accent rim along its edge.
        canvas.strokeRounded(all.inset(1), kRadiusPanel, Colour::hex(kAccent, 0.85), 2);
    }
    if (art.flag("accentedge")) {
        // A selected strip: lit along its top and edged in the accent.
        canvas.fillRounded({3, 1, f.width - 6, 2}, 1, Colour::hex(kAccent));
        canvas.strokeRounded(all, outerRadius, Colour::hex(kAccent, 0.75), 1.5);
    }
    return true;
}

// The painter's own name selects the face: panel, popup, well, field, display or plate. Below the
// branches a text and then an icon go on top, whichever face was drawn. f.look changes popups,
// fields, displays and plates, but not panels and wells; frame index and count matter only to the
// fading display.
bool paintSurface(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    const std::string& kind = art.painter();
    Box b {0, 0, f.width, f.height};
    b = b.inset(art.number("margin", 0));
    // "box" replaces the rectangle left by "margin" and is measured from the frame's corner, so
    // the margin has no effect beside it. Its fifth number is accepted but dropped, since the
    // corners come from "radius".
    if (art.has("box")) {
        double unused = 0;
        if (!boxOf("box", art.get("box"), b, unused, error))
            return false;
    }
    // A piece of a three-piece bar: the shape goes on past the cut edges.
    const std::string piece = art.get("piece", "whole");
    // The overhang must be larger than the corner radius, so that the rounding and the outline at
    // a cut edge fall outside the frame. For a frame 40 px wide, "start" spans 0 to 52, "end" -12
    // to 40 and "middle" -12 to 52.
    const double over = 12;
    if (piece == "start")
        b.w += over;
    else if (piece == "end") {
        b.x -= over;
        b.w += over;
    } else if (piece == "middle") {
        b.x -= over;
        b.w += 2 * over;
    }
    // This clip cuts the overhang off at the frame and stays in force for the text and the icon
    // below. Both are placed by the widened box, not by the frame.
    if (piece != "whole") {
        cairo_rectangle(canvas.cr(), 0, 0, f.width, f.height);
        cairo_clip(canvas.cr());
    }
    // Popups default to the large radius, panels to square corners and all other kinds to the
    // small radius.
    const double radius = art.number("radius", kind == "popup" ? kRadiusPanel : kind == "panel" ? 0 : kRadiusSmall);
    if (kind == "panel" || kind == "popup") {
        Colour base;
        if (!baseColour(art, Colour::hex(kind == "popup" ? kPanelRaised : kPanel), base, error))
            return false;
        // Rounded corners leave pixels outside the shape, which must not keep old content.
        if (radius > 0)
            canvas.clear();
        if (kind == "popup" && isOn(f.look))
            base = base.lighter(0.06);
        panelFace(canvas, b, radius, base);
        if (kind == "popup")
            canvas.strokeRounded(b, radius, Colour::hex(kSeparator).lighter(0.1), kStroke);
        // A strip 3 px wide down the left side, drawn over the panel's outline.
        if (art.flag("accentedge"))
            canvas.fillRounded({b.x, b.y, 3, b.h}, 1, Colour::hex(kAccent));
    } else if (kind == "well") {
        if (radius > 0)
            canvas.clear();
        wellFace(canvas, b, radius);
    } else if (kind == "field") {
        // Cleared even with square corners, because a hollow field draws its edge alone and must
        // be see-through inside.
        canvas.clear();
        // A hollow field is the frame of a text drawn below it.
        if (!art.flag("hollow")) {
            // fill=: the ground colour its view fixes (a white entry field,
            // say), sunk into the panel by a shade along its top.
            Colour ground = Colour::hex(kRecess);
            if (!art.colour("fill", ground, error))
                return false;
            canvas.fillRounded(b, radius, ground);
            // The shade is drawn only for a ground given by "fill". It stops one radius short of
            // each side so that it does not run across the rounded corners.
            if (art.has("fill"))
                canvas.line(b.x + radius, b.y + 1.5, b.right() - radius, b.y + 1.5, Colour::hex(0x000000, 0.3), 1);
        }
        // OnHover is tested first, so it gets its own lighter edge before the general tests for on
        // and hover can claim it.
        const Colour edge = f.look == Look::OnHover ? Colour::hex(kAccent).lighter(0.3)
                            : isOn(f.look)          ? Colour::hex(kAccent)
                            : isHover(f.look)       ? Colour::hex(kAccentDim)
                                                    : Colour::hex(kSeparator);
        canvas.strokeRounded(b, radius, edge, isOn(f.look) ? 1.5 : 1.0);
    } else if (kind == "display") {
        canvas.clear();
        // Leaves one pixel around the face for the bezel, which displayFace draws outside the box
        // it is given.
        displayFace(canvas, b.inset(1), radius);
        if (isPressed(f.look) || isOn(f.look))
            canvas.strokeRounded(b.inset(1), radius, Colour::hex(kDisplayText, 0.6), 1.5);
        if (art.flag("loading") || (art.flag("fade") && f.count > 1)) {
            // The loading bar's light bands, which fade out over the frames of
            // the finished animation (the last frame is the calm display).
            const double strength = art.flag("loading") ? 1.0 : 1.0 - double(f.index) / (f.count - 1);
            cairo_t* cr = canvas.cr();
            cairo_save(cr);
            // The bands run through the whole frame, so the clip holds them inside the display's
            // rounded face.
            canvas.roundedPath(b.inset(1), radius);
            cairo_clip(cr);
            // Each band leans to the right by the full height on its way up. Starting one height
            // left of the frame is what fills the lower right side of the first slanted gap: the
            // band from x = -height arrives at the top left corner. Bands 4 px wide every 10 leave
            // gaps of 6.
            for (double x = -f.height; x < f.width; x += 10)
                canvas.line(x, f.height, x + f.height, 0, Colour::hex(0xffffff, 0.16 * strength), 4);
            cairo_restore(cr);
        }
    } else if (kind == "plate") {
        canvas.clear();
        // Half a pixel at the top and bottom makes some room for the shadow that plateFace draws
        // below the plate. The rim of a selected plate uses the same inset so that it lies on the
        // plate's own outline.
        plateFace(canvas, b.inset(0, 0.5), radius);
        if (isOn(f.look)) {
            // A selected plate: lit in the accent's warm light.
            canvas.fillRounded(b.inset(1, 1.5), std::max(0.0, radius - 1), Colour::hex(kAccent, 0.35));
            canvas.strokeRounded(b.inset(0, 0.5), radius, Colour::hex(kAccent).darker(0.2), 1.5);
        }
    }
    // A text on the surface: "text" colour by surface.
    if (!art.text().empty()) {
        // Captions here are bold unless "regular" is given, and centred unless "align" is left.
        // The text gets the surface's box less 6 px at the sides and 2 px above and below; a
        // caption that does not fit there fails the image.
        TextStyle style;
        style.size = art.number("size", 11);
        style.bold = !art.flag("regular");
        style.colour = kind == "display" ? Colour::hex(kDisplayText) : kind == "plate" ? Colour::hex(kPlateText)
                                                                                        : Colour::hex(kText);
        style.align = art.get("align") == "left" ? Align::Left : Align::Centre;
        if (!art.colour("ink", style.colour, error))
            return false;
        if (!canvas.text(art.text(), b.inset(6, 2), style)) {
            error = "the text \"" + art.text() + "\" does not fit";
            return false;
        }
    }
    // An icon at the right: "icon=" (a drop-down arrow on a menu, say), or
    // at the left with "iconat=left" (where a view puts a control over the
    // rest of the surface).
    const std::string icon = art.get("icon");
    if (!icon.empty()) {
        // The icon takes half the surface's height, up to 12 px: a height of 20 gives 10, a height
        // of 40 gives 12. It keeps 6 px from the right edge or 4 px from the left. The text's box
        // above is not shortened for it, so caption and alignment must leave that space.
        const double side = std::min(b.h * 0.5, 12.0);
        const Colour ink = kind == "display" ? Colour::hex(kDisplayText) : Colour::hex(kTextDim);
        const double left = art.get("iconat") == "left" ? b.x + 4 : b.right() - side - 6;
        if (!drawIcon(canvas, icon, {left, b.cy() - side / 2, side, side}, ink)) {
            error = "unknown icon '" + icon + "'";
            return false;
        }
    }
    return true;
}

// Draws either the bed of a bar or its filled part over the full box. The frame's index is not
// used, so the picture itself shows no value. The part "bed" returns before "colour" is read; any
// other part is painted as the fill.
bool paintBar(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Box b {0, 0, f.width, f.height};
    // band=Y,H: the bar fills only rows Y to Y + H of its image, the rest
    // see-through (a value strip that its view places over a label).
    if (art.has("band")) {
        std::vector<double> band;
        // The height must be above zero, while Y is taken as it is. "4,6" on an image 60 px wide
        // fills rows 4 to 10 over all 60 px.
        if (!ArtWords::numbers(art.get("band"), band) || band.size() != 2 || band[1] <= 0) {
            error = "band takes Y,H";
            return false;
        }
        canvas.clear();
        b = {0, band[0], f.width, band[1]};
    }
    const std::string part = art.get("part", "fill");
    // Judged by the whole image, not by the band. It must be more than one and a half times as
    // high as wide: 20 by 30 still counts as horizontal, 20 by 31 as vertical.
    const bool vertical = f.height > f.width * 1.5;
    if (part == "bed") {
        canvas.clear();
        // The radius is held to half the shorter side, since larger corners would overlap on a
        // thin bar.
        canvas.sunkenWell(b, std::min(kRadiusSmall, b.shorter() / 2), Colour::hex(kRecess));
        return true;
    }
    Colour fill = Colour::hex(kAccent);
    if (!art.colour("colour", fill, error))
        return false;
    const double radius = art.flag("square") ? 0 : std::min(kRadiusSmall, b.shorter() / 2);
    if (vertical) {
        // A vertical bar is shaded across its width, dark at both sides and light in the middle,
        // so that it looks round. Horizontal bars use the canvas's own gradient below.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, f.width, 0);
        const Colour l = fill.lighter(0.2);
        const Colour d = fill.darker(0.2);
        cairo_pattern_add_color_stop_rgb(g, 0, d.red, d.green, d.blue);
        cairo_pattern_add_color_stop_rgb(g, 0.5, l.red, l.green, l.blue);
        cairo_pattern_add_color_stop_rgb(g, 1, d.red, d.green, d.blue);
        canvas.roundedPath(b, radius);
        cairo_set_source(canvas.cr(), g);
        cairo_fill(canvas.cr());
        // The context keeps its own reference to the pattern as its source; this call gives back
        // the one taken on creation, which would otherwise leak.
        cairo_pattern_destroy(g);
    } else {
        canvas.fillRoundedGradient(b, radius, fill.lighter(0.22), fill.darker(0.18));
    }
    if (art.flag("stripes")) {
        cairo_t* cr = canvas.cr();
        cairo_save(cr);
        canvas.roundedPath(b, radius);
        cairo_clip(cr);
        // Slanted stripes 3 px wide every 8 px, each leaning right by the image's height. The loop
        // starts one height left of the image so that the left end is striped as well, and the
        // clip cuts the stripes to the bar's shape.
        for (double x = -f.height; x < f.width; x += 8) {
            cairo_new_path(cr);
            cairo_move_to(cr, x, f.height);
            cairo_line_to(cr, x + f.height, 0);
            cairo_line_to(cr, x + f.height + 3, 0);
            cairo_line_to(cr, x + 3, f.height);
            cairo_close_path(cr);
            canvas.setColour(Colour::hex(0xffffff, 0.12));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    // Comes after the stripes and outside their clip, so the outline stays unbroken.
    canvas.strokeRounded(b, radius, fill.darker(0.45).withAlpha(0.8));
    return true;
}

// Has no failing path, so the error text stays untouched. A part other than "thumb" is drawn as
// the bed of the scroll bar.
bool paintScroll(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    (void)error;
    canvas.clear();
    const Box b {0, 0, f.width, f.height};
    const bool thumb = art.get("part", "thumb") == "thumb";
    const double thickness = b.shorter();
    // Held to half the thickness, so a narrow bar gets round ends at most.
    const double radius = std::min(thickness / 2, art.number("radius", 3));
    if (thumb) {
        // From 8 px on the thumb keeps a whole pixel free on each side; a thinner one gives up
        // just half a pixel so that enough of it remains: 8 px leave 6, 6 px leave 5.
        const Box t = b.inset(thickness >= 8 ? 1 : 0.5);
        canvas.fillRounded(t, radius, Colour::hex(0x5d646e));
        canvas.strokeRounded(t, radius, Colour::hex(0x7a828d, 0.6));
    } else {
        canvas.fillRounded(b, radius, Colour::hex(kRecess, 0.9));
    }
    return true;
}

// Works in three steps: find the state, turn it into a fill and an edge colour, then draw the
// shape for the row's part. The rule and the icon come on top and do not depend on the fill, so a
// "plain" row can carry both.
bool paintRow(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    std::string state = art.get("state", "normal");
    // A single frame without "looks" takes its state from the option alone. Otherwise the frame's
    // look decides, and looks not listed here fall back to the option. A disabled row is painted
    // with the colours of a missing one.
    if (f.count > 1 || art.has("looks")) {
        switch (f.look) {
        case Look::Selected:
        case Look::On: state = "selected"; break;
        case Look::Hover: state = "hover"; break;
        case Look::Disabled: state = "missing"; break;
        default: state = art.get("state", "normal"); break;
        }
    }
    const std::string part = art.get("part", "whole");
    const double r = art.number("radius", kRadiusSmall);
    // The part's box: the round end shows only at the start and the end.
    Box b {0, 0, f.width, f.height};
    // Insets the height only, so that the parts of a row still meet at their sides.
    b = b.inset(0, art.number("vinset", 0));
    Box shape = b;
    // The shape goes 2 px further than its radius past each cut edge, which puts the rounding
    // wholly outside the frame. With a radius of 4, "start" is 6 px wider, "end" begins 6 px
    // further left, and "middle" does both and is 12 px wider.
    if (part == "start")
        shape.w += r + 2;
    else if (part == "end") {
        shape.x -= r + 2;
        shape.w += r + 2;
    } else if (part == "middle") {
        shape.x -= r + 2;
        shape.w += 2 * r + 4;
    }
    canvas.clear();
    Colour fill;
    Colour edge;
    bool filled = true;
    if (state == "selected") {
        // "tint" gives a muted accent; any other value of "fill" means the solid accent. The
        // icon's colour below depends on the same option.
        const std::string tone = art.get("fill", "accent");
        fill = tone == "tint" ? Colour::hex(kAccent).mixed(Colour::hex(kPanel), 0.72) : Colour::hex(kAccent);
        edge = fill.lighter(0.15);
    } else if (state == "hover") {
        fill = Colour::hex(kPanelHover, 0.9);
        edge = Colour::hex(kSeparator);
    } else if (state == "marked") {
        fill = Colour::hex(kAccent).mixed(Colour::hex(kPanel), 0.55);
        edge = Colour::hex(kAccent);
    } else if (state == "excluded") {
        fill = Colour::hex(kWarning).mixed(Colour::hex(kPanel), 0.55);
        edge = Colour::hex(kWarning);
    } else if (state == "warning" || state == "missing") {
        fill = Colour::hex(kWarning).mixed(Colour::hex(kPanel), 0.75);
        edge = Colour::hex(kWarning).mixed(Colour::hex(kPanel), 0.4);
    } else if (state == "normal") {
        fill = Colour::hex(kPanelRaised, 0.55);
        edge = Colour::hex(kBevelDark, 0.5);
    } else if (state == "plain") {
        // The state stays see-through, and a "colour" option does not change that.
        filled = false;
    } else {
        error = "unknown row state '" + state + "'";
        return false;
    }
    // An own colour replaces that of the resting states, but selection and hover keep theirs so
    // that they look alike on all rows.
    if (art.has("colour") && state != "selected" && state != "hover") {
        if (!art.colour("colour", fill, error))
            return false;
        edge = fill.lighter(0.2);
    }
    if (filled) {
        cairo_save(canvas.cr());
        // Cuts the widened shape off at the frame, so that no rounded end or side edge shows where
        // two parts join.
        cairo_rectangle(canvas.cr(), 0, 0, f.width, f.height);
        cairo_clip(canvas.cr());
        canvas.fillRounded(shape, r, fill);
        canvas.strokeRounded(shape, r, edge.withAlpha(0.7));
        cairo_restore(canvas.cr());
    }
    // Fills the last pixel row: a row 24 px high has its rule at 23.5. It spans the full width in
    // each part, so the pieces make one unbroken line.
    if (art.flag("rule"))
        canvas.line(0, f.height - 0.5, f.width, f.height - 0.5, Colour::hex(kBevelDark, 0.8));
    const std::string icon = art.get("icon");
    // Left out of the middle and the end, so a row put together from parts shows its icon once, at
    // the start.
    if (!icon.empty() && part != "middle" && part != "end") {
        // Leaves at least 3 px above and below: a row 16 px high holds an icon of 10 even if
        // "iconsize" asks for 12.
        const double side = std::min(f.height - 6, art.number("iconsize", 12));
        // The accent's own text colour is used on the solid accent alone. A tinted selection keeps
        // the dim ink of the other states.
        const Colour ink = state == "selected" && art.get("fill", "accent") == "accent" ? Colour::hex(kAccentText)
                                                                                          : Colour::hex(kTextDim);
        if (!drawIcon(canvas, icon, {art.number("iconx", 5), b.cy() - side / 2, side, side}, ink)) {
            error = "unknown icon '" + icon + "'";
            return false;
        }
    }
    return true;
}

// The part's colour is worked out first, then changed by the look, and only then drawn. The order
// of the changes counts: selecting sets the two gradient colours anew, while muting and dimming
// mix what is already there. A look that sets none of the three flags is painted as a normal
// block, without an error.
bool paintBlock(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    const int type = int(art.number("type", 1));
    // Must stay ahead of the table access below, which takes the type as its index. The number is
    // cut to a whole one first, so 7.9 counts as 7. The type is checked even when "colour"
    // replaces its colour.
    if (type < 0 || type > 7) {
        error = "a song block's type is 0 to 7";
        return false;
    }
    Colour part = Colour::hex(kPartColours[type]);
    if (!art.colour("colour", part, error))
        return false;
    std::string look = art.get("look", "normal");
    const std::string piece = art.get("piece", "whole");
    // The view stretches the picture by nine parts with 3 px sides: the
    // rounding stays inside them.
    const double r = kRadiusSmall;
    Box b {0.5, 0.5, f.width - 1, f.height - 1};
    Box shape = b;
    // As in paintRow, the shape runs past the cut edges by more than its radius, here by 4 px
    // more, and the frame's clip removes the surplus.
    if (piece == "start")
        shape.w += r + 4;
    else if (piece == "end") {
        shape.x -= r + 4;
        shape.w += r + 4;
    } else if (piece == "middle") {
        shape.x -= r + 4;
        shape.w += 2 * r + 8;
    }
    // The combined names set two flags each: "selectedmuted" is both selected and muted,
    // "dimmedmuted" both dimmed and muted.
    const bool muted = look == "muted" || look == "dimmedmuted" || look == "selectedmuted";
    const bool selected = look == "selected" || look == "selectedmuted";
    const bool dimmed = look == "dimmed" || look == "dimmedmuted";
    Colour top = part.lighter(0.08);
    Colour bottom = part.darker(0.12);   // the views write their labels in dark grey (30)
    if (selected) {
        // A selected block is lit: light body, dark label text on it.
        top = part.lighter(0.62);
        bottom = part.lighter(0.38);
    }
    if (muted) {
        top = top.mixed(Colour::hex(kPanelRaised), 0.7);
        bottom = bottom.mixed(Colour::hex(kPanel), 0.7);
    }
    if (dimmed) {
        top = top.mixed(Colour::hex(kPanel), 0.55);
        bottom = bottom.mixed(Colour::hex(kPanel), 0.55);
    }
    canvas.clear();
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // Two clips are nested. The outer one, to the frame, lasts until the end and cuts the overhang
    // of a piece. The inner one, to the rounded shape, holds the bands and the hatching and is
    // lifted before the rim, which would otherwise lose its outer half.
    cairo_rectangle(cr, 0, 0, f.width, f.height);
    cairo_clip(cr);
    canvas.fillRoundedGradient(shape, r, top, bottom);
    // The label band along the foot and the header band along the top.
    const double foot = art.number("foot", 14);
    const double head = art.number("head", 0);
    cairo_save(cr);
    canvas.roundedPath(shape, r);
    cairo_clip(cr);
    // The foot band darkens the light body of a selected block and lightens all others, so that it
    // stands out on either. A "foot" of 0 leaves it out.
    if (foot > 0)
        canvas.fillRounded({shape.x, b.bottom() - foot, shape.w, foot}, 0,
                           selected ? Colour::hex(0x000000, 0.08) : Colour::hex(0xffffff, 0.2));
    if (head > 0)
        canvas.fillRounded({shape.x, b.y, shape.w, head}, 0, Colour::hex(0xffffff, 0.08));
    if (muted) {
        for (double x = shape.x - f.height; x < shape.right(); x += 7)
            canvas.line(x, b.bottom(), x + f.height, b.y, Colour::hex(0x000000, 0.22), 2);
    }
    cairo_restore(cr);
    // Taken from the part's own colour and not from the mixed ones, so a muted or dimmed block can
    // still be told by its rim.
    const Colour rim = selected ? Colour::hex(kText) : part.darker(0.55);
    canvas.strokeRounded(shape, r, rim, selected ? 1.5 : 1.0);
    // The light line inside the rim is left out on a selected block and weakened on a dimmed or
    // muted one, so that those stay flat.
    if (!selected)
        canvas.strokeRounded(shape.inset(1), r - 1, part.lighter(0.3).withAlpha(dimmed || muted ? 0.15 : 0.35));
    cairo_restore(cr);
    return true;
}

// Draws a note dot as a circle, a square or a diamond. "edge" and "ring" have an effect on the
// first two; "edge" is still read for a diamond, so a bad colour fails there as well.
bool paintNote(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Colour colour = Colour::hex(kText);
    if (!art.colour("colour", colour, error))
        return false;
    canvas.clear();
    const Box b = Box {0, 0, f.width, f.height}.inset(art.number("margin", 0));
    const std::string shape = art.get("shape", "round");
    // An optional dark edge keeps a light dot in sight on the lit bodies of
    // selected song blocks as well as on the dark ones.
    Colour edge = Colour::hex(0, 0.0);
    if (!art.colour("edge", edge, error))
        return false;
    if (shape == "round") {
        // The circle takes the shorter side as its diameter, while edge and ring follow the box
        // with the same radius. They fit the circle when frame and margin leave a square.
        canvas.fillCircle(b.cx(), b.cy(), b.shorter() / 2, colour);
        if (art.has("edge"))
            canvas.strokeRounded(b.inset(0.5), b.shorter() / 2 - 0.5, edge);
        if (art.flag("ring"))
            canvas.strokeRounded(b, b.shorter() / 2, Colour::hex(kText));
    } else if (shape == "square") {
        canvas.fillRounded(b, art.number("radius", 1), colour);
        if (art.has("edge"))
            canvas.strokeRounded(b.inset(0.5), std::max(0.0, art.number("radius", 1) - 0.5), edge);
        if (art.flag("ring"))
            canvas.strokeRounded(b, 1, Colour::hex(kText));
    } else if (shape == "diamond") {
        // The corners lie in the middle of the box's sides: 10 by 10 px give (5,0), (10,5), (5,10)
        // and (0,5).
        cairo_t* cr = canvas.cr();
        cairo_new_path(cr);
        cairo_move_to(cr, b.cx(), b.y);
        cairo_line_to(cr, b.right(), b.cy());
        cairo_line_to(cr, b.cx(), b.bottom());
        cairo_line_to(cr, b.x, b.cy());
        cairo_close_path(cr);
        canvas.setColour(colour);
        cairo_fill(cr);
    } else {
        error = "unknown note shape '" + shape + "'";
        return false;
    }
    return true;
}

// The style selects the drawing. The direction applies to "line", "fade" and "dashed"; the head,
// the brackets and the ruler tick are always upright.
bool paintMarker(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Colour colour = Colour::hex(kAccent);
    if (!art.colour("colour", colour, error))
        return false;
    canvas.clear();
    const std::string style = art.get("style", "line");
    // A frame at least as high as wide counts as vertical, a square one too. "dir" overrides this,
    // and any value but "v" means horizontal.
    const bool vertical = art.get("dir", f.height >= f.width ? "v" : "h") == "v";
    cairo_t* cr = canvas.cr();
    if (style == "line") {
        // The thickness of the line, centred across the frame; without "width" it fills the whole
        // frame. In a frame 9 px wide a width of 1 is drawn from x = 4 to 5.
        const double w = art.number("width", vertical ? f.width : f.height);
        if (vertical)
            canvas.fillRounded({(f.width - w) / 2, 0, w, f.height}, 0, colour);
        else
            canvas.fillRounded({0, (f.height - w) / 2, f.width, w}, 0, colour);
    } else if (style == "fade") {
        // A rule that fades out towards both ends.
        cairo_pattern_t* g = vertical ? cairo_pattern_create_linear(0, 0, 0, f.height)
                                      : cairo_pattern_create_linear(0, 0, f.width, 0);
        // The three stops share one colour and differ in alpha alone. The alpha of "colour" is
        // reached in the middle.
        cairo_pattern_add_color_stop_rgba(g, 0, colour.red, colour.green, colour.blue, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.5, colour.red, colour.green, colour.blue, colour.alpha);
        cairo_pattern_add_color_stop_rgba(g, 1, colour.red, colour.green, colour.blue, 0);
        cairo_rectangle(cr, 0, 0, f.width, f.height);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else if (style == "dashed") {
        // Dashes of 2 px with gaps of 2. They are counted from the top or left, so the far end may
        // close with a gap or a cut dash, depending on the length.
        for (double at = 0; at < (vertical ? f.height : f.width); at += 4) {
            if (vertical)
                canvas.fillRounded({0, at, f.width, 2}, 0, colour);
            else
                canvas.fillRounded({at, 0, 2, f.height}, 0, colour);
        }
    } else if (style == "head") {
        // A play-position head: a triangle on top of a line.
        const double cx = f.width / 2;
        // Two limits keep the triangle in proportion: a frame of 12 by 100 gives min(35, 10.8) =
        // 10.8 px, a low one of 12 by 20 gives 7.
        const double headH = std::min(f.height * 0.35, f.width * 0.9);
        canvas.fillRounded({cx - 1, 0, 2, f.height}, 0, colour);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, f.width, 0);
        cairo_line_to(cr, cx, headH);
        cairo_close_path(cr);
        canvas.setColour(colour);
        cairo_fill(cr);
    } else if (style == "bracket-left" || style == "bracket-right") {
        const bool left = style == "bracket-left";
        // The whole frame takes the colour, then a lighter stripe of 2 px marks the outer side:
        // the left one for the left bracket, and for the right bracket from x = 6 in a frame 8 px
        // wide.
        canvas.fillRounded({0, 0, f.width, f.height}, 0, colour);
        canvas.fillRounded({left ? 0.0 : f.width - 2, 0, 2, f.height}, 0, colour.lighter(0.3));
    } else if (style == "ruler") {
        // A ruler tick: solid at the foot, fading upward.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, f.height);
        // The top keeps a fixed alpha of 0.1 whatever "colour" says; the foot has the colour's
        // own.
        cairo_pattern_add_color_stop_rgba(g, 0, colour.red, colour.green, colour.blue, 0.1);
        cairo_pattern_add_color_stop_rgba(g, 1, colour.red, colour.green, colour.blue, colour.alpha);
        cairo_rectangle(cr, 0, 0, f.width, f.height);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else {
        error = "unknown marker style '" + style + "'";
        return false;
    }
    return true;
}

// Each step narrows the box for the next: "box" limits the area, the pill takes its round ends off
// the sides, the icon takes its square and a gap, and the text gets what is left. A text that does
// not fit there fails the image.
bool paintText(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    canvas.clear();
    Box b {0, 0, f.width, f.height};
    // box=x,y,w,h: the text (and its pill) only there, the rest see-through
    // (a notice that its view lays over controls it must leave in sight).
    if (art.has("box")) {
        double unused = 0;
        if (!boxOf("box", art.get("box"), b, unused, error))
            return false;
    }
    if (art.flag("pill")) {
        Colour fill = Colour::hex(kPanelRaised, 0.9);
        Colour edge = Colour::hex(kSeparator);
        if (!art.colour("fill", fill, error) || !art.colour("edge", edge, error))
            return false;
        // Half the height as radius gives fully round ends.
        canvas.fillRounded(b.inset(0.5), b.h / 2, fill);
        canvas.strokeRounded(b.inset(0.5), b.h / 2, edge);
        // Keeps the text out of the round ends: a pill of 100 by 20 leaves 80 px, starting at x =
        // 10.
        b = b.inset(b.h / 2, 0);
    }
    TextStyle style;
    style.size = art.number("size", 11);
    style.bold = art.flag("bold");
    style.colour = Colour::hex(kTextDim);
    style.minSize = art.number("minsize", 8);
    style.shadow = art.flag("shadow");
    if (!art.colour("colour", style.colour, error))
        return false;
    style.align = art.get("align") == "left" ? Align::Left : art.get("align") == "right" ? Align::Right : Align::Centre;
    const std::string icon = art.get("icon");
    if (!icon.empty()) {
        const double side = std::min(b.h - 2, 14.0);
        const double textW = canvas.textWidth(art.text(), style.size, style.bold);
        // Unless aligned left, icon, gap and text are centred as one group, also for "right". In a
        // box from 0 to 200 with a 14 px icon and 81 px of text the group is 100 wide, so the icon
        // starts at 50 and the text at 69.
        double x = style.align == Align::Left ? b.x : b.cx() - (side + 5 + textW) / 2;
        // A group wider than the box would begin left of it; it starts at the box's edge instead,
        // and the text call below decides whether the rest fits.
        x = std::max(b.x, x);
        Colour iconInk = style.colour;
        if (!art.colour("iconcolour", iconInk, error))
            return false;
        if (!drawIcon(canvas, icon, {std::round(x), b.cy() - side / 2, side, side}, iconInk)) {
            error = "unknown icon '" + icon + "'";
            return false;
        }
        // The width must be worked out before x moves, since right() still has to give the old
        // edge. In the example above it is 200 - 69 = 131.
        b.w = b.right() - (x + side + 5);
        b.x = x + side + 5;
        // The group is already in its place, so the text has to begin right after the gap.
        style.align = Align::Left;
    }
    if (!canvas.text(art.text(), b, style)) {
        error = "the text \"" + art.text() + "\" does not fit";
        return false;
    }
    return true;
}

bool paintSign(ArtCanvas& canvas, const ArtWords& art, const FrameArt&, std::string& error)
{
    // A sign over the kit: a pill with its caption and a stem to the point
    // where it points at its drum ("anchor=x,y"), a dot at the point.
    canvas.clear();
    std::vector<double> a;
    std::vector<double> p;
    // The counts are checked here because the numbers are used by index below. Both options have
    // defaults, so leaving one out is not an error in itself.
    if (!ArtWords::numbers(art.get("anchor", "0,0"), a) || a.size() != 2 || !ArtWords::numbers(art.get("pill", "0,0,1,1"), p)
        || p.size() != 4) {
        error = "a sign takes anchor=x,y and pill=x,y,w,h";
        return false;
    }
    const Box pill {p[0], p[1], p[2], p[3]};
    const std::string state = art.get("state", "normal");
    // The normal state uses these two colours. A state not named below also keeps them and gives
    // no error.
    Colour fill = Colour::hex(kAccent);
    Colour ink = Colour::hex(kAccentText);
    if (state == "disabled") {
        // Switched off, not out of reach: a graphite pill whose caption
        // still reads (its power button turns it on).
        fill = Colour::hex(kPanelRaised);
        ink = Colour::hex(kTextDim);
    } else if (state == "hover") {
        fill = Colour::hex(kAccent).lighter(0.25);
    } else if (state == "live") {
        // While the block it marks plays: lit brighter, with a light halo.
        fill = Colour::hex(kAccent).lighter(0.35);
    }
    const double stemX = a[0];
    // The stem leaves the pill on the side facing its point. For a pill from y = 20 to 40, a point
    // at y = 5 is joined from 20, one at y = 60 from 40.
    const double from = a[1] < pill.y ? pill.y : pill.bottom();
    // Stem and dot are each drawn twice, first wider and dark, then in colour, which gives them a
    // dark outline. The pill comes after them and covers the place where the stem joins it.
    canvas.line(stemX, from, stemX, a[1], Colour::hex(kBevelDark, 0.8), 4);
    canvas.line(stemX, from, stemX, a[1], fill, 2);
    canvas.fillCircle(stemX, a[1], 3.5, Colour::hex(kBevelDark, 0.8));
    canvas.fillCircle(stemX, a[1], 2.5, fill);
    canvas.fillRounded(pill.moved(0, 1), pill.h / 2, Colour::hex(kBevelDark, 0.6));
    canvas.fillRoundedGradient(pill, pill.h / 2, fill.lighter(0.12), fill.darker(0.12));
    canvas.strokeRounded(pill, pill.h / 2, fill.darker(0.45));
    if (state == "hover")
        canvas.strokeRounded(pill.inset(-1), pill.h / 2 + 1, Colour::hex(kText, 0.8), 1.5);
    if (state == "live") {
        canvas.strokeRounded(pill.inset(-1), pill.h / 2 + 1, Colour::hex(kText, 0.95), 2);
    }
    TextStyle style;
    style.size = art.number("size", 11);
    style.bold = true;
    style.colour = ink;
    // The caption keeps clear of the round ends first and then of the two buttons. A pill of 120
    // by 20 leaves 100 px; "room" 16 and "roomleft" 12 bring that to 72, starting 22 px from the
    // pill's left edge.
    Box text = pill.inset(pill.h / 2, 0);
    text.w -= art.number("room", 0);   // room at the right for the sign's menu button
    const double roomLeft = art.number("roomleft", 0);   // and at the left for its power button
    // The start moves right and the width shrinks by the same amount, so the right edge stays
    // where "room" put it.
    text.x += roomLeft;
    text.w -= roomLeft;
    if (!canvas.text(art.text(), text, style)) {
        error = "the sign's caption does not fit";
        return false;
    }
    return true;
}

// An overlay of one colour, even or fading, with optional stripes and edge. The canvas is cleared
// first, so the colour's alpha alone decides how much shows through.
bool paintTint(ArtCanvas& canvas, const ArtWords& art, const FrameArt& f, std::string& error)
{
    Colour colour = Colour::hex(kBackdrop, 0.6);
    if (!art.colour("colour", colour, error))
        return false;
    canvas.clear();
    Box b = Box {0, 0, f.width, f.height}.inset(art.number("margin", 0));
    // box=x,y,w,h: only there (an overlay that must leave the rest of the
    // window untouched).
    if (art.has("box")) {
        double unused = 0;
        if (!boxOf("box", art.get("box"), b, unused, error))
            return false;
    }
    const double radius = art.number("radius", 0);
    // "vertical" is tested before "rising" and wins if both are given. Both fade the alpha of the
    // same colour, down to 0 at the foot or at the top.
    if (art.flag("vertical")) {
        // Fading from the colour at the top to nothing (a list's glow).
        canvas.fillRoundedGradient(b, radius, colour, colour.withAlpha(0));
    } else if (art.flag("rising")) {
        canvas.fillRoundedGradient(b, radius, colour.withAlpha(0), colour);
    } else {
        canvas.fillRounded(b, radius, colour);
    }
    if (art.flag("stripes")) {
        cairo_t* cr = canvas.cr();
        for (double x = -f.height; x < f.width + f.height; x += 6)
            canvas.line(x, f.height, x + f.height, 0, Colour::hex(0xffffff, 0.08), 1.5);
        (void)cr;
    }
    // The edge has no colour of its own, so it is drawn only when the option gives one.
    if (art.has("edge")) {
        Colour edge;
        if (!art.colour("edge", edge, error))
            return false;
        canvas.strokeRounded(b, radius, edge);
    }
    return true;
}

// Leaves an empty frame for images that must exist but show nothing. It reads no options and
// cannot fail.
bool paintClear(ArtCanvas& canvas, const ArtWords&, const FrameArt&, std::string&)
{
    canvas.clear();
    return true;
}

}  // namespace skingen
