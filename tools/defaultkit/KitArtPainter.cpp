/*
 * Draws one piece of a drum kit as vector art on a cairo context, from the piece's kind, centre,
 * radius, tilt and floor height. drawFrame turns a frame number into a strike or sway amount and
 * hands it to the painter for that kind, which moves the origin to the piece and paints from back
 * to front with the local path and chrome helpers. fillZone fills the touch areas from the same
 * measures at their resting values, so a change to a shape usually needs a matching change there.
 * Shadow, hardware, button position and vertical extent are worked out in stage coordinates, with
 * y growing downwards. The helpers add to cairo's current path, and a plain fill or stroke empties
 * it, so each shape relies on the one before having been painted.
 */
#include "tools/defaultkit/KitArtPainter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/defaultkit/KitArtColours.h"

namespace kitart {

namespace {

// --- paths ----------------------------------------------------------------------------------------

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // The unit circle is built under a temporary scale that is undone before returning, so a later
    // stroke keeps an even line width. The points stay put, since cairo does not save the path
    // with the rest of its state. The ellipse joins the current path instead of replacing it,
    // which is how callers make a ring from two of them.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The lower bound of 0.01 keeps the matrix invertible. A zero radius would put the context
    // into an error state and stop all further drawing on it.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // Without a new sub-path cairo would draw a straight line from the current point to the start
    // of the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// An arc of an ellipse, continuing the current path (angles in radians,
// y pointing down: pi / 2 is the front-most point).
void ellipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to, bool negative = false)
{
    // No new sub-path is started here, so cairo joins the current point to the arc's start with a
    // straight line. The shells and pads use that for their vertical sides.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // The direction decides which half is drawn. From pi to 0, the plain arc adds a full turn and
    // runs over the back (pi to 2 pi), while the negative one runs through pi / 2, along the
    // front.
    if (negative)
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    else
        cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
}

// Adds a closed box with round corners to the path. Only the four corner arcs are given, clockwise
// from the top right, and cairo supplies the straight edges between them.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The radius is held to half the shorter side so that opposite corners cannot overlap: a
    // radius of 3 on a box 4 wide becomes 2. A caller that passes half the height gets a bar with
    // fully round ends.
    radius = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A tube (a stand's leg or rod) from one point to another, chrome, lit from
// the upper left.
void tube(cairo_t* cr, double x0, double y0, double x1, double y1, double width)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    // Very short tubes are skipped, which also keeps the division by length below away from zero.
    if (length < 0.5)
        return;
    // Half the width along the normal, so the gradient runs across the tube and not along it. A
    // tube 4 wide drawn straight down gets (-2, 0), which puts the highlight at 0.3 left of the
    // centre line. Swapping the two end points moves it to the other side.
    const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    cairo_pattern_t* p = cairo_pattern_create_linear(x0 + nx, y0 + ny, x0 - nx, y0 - ny);
    colours::stop(p, 0.0, colours::kChromeDark);
    colours::stop(p, 0.3, colours::kChromeLight);
    colours::stop(p, 0.55, colours::kChromeMid);
    colours::stop(p, 1.0, colours::kChromeShadow);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, width);
    // Width and round cap stay set in the context after this call, so later strokes inherit them
    // unless they set their own or the caller restores its state.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // There is no cairo_new_path here, so the path must be empty on entry, or its leftovers would
    // be stroked in chrome too.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
}

// A chrome fill across a horizontal span (hoops, lugs, clutches).
cairo_pattern_t* chromeAcross(double left, double right)
{
    // Both points have y = 0, so the shade depends on x alone and one gradient suits a shape of
    // any height. The span is read in the coordinates in force when the pattern is set as source.
    // The caller owns the result and passes it to fillWith or destroys it.
    cairo_pattern_t* p = cairo_pattern_create_linear(left, 0, right, 0);
    colours::stop(p, 0.0, colours::kChromeShadow);
    colours::stop(p, 0.22, colours::kChromeLight);
    colours::stop(p, 0.4, colours::kChromeMid);
    colours::stop(p, 0.7, colours::kChromeDark);
    colours::stop(p, 1.0, colours::kChromeMid);
    return p;
}

// Fills the current path and takes over the pattern: cairo holds its own reference once it is the
// source, so the caller's is dropped here and p must not be used afterwards. The path is gone too,
// so a shape that needs a second coat has to be built again.
void fillWith(cairo_t* cr, cairo_pattern_t* p)
{
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A tripod: three legs from the foot of a stand's tube to the floor, rubber feet.
void tripod(cairo_t* cr, double x, double floor, double spread, double height)
{
    // The legs meet at height above the floor. Callers end their stand's tube at that same point,
    // for example f - 24 with a height of 24, so the two numbers have to change together.
    const double top = floor - height;
    tube(cr, x, top, x - spread, floor, 3);
    tube(cr, x, top, x + spread, floor, 3);
    // The third leg is short, thinner and stops 3 pixels higher, so it reads as pointing away from
    // the viewer. It gets no rubber foot.
    tube(cr, x, top, x + spread * 0.18, floor - 3, 2.5);
    for (double foot : {x - spread, x + spread}) {
        ellipsePath(cr, foot, floor + 0.5, 3.2, 1.8);
        colours::source(cr, colours::kRubber);
        cairo_fill(cr);
    }
    // Drawn last, to cover the joint where the three legs start.
    ellipsePath(cr, x, top, 3.2, 2.4);
    fillWith(cr, chromeAcross(x - 3.2, x + 3.2));
}

// Lathe rings and light streaks on a cymbal surface of radius r and ratio k
// (drawn at the origin, clipped to the surface).
void cymbalSurface(cairo_t* cr, double r, double k, bool underside)
{
    // Two nested states: the outer one holds the clip to the cymbal's outline, the inner one the
    // squash by k. Both are popped before the edge line, which must not be clipped or flattened.
    cairo_save(cr);
    ellipsePath(cr, 0, 0, r, r * k);
    cairo_clip(cr);

    // The bronze lit from above and in front: lighter towards the bell.
    cairo_save(cr);
    // From here circles of radius r come out as ellipses of r by r * k, and so do the gradients,
    // because they are set as source while the scale is in force. Line widths are squashed as
    // well: a 0.8 groove is about 0.22 high at k = 0.27.
    cairo_scale(cr, 1, k);
    cairo_pattern_t* body = cairo_pattern_create_radial(-0.18 * r, -0.35 * r, 0.05 * r, 0, 0, r);
    if (underside) {
        colours::stop(body, 0.0, colours::kBronzeMid);
        colours::stop(body, 0.6, colours::kBronzeDark);
        colours::stop(body, 1.0, colours::kBronzeDeep);
    } else {
        colours::stop(body, 0.0, colours::kBronzeLight);
        colours::stop(body, 0.45, colours::kBronzeMid);
        colours::stop(body, 0.9, colours::kBronzeDark);
        colours::stop(body, 1.0, colours::kBronzeDeep);
    }
    cairo_set_source(cr, body);
    // Painting without a path is enough, as the clip confines it to the cymbal.
    cairo_paint(cr);
    cairo_pattern_destroy(body);

    // Lathe rings: fine alternating light and dark grooves.
    cairo_set_line_width(cr, 0.8);
    int n = 0;
    // The grooves begin at 0.2 r, just inside the smallest bell (0.22 r), so on a top face the
    // bell painted later covers where they start. With r = 70 they run from 14 in steps of 2.1,
    // which gives 27 rings.
    for (double rho = 0.2 * r; rho < r; rho += 2.1, ++n) {
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, rho, 0, 2 * kPi);
        if (n % 2 == 0)
            colours::source(cr, colours::kWhite, underside ? 0.025 : 0.06);
        else
            colours::source(cr, colours::kBlack, underside ? 0.05 : 0.07);
        cairo_stroke(cr);
    }

    // Two streaks of light across the bow, as a lathed cymbal shows.
    if (!underside) {
        // The two angles lie opposite each other: -2.25 points to the upper left and the other to
        // the lower right. The test a < 0 below picks out the upper one and makes it the brighter.
        for (double a : {-2.25, -2.25 + kPi}) {
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            // Each streak is a wedge 0.32 radians wide. It overshoots the edge by 5 percent so
            // that its curved end falls outside the clip.
            cairo_arc(cr, 0, 0, r * 1.05, a - 0.16, a + 0.16);
            cairo_close_path(cr);
            cairo_pattern_t* streak = cairo_pattern_create_radial(0, 0, 0.1 * r, 0, 0, r);
            colours::stop(streak, 0.0, colours::kWhite, a < 0 ? 0.55 : 0.3);
            colours::stop(streak, 0.8, colours::kWhite, a < 0 ? 0.15 : 0.08);
            colours::stop(streak, 1.0, colours::kWhite, 0.0);
            fillWith(cr, streak);
        }
    }
    cairo_restore(cr);
    cairo_restore(cr);

    // The edge: a fine light line on the top, a dark line under it.
    ellipsePath(cr, 0, 0, r - 0.6, r * k - 0.4);
    colours::source(cr, underside ? colours::kBronzeDark : colours::kBronzeLight, 0.6);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

// A cymbal's bell at the origin: a dome of radius rb and height h; its top
// point lies at (0, -h), or (0, h) below the cymbal for an upturned one.
void cymbalBell(cairo_t* cr, double rb, double k, double h, bool underside)
{
    // With y pointing down, the upright dome rises to a negative y and the upturned one hangs at a
    // positive y.
    const double top = underside ? h : -h;
    const double rt = rb * 0.68;
    // On an upright bell the side wall runs along the front of the base, up the left slope, over
    // the back of the cap and down the right slope. The whole base ellipse is then added and
    // filled with it. All arcs turn the same way, so under the winding rule they merge, whereas
    // the even-odd rule would cut holes where they overlap.
    cairo_new_path(cr);
    ellipseArc(cr, 0, 0, rb, rb * k, 0, kPi);
    ellipseArc(cr, 0, top, rt, rt * k, kPi, 2 * kPi);
    cairo_close_path(cr);
    ellipsePath(cr, 0, 0, rb, rb * k);
    cairo_pattern_t* p = cairo_pattern_create_linear(-rb, 0, rb, 0);
    colours::stop(p, 0.0, underside ? colours::kBronzeDeep : colours::kBronzeDark);
    colours::stop(p, 0.3, underside ? colours::kBronzeMid : colours::kBronzeLight);
    colours::stop(p, 0.6, colours::kBronzeMid);
    colours::stop(p, 1.0, colours::kBronzeDeep);
    fillWith(cr, p);
    // The cap goes over the wall. Its radius of 0.68 rb is repeated in fillZone for the bell and
    // open zones, which need the same value to fit the picture.
    ellipsePath(cr, 0, top, rt, rt * k);
    cairo_pattern_t* cap = cairo_pattern_create_radial(-0.3 * rt, top - 0.4 * rt * k, 0.1, 0, top, rt);
    colours::stop(cap, 0.0, underside ? colours::kBronzeMid : colours::kBronzeGlint);
    colours::stop(cap, 1.0, underside ? colours::kBronzeDark : colours::kBronzeMid);
    fillWith(cr, cap);
    // A ring where the bell meets the bow.
    cairo_new_path(cr);
    // The arc stops 0.1 radians short of both sides, so the line fades out before the outline of
    // the bell.
    ellipseArc(cr, 0, 0, rb, rb * k, 0.1, kPi - 0.1);
    colours::source(cr, colours::kBronzeDeep, 0.7);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// The felt, wing nut and rod end above a cymbal's bell, whose top is at y.
void cymbalTop(cairo_t* cr, double y, double scale)
{
    // The rod starts 1 pixel inside the bell and ends 11 * scale above it. At the largest scale
    // drawCymbal passes, 1.2, that is 13.2 pixels, which the 14 pixel allowances in fillZone and
    // bodyTopBottom are there to hold.
    tube(cr, 0, y + 1, 0, y - 11 * scale, 2.2);
    ellipsePath(cr, 0, y - 2.2 * scale, 4.2 * scale, 1.9 * scale);
    colours::source(cr, colours::kFelt);
    cairo_fill(cr);
    // Wing nut: two wings about a small boss.
    for (double side : {-1.0, 1.0}) {
        ellipsePath(cr, side * 3.4 * scale, y - 6.2 * scale, 2.6 * scale, 1.7 * scale);
        // Both wings share one gradient of 6 * scale to either side, which is exactly their reach:
        // 3.4 for the centre plus 2.6 for the radius. Together they look like one piece of metal.
        fillWith(cr, chromeAcross(-6 * scale, 6 * scale));
    }
    ellipsePath(cr, 0, y - 5.6 * scale, 1.9 * scale, 1.6 * scale);
    fillWith(cr, chromeAcross(-2 * scale, 2 * scale));
}

// A drumstick from tip to butt, lying on a surface: its shadow first.
void drumstick(cairo_t* cr, double tx, double ty, double bx, double by, double tipWidth, double buttWidth, double grow,
               bool shadow)
{
    // Tip and butt must not coincide, since the direction is divided by their distance. stickPath
    // puts them 1.46 radii apart in x, so that holds for a piece with a positive radius.
    const double dx = bx - tx, dy = by - ty, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
    // These are half-widths, so grow widens the stick by that amount on both sides: a tip 3 wide
    // with grow 2.5 has a half-width of 4.
    const double a = tipWidth / 2 + grow, b = buttWidth / 2 + grow;
    auto outline = [&](double ox, double oy) {
        // The outline replaces the current path instead of adding to it, so nothing built
        // beforehand survives a call.
        cairo_new_path(cr);
        cairo_move_to(cr, tx + nx * a + ox, ty + ny * a + oy);
        cairo_line_to(cr, bx + nx * b + ox, by + ny * b + oy);
        cairo_arc(cr, bx + ox, by + oy, b, std::atan2(ny, nx), std::atan2(ny, nx) - kPi);
        cairo_line_to(cr, tx - nx * a + ox, ty - ny * a + oy);
        cairo_arc(cr, tx + ox, ty + oy, a * 1.25, std::atan2(-ny, -nx), std::atan2(-ny, -nx) - kPi);
        cairo_close_path(cr);
    };
    // The flag chooses between two jobs: painting the finished stick with its shadow, or leaving
    // the bare outline in the path for the caller to fill.
    if (shadow) {
        outline(1.6, 2.6);
        colours::source(cr, colours::kBlack, 0.28);
        cairo_fill(cr);
        outline(0, 0);
        cairo_pattern_t* wood = cairo_pattern_create_linear(tx + nx * a, ty + ny * a, tx - nx * a, ty - ny * a);
        colours::stop(wood, 0.0, colours::kMapleDark);
        colours::stop(wood, 0.35, colours::kMapleLight);
        colours::stop(wood, 1.0, colours::kMapleDark);
        fillWith(cr, wood);
        ellipsePath(cr, tx, ty, a * 1.15, a * 1.05);
        colours::source(cr, colours::kMapleLight);
        cairo_fill(cr);
    } else {
        outline(0, 0);
    }
}

}  // namespace

// --- measures -------------------------------------------------------------------------------------

PiecePainter::PiecePainter(const PlacedPiece& placed, std::vector<Zone> z) : piece(placed), zones(std::move(z)) {}

// A linear search through the piece's zones. drawDrum uses it to decide whether the snare shows a
// stick at all.
bool PiecePainter::hasZone(Zone zone) const
{
    return std::find(zones.begin(), zones.end(), zone) != zones.end();
}

// Half the height of a head on screen. The hoops, the rim zone, the stick, the snare's stand and
// the vertical extent of a drum all derive from it, so the view's steepness is changed here. A
// snare of radius 50 gets 22.
double PiecePainter::headRy() const
{
    // Heads seen from in front and a little above.
    return piece.radius * (piece.kind == PieceKind::FloorTom ? 0.4 : 0.44);
}

// The distance on screen from the centre of the top head to that of the bottom head. The drum's
// lowest point is a further headRy below: for a snare of radius 50 that is 36 + 22 = 58 under the
// centre.
double PiecePainter::shellDepth() const
{
    const double r = piece.radius;
    switch (piece.kind) {
    case PieceKind::Snare: return 0.72 * r;
    case PieceKind::FloorTom: return 1.42 * r;
    default: return 1.25 * r;
    }
}

// Height over width of a cymbal at rest. drawCymbal adds its sway to this, while the zones and the
// vertical extent use it as it is.
double PiecePainter::cymbalRatio() const
{
    switch (piece.kind) {
    case PieceKind::Ride: return 0.25;
    case PieceKind::HiHat: return 0.27;
    default: return 0.27;
    }
}

// With sway from -1 to 1 the gap runs from 0.15 to 0.35 of the radius and is 0.25 at rest.
// drawHiHat keeps the top cymbal at piece.y and shifts the bottom one by this amount. The open
// zone and the stand use the resting value.
double PiecePainter::hiHatGap(double sway) const
{
    // The top cymbal rests a little open and bounces on the clutch.
    return piece.radius * (0.25 + 0.1 * sway);
}

// Kinds that sway need an odd count, so that a middle frame with a sway of exactly 0 exists. With
// 8 frames, restFrame would give 4 and the sway there would be about 0.14, a cymbal at rest but
// slightly tilted.
int PiecePainter::frameCount() const
{
    switch (piece.kind) {
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China: return 9;
    case PieceKind::HiHat: return 7;
    default: return 5;
    }
}

// Struck pieces rest in their first frame, where strike is 0. Swaying ones rest in the middle: 9 /
// 2 = 4 for a crash, 7 / 2 = 3 for a hi-hat.
int PiecePainter::restFrame() const
{
    return animOnTop() ? 0 : frameCount() / 2;
}

// Separates the two kinds of motion: false for pieces that sway around a middle frame, true for
// those that go from rest to fully struck. drawFrame and restFrame both depend on it, and a kind
// not listed here counts as struck.
bool PiecePainter::animOnTop() const
{
    switch (piece.kind) {
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China:
    case PieceKind::HiHat: return false;
    default: return true;
    }
}

int PiecePainter::duration() const
{
    // Cymbals sway at a few swings a second, the bigger the slower; drums and
    // percussion (struck as a pedal, eight times this) flash for a moment.
    switch (piece.kind) {
    case PieceKind::Ride: return 420;
    case PieceKind::Crash:
    case PieceKind::China: return 340;
    case PieceKind::Splash: return 240;
    case PieceKind::HiHat: return 110;
    default: return 24;
    }
}

// --- frames ---------------------------------------------------------------------------------------

void PiecePainter::drawFrame(cairo_t* cr, int frame) const
{
    // The frame is not clamped, so it has to lie between 0 and frameCount() - 1 for the amounts
    // below to stay in range.
    const int n = frameCount();
    if (animOnTop()) {
        // Five frames give strikes of 0, 0.25, 0.5, 0.75 and 1. The test on n avoids dividing by
        // zero if a kind ever has a single frame.
        const double strike = n > 1 ? double(frame) / double(n - 1) : 0.0;
        switch (piece.kind) {
        case PieceKind::Kick: drawKick(cr, strike); break;
        case PieceKind::Snare:
        case PieceKind::RackTom:
        case PieceKind::FloorTom: drawDrum(cr, strike); break;
        default: drawPercussion(cr, strike); break;
        }
        return;
    }
    // Centres the frames on zero: with 9 frames half is 4, so frame 0 gives -1, frame 4 gives 0
    // and frame 8 gives 1.
    const double half = (n - 1) / 2.0;
    const double sway = half > 0 ? (frame - half) / half : 0.0;
    if (piece.kind == PieceKind::HiHat)
        drawHiHat(cr, sway);
    else
        drawCymbal(cr, sway);
}

// Paints a snare or tom around the centre of its top head, turned by its angle, with y running
// down the shell. The order matters: shell, lugs, hoops, head, strike effects, claws, stick and
// finally the outline, each over the parts before it.
void PiecePainter::drawDrum(cairo_t* cr, double strike) const
{
    const double r = piece.radius, ry = headRy(), d = shellDepth();
    const bool snare = piece.kind == PieceKind::Snare;
    cairo_save(cr);
    // A blow pushes the whole drum down, by 1.6 pixels at full strike.
    cairo_translate(cr, piece.x, piece.y + strike * 1.6);
    cairo_rotate(cr, piece.angle);

    // The shell: the band between the front arcs of both heads.
    auto shell = [&] {
        // Starts at the right end, follows the front of the top head to the left, drops to the
        // bottom head and returns along its front, which is why the second arc needs the negative
        // direction. Each fill consumes the path, so the lambda is called again for the finish,
        // the shade and the clip.
        cairo_new_path(cr);
        cairo_move_to(cr, r, 0);
        ellipseArc(cr, 0, 0, r, ry, 0, kPi);
        cairo_line_to(cr, -r, d);
        ellipseArc(cr, 0, d, r, ry, kPi, 0, true);
        cairo_close_path(cr);
    };
    shell();
    cairo_pattern_t* finish = cairo_pattern_create_linear(-r, 0, r, 0);
    if (snare) {
        colours::stop(finish, 0.0, colours::kChromeShadow);
        colours::stop(finish, 0.16, colours::kChromeMid);
        colours::stop(finish, 0.3, colours::kChromeLight);
        colours::stop(finish, 0.5, colours::kChromeMid);
        colours::stop(finish, 0.78, colours::kChromeDark);
        colours::stop(finish, 1.0, colours::kChromeShadow);
    } else {
        colours::stop(finish, 0.0, colours::kLacquerDeep);
        colours::stop(finish, 0.2, colours::kLacquerMid);
        colours::stop(finish, 0.4, colours::kLacquerBurst);
        colours::stop(finish, 0.58, colours::kLacquerMid);
        colours::stop(finish, 0.86, colours::kLacquerDeep);
        colours::stop(finish, 1.0, colours::kLacquerShadow);
    }
    fillWith(cr, finish);
    // Shade towards the bottom, and a gloss line of the lights above.
    shell();
    // The shade ends at d + ry, the lowest point of the shell's front, so it is darkest exactly
    // there.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, d + ry);
    colours::stop(shade, 0.0, colours::kBlack, 0.0);
    colours::stop(shade, 1.0, colours::kBlack, 0.38);
    fillWith(cr, shade);
    cairo_save(cr);
    shell();
    cairo_clip(cr);
    // The gloss is a plain strip taller than the shell, and the clip trims it to the curved edges.
    // The restore further down lifts that clip before the lugs are drawn.
    cairo_rectangle(cr, -0.5 * r, -ry, 0.07 * r, d + 2 * ry);
    colours::source(cr, colours::kWhite, snare ? 0.3 : 0.16);
    cairo_fill(cr);
    if (snare) {
        // The snare's bead in the middle of its steel shell.
        cairo_new_path(cr);
        ellipseArc(cr, 0, d / 2, r, ry, 0.02, kPi - 0.02);
        colours::source(cr, colours::kChromeShadow, 0.7);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    // Lugs on the front half of the shell.
    const int lugs = snare ? 10 : piece.kind == PieceKind::FloorTom ? 8 : 6;
    // The half step keeps lugs off the extreme left and right. Those with a sine under 0.12 are
    // behind the drum or edge-on and are skipped: 10 lugs leave five, at 18, 54, 90, 126 and 162
    // degrees, 8 leave four and 6 leave three.
    for (int i = 0; i < lugs; ++i) {
        const double phi = (i + 0.5) * 2 * kPi / lugs;
        const double s = std::sin(phi);
        if (s < 0.12)
            continue;
        const double x = 0.985 * r * std::cos(phi);
        // Lugs get narrower as they turn away. On a snare of radius 50 the front one is 3.2 wide
        // and the one at 18 degrees about 2. Above radius 50 they grow with the drum, below it
        // they keep their size.
        const double w = (snare ? 3.2 : 4.2) * (0.45 + 0.55 * s) * std::max(1.0, r / 50);
        // The term ry * s follows the front curve of the head, so the lugs hang at one height
        // around the shell and not in a straight row.
        const double top = ry * s + (snare ? 0.18 * d : 0.3 * d);
        const double h = snare ? 0.64 * d : 0.3 * d;
        roundedRect(cr, x - w / 2, top, w, h, w / 2);
        fillWith(cr, chromeAcross(x - w / 2, x + w / 2));
        if (!snare) {
            // The lug's two screws on the shell.
            for (double y : {top - 1.5, top + h + 1.5}) {
                ellipsePath(cr, x, y, 1.0, 0.7);
                colours::source(cr, colours::kChromeShadow);
                cairo_fill(cr);
            }
        }
    }
    if (!snare && r > 30) {
        // The maker's badge on the shell's front.
        roundedRect(cr, -0.09 * r, ry + 0.55 * d - 0.05 * r, 0.18 * r, 0.1 * r, 0.05 * r);
        fillWith(cr, chromeAcross(-0.09 * r, 0.09 * r));
        ellipsePath(cr, 0, ry + 0.55 * d, 0.03 * r, 0.025 * r);
        colours::source(cr, colours::kAccent);
        cairo_fill(cr);
    }
    if (snare) {
        // The strainer's throw-off lever on the right of the shell.
        const double x = 0.55 * r, y = ry * 0.83 + 0.2 * d;
        roundedRect(cr, x - 2.5, y, 5, 0.6 * d, 1.5);
        fillWith(cr, chromeAcross(x - 2.5, x + 2.5));
        roundedRect(cr, x - 1.2, y - 2, 2.4, 0.35 * d, 1);
        colours::source(cr, colours::kRubber);
        cairo_fill(cr);
    }

    // The bottom hoop along the front.
    cairo_new_path(cr);
    ellipseArc(cr, 0, d, r - 0.8, ry - 0.4, 0.02, kPi - 0.02);
    cairo_pattern_t* hoop = chromeAcross(-r, r);
    cairo_set_source(cr, hoop);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke(cr);
    // This gradient colours a stroke, so fillWith cannot release it and it is destroyed by hand.
    cairo_pattern_destroy(hoop);

    // The top hoop and the batter head.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ellipsePath(cr, 0, 0, r + 0.8, ry + 0.5);
    // The 3.2 pixel inset is scaled by ry / r vertically, so the opening keeps the proportions of
    // the head: with r = 50 and ry = 22 it is 46.8 by about 20.6.
    ellipsePath(cr, 0, 0, r - 3.2, ry - 3.2 * ry / r);
    cairo_pattern_t* ring = cairo_pattern_create_linear(0, -ry, 0, ry);
    colours::stop(ring, 0.0, colours::kChromeDark);
    colours::stop(ring, 0.45, colours::kChromeMid);
    colours::stop(ring, 0.75, colours::kChromeLight);
    colours::stop(ring, 1.0, colours::kChromeMid);
    fillWith(cr, ring);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

    const double hr = r - 3.2, hry = ry - 3.2 * ry / r;
    ellipsePath(cr, 0, 0, hr, hry);
    cairo_save(cr);
    cairo_scale(cr, 1, hry / hr);
    cairo_pattern_t* head = cairo_pattern_create_radial(-0.25 * hr, -0.4 * hr, 0.05 * hr, 0, 0, hr);
    colours::stop(head, 0.0, colours::kHeadLight);
    colours::stop(head, 0.7, colours::kHeadMid);
    colours::stop(head, 1.0, colours::kHeadEdge);
    cairo_restore(cr);
    fillWith(cr, head);
    // The head's collar, a thin shadow inside the hoop.
    ellipsePath(cr, 0, 0.6, hr - 1.5, hry - 1);
    colours::source(cr, colours::kBlack, 0.1);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);

    // Struck: the head shines and a ripple runs out to the hoop.
    if (strike > 0) {
        ellipsePath(cr, 0, 0, hr, hry);
        cairo_save(cr);
        cairo_scale(cr, 1, hry / hr);
        cairo_pattern_t* glow = cairo_pattern_create_radial(0, 0, 0, 0, 0, hr);
        colours::stop(glow, 0.0, colours::kWhite, 0.55 * strike);
        colours::stop(glow, 1.0, colours::kWhite, 0.1 * strike);
        cairo_restore(cr);
        fillWith(cr, glow);
        // The ring is small and strong at full strike and wide and faint as the strike nears zero:
        // 0.2 of the head at 1, 0.725 of it at 0.25. It never reaches past 0.9 of the head.
        const double ripple = 0.2 + 0.7 * (1 - strike);
        ellipsePath(cr, 0, 0, hr * ripple, hry * ripple);
        colours::source(cr, colours::kAccentLight, 0.7 * strike);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }

    // Tension rods' claws on the hoop.
    for (int i = 0; i < lugs; ++i) {
        const double phi = (i + 0.5) * 2 * kPi / lugs;
        const double s = std::sin(phi);
        if (s < 0.12)
            continue;
        const double x = r * std::cos(phi), y = ry * s;
        roundedRect(cr, x - 1.6, y - 0.5, 3.2, 4.5, 1);
        fillWith(cr, chromeAcross(x - 1.6, x + 1.6));
    }

    // Comes after the hoop and claws so that the stick lies on top of them, and within the drum's
    // own translation and rotation, which stickPath expects.
    if (snare && hasZone(Zone::CrossStick))
        stickPath(cr, -1);   // draws the stick itself

    // A fine dark line around the drum.
    cairo_new_path(cr);
    cairo_move_to(cr, r + 0.8, 0);
    // Here the negative direction takes the arc from 0 over the back of the head to the left side.
    // With the front arc of the bottom head it encloses the whole drum.
    ellipseArc(cr, 0, 0, r + 0.8, ry + 0.5, 0, kPi, true);
    cairo_line_to(cr, -r - 0.3, d);
    ellipseArc(cr, 0, d, r + 0.3, ry + 0.3, kPi, 0, true);
    cairo_close_path(cr);
    colours::source(cr, colours::kOutline, 0.55);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The stick lying across the snare for a side-stick: grow < 0 draws it, grow
// >= 0 adds its outline, that many pixels wider, to the path. In the snare's
// own coordinates.
void PiecePainter::stickPath(cairo_t* cr, double grow) const
{
    const double r = piece.radius, ry = headRy();
    // The stick grows with the drum from a radius of 56, where scale is 1, but never gets thinner
    // than 0.6 of that size: a radius of 28 would give 0.5 and gets 0.6.
    const double scale = std::max(0.6, r / 56);
    // Drawing and hit testing share these end points, so the zone stays on the stick when it is
    // moved. A negative grow is cut to 0 for the widths and serves only as the sign to paint.
    drumstick(cr, -0.34 * r, -0.12 * ry, 1.12 * r, 0.62 * ry, 3.0 * scale, 6.4 * scale, std::max(grow, 0.0), grow < 0);
}

// Paints the bass drum face on, around the centre of its front head. Unlike the other drums it
// ignores the piece's angle, and its circles are not flattened.
void PiecePainter::drawKick(cairo_t* cr, double strike) const
{
    const double r = piece.radius;
    const double off = 0.17 * r;   // how much of the shell's top the view shows
    cairo_save(cr);
    cairo_translate(cr, piece.x, piece.y + strike * 1.4);

    // The shell seen from a little above: the far hoop behind the near one.
    cairo_new_path(cr);
    // The upper half belongs to the far hoop, shifted up by off, and the lower half to the near
    // one. What stays visible between the two hoops is the top of the shell.
    cairo_arc(cr, 0, -off, r * 0.99, kPi, 2 * kPi);
    cairo_line_to(cr, r, 0);
    cairo_arc(cr, 0, 0, r, 0, kPi);
    cairo_close_path(cr);
    cairo_pattern_t* top = cairo_pattern_create_linear(-r, 0, r, 0);
    colours::stop(top, 0.0, colours::kLacquerDeep);
    colours::stop(top, 0.25, colours::kLacquerMid);
    colours::stop(top, 0.42, colours::kLacquerBurst);
    colours::stop(top, 0.6, colours::kLacquerMid);
    colours::stop(top, 1.0, colours::kLacquerShadow);
    fillWith(cr, top);
    // The far hoop's rim and the tension rods running along the shell's top.
    cairo_new_path(cr);
    cairo_arc(cr, 0, -off, r * 0.99, kPi + 0.05, 2 * kPi - 0.05);
    colours::source(cr, colours::kLacquerShadow);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Five rods at 210, 240, 270, 300 and 330 degrees, that is, across the upper half. Their lower
    // ends sit at 0.93 r and are covered by the near hoop, which spans 0.9 r to r and is painted
    // next.
    for (int i = 1; i < 6; ++i) {
        const double a = kPi + i * kPi / 6;
        const double x = r * 0.93 * std::cos(a), y = r * 0.93 * std::sin(a);
        tube(cr, x, y - off * 0.92, x, y + 2, 1.4);
    }

    // The near hoop: lacquered wood with a chrome inlay.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    // Keeps the two circles apart; otherwise a line would join the outer one to the start of the
    // inner one. The even-odd rule then leaves the ring between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r * 0.9, 0, 2 * kPi);
    cairo_pattern_t* hoop = cairo_pattern_create_linear(0, -r, 0, r);
    colours::stop(hoop, 0.0, colours::kLacquerBurst);
    colours::stop(hoop, 0.3, colours::kLacquerMid);
    colours::stop(hoop, 0.8, colours::kLacquerDeep);
    colours::stop(hoop, 1.0, colours::kLacquerShadow);
    fillWith(cr, hoop);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r * 0.95, 0, 2 * kPi);
    colours::source(cr, colours::kChromeLight, 0.85);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);

    // The resonant head: black, with the emblem and a port.
    const double hr = r * 0.9;
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, hr, 0, 2 * kPi);
    cairo_pattern_t* head = cairo_pattern_create_radial(-0.3 * hr, -0.35 * hr, 0.05 * hr, 0, 0, hr);
    colours::stop(head, 0.0, colours::kResoLight);
    colours::stop(head, 1.0, colours::kResoDark);
    fillWith(cr, head);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 0.6 * hr, 0, 2 * kPi);
    colours::source(cr, colours::kAccent);
    cairo_set_line_width(cr, std::max(1.5, 0.03 * r));
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 0.53 * hr, 0, 2 * kPi);
    colours::source(cr, colours::kAccentDim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The monogram: an M of three strokes.
    const double m = 0.2 * hr;
    cairo_new_path(cr);
    cairo_move_to(cr, -m, 0.75 * m);
    cairo_line_to(cr, -m, -0.75 * m);
    cairo_line_to(cr, 0, 0.3 * m);
    cairo_line_to(cr, m, -0.75 * m);
    cairo_line_to(cr, m, 0.75 * m);
    colours::source(cr, colours::kText);
    cairo_set_line_width(cr, std::max(2.0, 0.06 * r));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The port, low on the drummer's right.
    const double px = -0.52 * hr, py = 0.5 * hr, pr = 0.13 * hr;
    cairo_new_path(cr);
    cairo_arc(cr, px, py, pr, 0, 2 * kPi);
    colours::source(cr, colours::kBlack);
    // The path is kept, so that the chrome rim can be stroked around the same circle.
    cairo_fill_preserve(cr);
    colours::source(cr, colours::kChromeMid);
    cairo_set_line_width(cr, std::max(1.2, 0.025 * r));
    cairo_stroke(cr);
    // A sheen on the head.
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, hr * 0.97, kPi * 1.05, kPi * 1.45);
    colours::source(cr, colours::kWhite, 0.12);
    cairo_set_line_width(cr, 0.05 * r);
    cairo_stroke(cr);

    if (strike > 0) {
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, hr, 0, 2 * kPi);
        cairo_pattern_t* glow = cairo_pattern_create_radial(0, 0, 0, 0, 0, hr);
        colours::stop(glow, 0.0, colours::kWhite, 0.3 * strike);
        colours::stop(glow, 1.0, colours::kWhite, 0.04 * strike);
        fillWith(cr, glow);
        cairo_new_path(cr);
        // As on the other drums, the ring widens as the strike fades, here from 0.25 of the head
        // at full strike to 0.775 at a strike of 0.25.
        cairo_arc(cr, 0, 0, hr * (0.25 + 0.7 * (1 - strike)), 0, 2 * kPi);
        colours::source(cr, colours::kAccentLight, 0.6 * strike);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }

    // The claws round the near hoop.
    for (int i = 0; i < 10; ++i) {
        const double a = (i + 0.5) * 2 * kPi / 10;
        // Each claw is drawn lying along the x axis and turned into place. Saving and restoring
        // inside the loop keeps the rotations from adding up.
        cairo_save(cr);
        cairo_rotate(cr, a);
        roundedRect(cr, r * 0.86, -2.2, r * 0.16, 4.4, 1.5);
        fillWith(cr, chromeAcross(r * 0.86, r * 1.02));
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 0, -off, r * 0.99 + 0.5, kPi, 2 * kPi);
    cairo_line_to(cr, r + 0.5, 0);
    cairo_arc(cr, 0, 0, r + 0.5, 0, kPi);
    cairo_close_path(cr);
    colours::source(cr, colours::kOutline, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Paints a crash, ride, splash or china. One sway value drives two motions, the tilt and the
// apparent flatness, so the cymbal seems to rock towards the viewer as well as sideways.
void PiecePainter::drawCymbal(cairo_t* cr, double sway) const
{
    const double r = piece.radius;
    // For a crash the ratio runs from 0.22 to 0.32 over a full swing and is 0.27 at rest.
    const double k = cymbalRatio() + 0.05 * sway;
    cairo_save(cr);
    cairo_translate(cr, piece.x, piece.y);
    cairo_rotate(cr, piece.angle + 0.15 * sway);

    // Its thickness at the edge, then the bow.
    ellipsePath(cr, 0, 1.6, r, r * k);
    colours::source(cr, colours::kBronzeDeep);
    cairo_fill(cr);
    cymbalSurface(cr, r, k, false);
    if (piece.kind == PieceKind::China) {
        // The upturned flange of a china.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(cr, 0, 0, r, r * k);
        // The inner ellipse is raised a little, so the flange ring is wider at the front than at
        // the back. It lies over the normal surface, before the bell goes on.
        ellipsePath(cr, 0, -1.2, 0.8 * r, 0.8 * r * k);
        cairo_pattern_t* flange = cairo_pattern_create_linear(0, -r * k, 0, r * k);
        colours::stop(flange, 0.0, colours::kBronzeMid, 0.95);
        colours::stop(flange, 0.5, colours::kBronzeDeep, 0.95);
        colours::stop(flange, 1.0, colours::kBronzeDark, 0.95);
        fillWith(cr, flange);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        ellipsePath(cr, 0, -1.2, 0.8 * r, 0.8 * r * k);
        colours::source(cr, colours::kBronzeGlint, 0.5);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // The bell's radius and the height below are repeated in the bell zone of fillZone, and the
    // two places have to agree.
    const double rb = r * (piece.kind == PieceKind::Ride ? 0.27 : piece.kind == PieceKind::Splash ? 0.26 : 0.22);
    const double h = rb * 0.42;
    cymbalBell(cr, rb, k, h, false);
    // Felt and nut follow the cymbal's size within limits: up to a radius of 49 the scale is 0.7,
    // from 84 on it is 1.2.
    cymbalTop(cr, -h, std::clamp(r / 70, 0.7, 1.2));
    ellipsePath(cr, 0, 0.8, r + 0.4, r * k + 1.2);
    colours::source(cr, colours::kOutline, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Paints pedal, bottom cymbal, rod, top cymbal and clutch in that order. The piece's angle is not
// used; only the top cymbal and its clutch tilt, and only with the sway.
void PiecePainter::drawHiHat(cairo_t* cr, double sway) const
{
    const double r = piece.radius;
    const double k = cymbalRatio();
    const double gap = hiHatGap(sway);
    const double rb = 0.23 * r, h = rb * 0.45;
    // Called before the origin is moved, because the pedal is placed in stage coordinates. Only
    // the closing half of the motion presses it: a sway of -1 gives full press and the smallest
    // gap, while 0 and above leave it up.
    drawPedal(cr, std::max(0.0, -sway));
    cairo_save(cr);
    cairo_translate(cr, piece.x, piece.y);

    // The bottom cymbal, upside down: its underside, the bell below.
    cairo_save(cr);
    cairo_translate(cr, 0, gap);
    cymbalBell(cr, rb, k, h, true);
    ellipsePath(cr, 0, 1.2, r, r * k);
    colours::source(cr, colours::kBronzeDeep);
    cairo_fill(cr);
    cymbalSurface(cr, r, k, true);
    ellipsePath(cr, 0, 0.8, r + 0.4, r * k + 1);
    colours::source(cr, colours::kOutline, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);

    // The pull rod between them, then the top cymbal with its clutch.
    tube(cr, 0, gap + h, 0, -h - 8, 2.4);
    cairo_save(cr);
    cairo_rotate(cr, 0.05 * sway);
    ellipsePath(cr, 0, 1.4, r, r * k);
    colours::source(cr, colours::kBronzeDeep);
    cairo_fill(cr);
    cymbalSurface(cr, r, k, false);
    cymbalBell(cr, rb, k, h, false);
    ellipsePath(cr, 0, 0.8, r + 0.4, r * k + 1.2);
    colours::source(cr, colours::kOutline, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The clutch: felt, a chrome sleeve with its nuts, the rod's end.
    const double y = -h;
    ellipsePath(cr, 0, y - 1.5, 4, 1.8);
    colours::source(cr, colours::kFelt);
    cairo_fill(cr);
    roundedRect(cr, -3.6, y - 12, 7.2, 9.5, 1.5);
    fillWith(cr, chromeAcross(-3.6, 3.6));
    for (double ny : {y - 4.5, y - 10.5}) {
        roundedRect(cr, -4.6, ny - 1.2, 9.2, 2.4, 1);
        fillWith(cr, chromeAcross(-4.6, 4.6));
    }
    tube(cr, 0, y - 12, 0, y - 18, 2.2);
    cairo_restore(cr);
    cairo_restore(cr);
}

// The hi-hat's foot pedal on the riser, under the stand. press (0 … 1) tips
// the footboard down.
void PiecePainter::drawPedal(cairo_t* cr, double press) const
{
    const double x = piece.x, f = piece.floor;
    // The toe end stands 3 pixels higher when released and comes down as press nears 1. The heel
    // end at f + 17 does not move.
    const double lift = 3 * (1 - press);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 6.5, f - 3 - lift);
    cairo_line_to(cr, x + 6.5, f - 3 - lift);
    cairo_line_to(cr, x + 10.5, f + 17);
    cairo_line_to(cr, x - 10.5, f + 17);
    cairo_close_path(cr);
    cairo_pattern_t* board = cairo_pattern_create_linear(0, f - 4, 0, f + 17);
    colours::stop(board, 0.0, colours::kPedalLight);
    colours::stop(board, 1.0, colours::kPedalDark);
    cairo_set_source(cr, board);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(board);
    colours::source(cr, colours::kChromeMid);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Grip lines and the heel plate.
    for (int i = 1; i <= 3; ++i) {
        const double y = f - 3 - lift + i * (20 + lift) / 4.5;
        // The board widens from 6.5 to 10.5 either side of its centre. Each line takes the
        // half-width at its own height less 2.5, so it stops short of the edge: with the pedal
        // pressed, the middle line is about 5.8 to each side.
        const double half = 6.5 + (10.5 - 6.5) * (y - (f - 3 - lift)) / (20 + lift) - 2.5;
        cairo_move_to(cr, x - half, y);
        cairo_line_to(cr, x + half, y);
    }
    colours::source(cr, colours::kChromeDark, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    roundedRect(cr, x - 9.5, f + 17, 19, 5, 1.5);
    fillWith(cr, chromeAcross(x - 9.5, x + 9.5));
}

// Paints the small pieces around their centre. Each one has its own resting tilt and swings by a
// few hundredths to a fifth of a radian when struck; the piece's angle plays no part. Kinds
// without a case of their own get the trigger pad.
void PiecePainter::drawPercussion(cairo_t* cr, double strike) const
{
    const double r = piece.radius;
    cairo_save(cr);
    cairo_translate(cr, piece.x, piece.y);
    switch (piece.kind) {
    case PieceKind::Cowbell: {
        cairo_rotate(cr, -0.25 + 0.16 * strike);
        const double w = 1.15 * r, top = -0.85 * r, bottom = 0.75 * r;
        // The clamp's rod into its top.
        roundedRect(cr, -0.12 * r, top - 0.3 * r, 0.24 * r, 0.34 * r, 2);
        fillWith(cr, chromeAcross(-0.12 * r, 0.12 * r));
        cairo_new_path(cr);
        cairo_move_to(cr, -0.28 * w, top);
        cairo_line_to(cr, 0.28 * w, top);
        cairo_line_to(cr, 0.5 * w, bottom);
        cairo_line_to(cr, -0.5 * w, bottom);
        cairo_close_path(cr);
        cairo_pattern_t* body = cairo_pattern_create_linear(-0.5 * w, 0, 0.5 * w, 0);
        colours::stop(body, 0.0, colours::kSatinDark);
        colours::stop(body, 0.3, colours::kSatinLight);
        colours::stop(body, 0.55, colours::kSatinMid);
        colours::stop(body, 1.0, colours::kSatinDark);
        cairo_set_source(cr, body);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(body);
        colours::source(cr, colours::kChromeDark);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // The mouth.
        ellipsePath(cr, 0, bottom, 0.5 * w, 0.14 * r);
        colours::source(cr, colours::kBlack);
        cairo_fill_preserve(cr);
        colours::source(cr, colours::kChromeMid);
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        if (strike > 0) {
            cairo_new_path(cr);
            cairo_move_to(cr, -0.2 * w, top + 3);
            cairo_line_to(cr, -0.36 * w, bottom - 3);
            colours::source(cr, colours::kWhite, 0.4 * strike);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        break;
    }
    case PieceKind::Tambourine: {
        cairo_rotate(cr, -0.2 + 0.2 * strike);
        const double k = 0.5;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(cr, 0, 0, r, r * k);
        // The opening is shifted up, so the frame looks thicker in front: 0.16 r there against
        // 0.06 r at the back. A larger shift would soon push the hole through the back edge.
        ellipsePath(cr, 0, -0.05 * r, 0.78 * r, 0.78 * r * k);
        cairo_pattern_t* wood = cairo_pattern_create_linear(-r, 0, r, 0);
        colours::stop(wood, 0.0, colours::kMapleDark);
        colours::stop(wood, 0.35, colours::kMapleLight);
        colours::stop(wood, 1.0, colours::kMapleDark);
        fillWith(cr, wood);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int i = 0; i < 8; ++i) {
            const double a = (i + 0.5) * 2 * kPi / 8;
            // The jingles sit at 0.89 r, midway between the opening at 0.78 r and the outer edge.
            const double x = 0.89 * r * std::cos(a), y = 0.89 * r * k * std::sin(a);
            ellipsePath(cr, x, y, 0.13 * r, 0.07 * r);
            fillWith(cr, chromeAcross(x - 0.13 * r, x + 0.13 * r));
        }
        break;
    }
    case PieceKind::WoodBlock: {
        cairo_rotate(cr, -0.15 + 0.14 * strike);
        roundedRect(cr, -r, -0.45 * r, 2 * r, 0.9 * r, 0.3 * r);
        cairo_pattern_t* wood = cairo_pattern_create_linear(0, -0.45 * r, 0, 0.45 * r);
        colours::stop(wood, 0.0, colours::kMapleLight);
        colours::stop(wood, 1.0, colours::kMapleDark);
        cairo_set_source(cr, wood);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(wood);
        colours::source(cr, colours::kOutline, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        roundedRect(cr, -0.7 * r, 0.08 * r, 1.4 * r, 0.1 * r, 0.05 * r);
        colours::source(cr, colours::kBlack, 0.75);
        cairo_fill(cr);
        break;
    }
    default: {
        // A trigger pad: a round rubber face in a chrome bezel, an accent ring
        // that lights when struck, and (for claps) two hands on the face.
        const double k = 0.55, depth = 0.24 * r;
        // The pad's side is built like a drum shell: front of the upper edge, down the left, and
        // back along the front of the lower edge.
        cairo_new_path(cr);
        cairo_move_to(cr, r, 0);
        ellipseArc(cr, 0, 0, r, r * k, 0, kPi);
        cairo_line_to(cr, -r, depth);
        ellipseArc(cr, 0, depth, r, r * k, kPi, 0, true);
        cairo_close_path(cr);
        cairo_pattern_t* side = cairo_pattern_create_linear(-r, 0, r, 0);
        colours::stop(side, 0.0, colours::kSatinDark);
        colours::stop(side, 0.3, colours::kSatinLight);
        colours::stop(side, 1.0, colours::kSatinDark);
        fillWith(cr, side);
        ellipsePath(cr, 0, 0, r, r * k);
        fillWith(cr, chromeAcross(-r, r));
        ellipsePath(cr, 0, 0, 0.9 * r, 0.9 * r * k);
        colours::source(cr, piece.kind == PieceKind::Clap ? colours::kRubber : colours::kGumRubber);
        cairo_fill(cr);
        ellipsePath(cr, 0, 0, 0.8 * r, 0.8 * r * k);
        // The ring is never fully dark: at rest it has the dim accent at 0.55 opacity, and a full
        // strike brings the light accent at full opacity.
        colours::source(cr, colours::mix(colours::kAccentDim, colours::kAccentLight, strike), 0.55 + 0.45 * strike);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        if (piece.kind == PieceKind::Clap) {
            cairo_save(cr);
            // The squash applies to the hands and the small lines above them, so that they seem to
            // lie flat on the tilted face.
            cairo_scale(cr, 1, k);
            for (double side2 : {-1.0, 1.0}) {
                cairo_save(cr);
                cairo_translate(cr, side2 * 0.2 * r, 0.05 * r);
                cairo_rotate(cr, side2 * 0.35);
                roundedRect(cr, -0.14 * r, -0.38 * r, 0.28 * r, 0.62 * r, 0.13 * r);
                colours::source(cr, colours::mix(colours::kTextDim, colours::kText, strike));
                cairo_fill(cr);
                cairo_restore(cr);
            }
            for (int i = -1; i <= 1; ++i) {
                cairo_move_to(cr, i * 0.12 * r, -0.5 * r);
                cairo_line_to(cr, i * 0.2 * r, -0.66 * r);
            }
            colours::source(cr, colours::kAccent, 0.8);
            cairo_set_line_width(cr, 1.4);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        if (strike > 0) {
            ellipsePath(cr, 0, 0, 0.9 * r, 0.9 * r * k);
            colours::source(cr, colours::kAccentLight, 0.25 * strike);
            cairo_fill(cr);
        }
        break;
    }
    }
    cairo_restore(cr);
}

// --- zones ----------------------------------------------------------------------------------------

void PiecePainter::fillZone(cairo_t* cr, Zone zone) const
{
    const double r = piece.radius;
    cairo_save(cr);
    cairo_translate(cr, piece.x, piece.y);
    cairo_new_path(cr);
    switch (zone) {
    case Zone::Rim: {
        // The hoop and a margin of head inside it, for a finger's width of room.
        cairo_rotate(cr, piece.angle);
        const double ry = headRy();
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(cr, 0, 0, r + 3, ry + 3);
        // The ring reaches 3 pixels outside the drum and 8 inside, with the inner margin flattened
        // in proportion: for r = 50 and ry = 22 the free head in the middle is 42 by about 18.5.
        ellipsePath(cr, 0, 0, r - 8, ry - 8 * ry / r);
        cairo_fill(cr);
        // The shell's top edge just below the hoop belongs to the rim too.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        cairo_move_to(cr, r + 3, 0);
        ellipseArc(cr, 0, 0, r + 3, ry + 3, 0, kPi);
        cairo_line_to(cr, -r - 3, 5);
        // A band 5 pixels deep along the front of the hoop. It needs a fill of its own, because
        // the ring above depends on the even-odd rule, under which the overlap would turn into a
        // hole.
        ellipseArc(cr, 0, 5, r + 3, ry + 3, kPi, 0, true);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case Zone::CrossStick:
        cairo_rotate(cr, piece.angle);
        // Leaves the outline of the stick in the path, 2.5 pixels larger on each side. At a drum
        // radius of 56 that makes the tip 8 wide and the butt 11.4.
        stickPath(cr, 2.5);
        cairo_fill(cr);
        break;
    case Zone::Bell: {
        cairo_rotate(cr, piece.angle);
        const double k = cymbalRatio();
        const double rb = r * (piece.kind == PieceKind::Ride ? 0.27 : piece.kind == PieceKind::Splash ? 0.26 : 0.22);
        const double h = rb * 0.42;
        // The dome, grown for a finger's width, with the felt and nut above it.
        ellipsePath(cr, 0, 0, rb + 4, rb * k + 3);
        ellipsePath(cr, 0, -h, rb * 0.68 + 4, rb * 0.68 * k + 3);
        cairo_rectangle(cr, -rb * 0.68 - 4, -h, 2 * (rb * 0.68 + 4), h);
        cairo_rectangle(cr, -7, -h - 14, 14, 14);
        cairo_fill(cr);
        break;
    }
    case Zone::Edge: {
        cairo_rotate(cr, piece.angle);
        const double k = cymbalRatio();
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(cr, 0, 0, r + 4, r * k + 4);
        // The inner 0.76 of the cymbal is left out and stays with the bow or the bell.
        ellipsePath(cr, 0, 0, 0.76 * r, 0.76 * r * k);
        cairo_fill(cr);
        break;
    }
    case Zone::HalfOpen: {
        // The outer band of the top cymbal, not the bottom one below it.
        const double k = cymbalRatio();
        cairo_save(cr);
        // The clip allows only 2 pixels of growth above and below, although the ring asks for 4,
        // so the zone does not spread far over the bottom cymbal. At the sides the full 4 remain.
        ellipsePath(cr, 0, 0, r + 4, r * k + 2);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(cr, 0, 0, r + 4, r * k + 4);
        ellipsePath(cr, 0, 0, 0.72 * r, 0.72 * r * k);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    }
    case Zone::Open: {
        // What shows of the bottom cymbal: below the top one, and its bell.
        const double k = cymbalRatio(), gap = hiHatGap(0);
        const double rb = 0.23 * r, h = rb * 0.45;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // A box around the whole hi-hat with the top cymbal cut out by the even-odd rule. Used as
        // a clip, it lets the shapes below appear just where the top cymbal does not cover them.
        // Its height has to include the gap and both margins, or the lower edge would be cut off.
        cairo_rectangle(cr, -r - 6, -r * k - 6, 2 * r + 12, gap + 2 * r * k + h + 14);
        ellipsePath(cr, 0, 0, r + 0.5, r * k + 0.5);
        cairo_save(cr);
        cairo_clip(cr);
        cairo_new_path(cr);
        ellipsePath(cr, 0, gap, r + 4, r * k + 4);
        ellipsePath(cr, 0, gap + h, rb * 0.68 + 4, rb * 0.68 * k + 4);
        cairo_rectangle(cr, -rb - 4, gap, 2 * rb + 8, h);
        // Back to winding after the clip is taken, since the three shapes overlap and are meant as
        // one area.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    }
    case Zone::Pedal: {
        // Undoes the move to the piece's centre, because the pedal hangs on the floor height and
        // not on the cymbals. The area holds the board in both its raised and its pressed
        // position.
        cairo_translate(cr, -piece.x, -piece.y);
        const double x = piece.x, f = piece.floor;
        cairo_move_to(cr, x - 10, f - 9);
        cairo_line_to(cr, x + 10, f - 9);
        cairo_line_to(cr, x + 14, f + 24);
        cairo_line_to(cr, x - 14, f + 24);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    default: {
        // The primary zones (head, bow, closed, whole) take what the others
        // leave: the caller masks them by the piece's picture.
        cairo_paint(cr);
        break;
    }
    }
    cairo_restore(cr);
}

// --- the stage's share ------------------------------------------------------------------------------

void PiecePainter::drawShadow(cairo_t* cr) const
{
    const double r = piece.radius;
    double rx = r * 1.05, ry = std::max(4.0, r * 0.14), x = piece.x;
    switch (piece.kind) {
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China:
    // Cymbals and percussion have shadows of fixed size, fitted to the feet of a stand and not to
    // the piece above it.
    case PieceKind::HiHat: rx = 30; ry = 6; break;
    case PieceKind::Cowbell:
    case PieceKind::Clap:
    case PieceKind::Tambourine:
    case PieceKind::WoodBlock:
    case PieceKind::Percussion: rx = 22; ry = 5; break;
    case PieceKind::Kick: rx = r * 1.25; ry = r * 0.14; break;
    default: break;
    }
    cairo_save(cr);
    cairo_translate(cr, x, piece.floor + 2);
    // The gradient is round and gets flattened by the scale, so it has to be filled before the
    // restore. Drums use at least 4 for ry: a radius of 20 would give only 2.8.
    cairo_scale(cr, 1, ry / rx);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, rx);
    colours::stop(p, 0.0, colours::kBlack, 0.55);
    colours::stop(p, 0.6, colours::kBlack, 0.3);
    colours::stop(p, 1.0, colours::kBlack, 0.0);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, rx, 0, 2 * kPi);
    fillWith(cr, p);
    cairo_restore(cr);
}

// Draws stands, legs and arms in stage coordinates, without any motion. kick is read for rack toms
// and stand for percussion; both may be null, and the piece then gets a stand of its own.
void PiecePainter::drawHardware(cairo_t* cr, const PlacedPiece* kick, const PlacedPiece* stand) const
{
    const double r = piece.radius, x = piece.x, y = piece.y, f = piece.floor;
    switch (piece.kind) {
    case PieceKind::Kick: {
        // Spurs out to the sides, the tom holder's post on the shell's top.
        for (double side : {-1.0, 1.0}) {
            tube(cr, x + side * 0.8 * r, y + 0.3 * r, x + side * 1.18 * r, f + 1, 3.6);
            ellipsePath(cr, x + side * 1.18 * r, f + 1.5, 4, 2);
            colours::source(cr, colours::kRubber);
            cairo_fill(cr);
        }
        break;
    }
    case PieceKind::Snare: {
        // The lowest point of the snare's front. The basket's arms meet 7 pixels under it and rise
        // to the sides of the bottom head.
        const double bottom = y + shellDepth() + headRy();
        for (double side : {-1.0, 1.0})
            tube(cr, x, bottom + 7, x + side * 0.8 * r, y + shellDepth() + 0.4 * headRy(), 2.6);
        tube(cr, x, bottom + 7, x, f - 24, 4.5);
        tripod(cr, x, f, 0.75 * r, 24);
        break;
    }
    case PieceKind::FloorTom: {
        const double d = shellDepth();
        for (double side : {-1.0, 1.0}) {
            tube(cr, x + side * 0.93 * r, y + 0.45 * d, x + side * 1.06 * r, f, 3.4);
            ellipsePath(cr, x + side * 1.06 * r, f + 0.5, 3.4, 1.8);
            colours::source(cr, colours::kRubber);
            cairo_fill(cr);
        }
        tube(cr, x + 0.22 * r, y + 0.6 * d, x + 0.3 * r, f - 3, 3);
        break;
    }
    case PieceKind::RackTom: {
        const double d = shellDepth();
        // A drum turned by its angle has its axis leaning the other way in x, hence the minus
        // sign: with an angle of 0.2 and a depth of 50 the mount sits about 6 pixels left of the
        // centre.
        const double mountX = x - std::sin(piece.angle) * d * 0.6, mountY = y + d * 0.55;
        if (kick && !piece.small) {
            // An arm from the holder on the kick's shell.
            const double baseX = kick->x + (x < kick->x ? -0.06 : 0.06) * kick->radius;
            const double baseY = kick->y - kick->radius * 1.1;
            // As y grows downwards, the larger value is the lower point, so the joint is at least
            // 10 pixels below the mount. With mountY 100, baseY 130 and d 50 the choice is between
            // 110 and 107.5, and 110 wins.
            const double jointY = std::max(mountY + 10, baseY - 0.45 * d);
            tube(cr, baseX, baseY + 4, baseX, jointY, 5);
            tube(cr, baseX, jointY, mountX, mountY, 4);
            ellipsePath(cr, baseX, jointY, 4, 3.4);
            fillWith(cr, chromeAcross(baseX - 4, baseX + 4));
        } else {
            tube(cr, mountX, mountY, x, f - 26, 4.5);
            tripod(cr, x, f, 0.7 * r, 26);
        }
        break;
    }
    case PieceKind::HiHat: {
        const double rb = 0.23 * r;
        // The depth of the bottom cymbal's bell at rest, with the same 0.23 and 0.45 as in
        // drawHiHat. For a radius of 50 the tube starts about 17.7 below the piece's centre.
        const double low = y + hiHatGap(0) + rb * 0.45;
        tube(cr, x, low, x, f - 26, 5.2);
        // The pull rod's clamp and the tube's joint.
        roundedRect(cr, x - 4, low + 0.35 * (f - 26 - low), 8, 7, 2);
        fillWith(cr, chromeAcross(x - 4, x + 4));
        tripod(cr, x, f, 30, 26);
        break;
    }
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China: {
        // A straight stand: a thin upper tube in a wider one, the tilter on top.
        const double joint = y + 0.45 * (f - y);
        tube(cr, x, y + 6, x, joint, 3.4);
        tube(cr, x, joint, x, f - 28, 4.8);
        roundedRect(cr, x - 3.6, joint - 3, 7.2, 6, 2);
        fillWith(cr, chromeAcross(x - 3.6, x + 3.6));
        roundedRect(cr, x - 4, y + 3, 8, 7, 2);
        fillWith(cr, chromeAcross(x - 4, x + 4));
        tripod(cr, x, f, 34, 28);
        break;
    }
    default: {
        if (stand) {
            // An arm out from the cymbal stand beside it, with its clamp.
            const double armY = y - 0.3 * r;
            // The arm leaves the stand 8 pixels higher than it ends, then a second tube drops to
            // the piece. The clamp spans armY - 13 to armY - 3, so it is centred on the arm's
            // start.
            tube(cr, stand->x, armY - 8, x, armY, 3.4);
            tube(cr, x, armY, x, y, 3.4);
            roundedRect(cr, stand->x - 4.5, armY - 13, 9, 10, 2);
            fillWith(cr, chromeAcross(stand->x - 4.5, stand->x + 4.5));
        } else {
            // Percussion on a post of its own.
            tube(cr, x, y + 0.5 * r, x, f - 20, 4);
            tripod(cr, x, f, 20, 20);
        }
        break;
    }
    }
}

// Gives the centre of the piece's button in stage coordinates, and sets both values for any kind.
// On drums it lies on the shell below the head, clear of the playing surface.
void PiecePainter::buttonCentre(double& bx, double& by) const
{
    const double r = piece.radius;
    switch (piece.kind) {
    // This point is about 0.78 r from the centre, between the accent ring at 0.54 r and the hoop
    // at 0.9 r, so it covers neither.
    case PieceKind::Kick: bx = piece.x + 0.55 * r; by = piece.y - 0.55 * r; break;
    case PieceKind::Snare:
    case PieceKind::RackTom:
    case PieceKind::FloorTom:
        bx = piece.x + 0.62 * r * std::cos(piece.angle);
        by = piece.y + headRy() + 0.45 * shellDepth();
        break;
    case PieceKind::HiHat:
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    case PieceKind::China: bx = piece.x + 0.62 * r; by = piece.y - 0.62 * r * std::sin(piece.angle); break;
    default: bx = piece.x + 0.5 * r; by = piece.y - 0.2 * r; break;
    }
}

// Gives the vertical span of the piece at rest, without its stand or pedal. The angle is not taken
// into account, so a strongly tilted piece can reach further.
void PiecePainter::bodyTopBottom(double& top, double& bottom) const
{
    const double r = piece.radius;
    switch (piece.kind) {
    // The extra 0.17 r is the part of the shell's top that drawKick shows above the near hoop.
    case PieceKind::Kick: top = piece.y - 1.17 * r; bottom = piece.y + r; break;
    case PieceKind::Snare:
    case PieceKind::RackTom:
    case PieceKind::FloorTom: top = piece.y - headRy(); bottom = piece.y + shellDepth() + headRy(); break;
    case PieceKind::HiHat: top = piece.y - 0.3 * r - 18; bottom = piece.y + hiHatGap(0) + 0.4 * r; break;
    case PieceKind::Crash:
    case PieceKind::Ride:
    case PieceKind::Splash:
    // The 14 pixels on top leave room for the felt, nut and rod, and the 2 below for the edge's
    // thickness.
    case PieceKind::China: top = piece.y - cymbalRatio() * r - 14; bottom = piece.y + cymbalRatio() * r + 2; break;
    default: top = piece.y - r; bottom = piece.y + r; break;
    }
}

}  // namespace kitart
