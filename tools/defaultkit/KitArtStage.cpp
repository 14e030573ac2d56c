#include "tools/defaultkit/KitArtStage.h"

#include <cmath>

#include "tools/defaultkit/KitArtColours.h"
#include "tools/defaultkit/KitArtPainter.h"

namespace kitart {

namespace {

// The riser: its top surface's back and front edges and its front face (window y, px).
constexpr double kRiserBack = 372;
constexpr double kRiserFront = 456;
constexpr double kRiserFace = 22;

void fill(cairo_t* cr, cairo_pattern_t* p)
{
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The top bar under the page tabs and menus: a panel of the skin with its bevel.
void drawTopBar(cairo_t* cr)
{
    cairo_rectangle(cr, 0, 0, kWindowWidth, kStageTop);
    cairo_pattern_t* bar = cairo_pattern_create_linear(0, 0, 0, kStageTop);
    colours::stop(bar, 0.0, colours::kPanelRaised);
    colours::stop(bar, 1.0, colours::kPanel);
    fill(cr, bar);
    cairo_rectangle(cr, 0, 0, kWindowWidth, 1);
    colours::source(cr, colours::kBevelLight);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, kStageTop - 1, kWindowWidth, 1);
    colours::source(cr, colours::kOutline);
    cairo_fill(cr);
}

// A dark curtain in soft folds, lit more in the middle than at the sides.
void drawCurtain(cairo_t* cr)
{
    const double top = kStageTop, bottom = kRiserBack + 4;
    cairo_rectangle(cr, 0, top, kWindowWidth, bottom - top);
    cairo_pattern_t* wall = cairo_pattern_create_linear(0, top, 0, bottom);
    colours::stop(wall, 0.0, colours::kBackdrop);
    colours::stop(wall, 1.0, colours::mix(colours::kPanel, colours::kLacquerDeep, 0.12));
    fill(cr, wall);
    // The folds: columns lighter and darker, each a fold's width.
    const double fold = 38;
    for (double x = -fold; x < kWindowWidth + fold; x += fold) {
        const double wobble = 4 * std::sin(x * 0.071);
        cairo_pattern_t* p = cairo_pattern_create_linear(x + wobble, 0, x + wobble + fold, 0);
        colours::stop(p, 0.0, colours::kBlack, 0.28);
        colours::stop(p, 0.45, colours::kWhite, 0.035);
        colours::stop(p, 0.6, colours::kWhite, 0.05);
        colours::stop(p, 1.0, colours::kBlack, 0.28);
        cairo_rectangle(cr, x + wobble, top, fold, bottom - top);
        fill(cr, p);
    }
}

// A truss across the top with three spot lights, their beams and the pools
// of light they throw on the riser.
void drawLights(cairo_t* cr)
{
    const double y = kStageTop + 9;
    cairo_set_line_width(cr, 1.2);
    colours::source(cr, colours::kSeparator);
    for (double dy : {-4.0, 4.0}) {
        cairo_move_to(cr, 0, y + dy);
        cairo_line_to(cr, kWindowWidth, y + dy);
    }
    cairo_stroke(cr);
    for (double x = 0; x < kWindowWidth; x += 12) {
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 6, y + 4);
        cairo_line_to(cr, x + 12, y - 4);
    }
    colours::source(cr, colours::kSeparator, 0.7);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    struct Spot
    {
        double x, target, spread;
        colours::Colour colour;
        double strength;
    };
    const Spot spots[] = {
        {190, 250, 150, colours::kAccentLight, 0.07},
        {450, 450, 190, colours::kText, 0.09},
        {710, 660, 150, colours::kAccentLight, 0.07},
    };
    for (const Spot& s : spots) {
        // The beam.
        cairo_new_path(cr);
        cairo_move_to(cr, s.x - 8, y + 10);
        cairo_line_to(cr, s.x + 8, y + 10);
        cairo_line_to(cr, s.target + s.spread, kRiserFront - 20);
        cairo_line_to(cr, s.target - s.spread, kRiserFront - 20);
        cairo_close_path(cr);
        cairo_pattern_t* beam = cairo_pattern_create_linear(0, y, 0, kRiserFront);
        colours::stop(beam, 0.0, s.colour, s.strength * 1.6);
        colours::stop(beam, 0.5, s.colour, s.strength * 0.7);
        colours::stop(beam, 1.0, s.colour, s.strength * 0.25);
        fill(cr, beam);
        // The pool on the riser.
        cairo_save(cr);
        cairo_translate(cr, s.target, kRiserFront - 34);
        cairo_scale(cr, 1, 0.2);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, s.spread * 1.25, 0, 2 * kPi);
        cairo_pattern_t* pool = cairo_pattern_create_radial(0, 0, 0, 0, 0, s.spread * 1.25);
        colours::stop(pool, 0.0, s.colour, s.strength * 2.2);
        colours::stop(pool, 1.0, s.colour, 0.0);
        fill(cr, pool);
        cairo_restore(cr);
        // The lamp on the truss: a can with its lens.
        cairo_save(cr);
        cairo_translate(cr, s.x, y + 4);
        cairo_rotate(cr, std::atan2(s.x - s.target, kRiserFront - y) * 0.6);
        cairo_rectangle(cr, -7, -3, 14, 12);
        colours::source(cr, colours::kPanelRaised);
        cairo_fill(cr);
        cairo_rectangle(cr, -7, -3, 14, 12);
        colours::source(cr, colours::kOutline);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, 10);
        cairo_scale(cr, 1, 0.35);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 6.5, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_pattern_t* lens = cairo_pattern_create_radial(0, 10, 0, 0, 10, 7);
        colours::stop(lens, 0.0, colours::kWhite, 0.95);
        colours::stop(lens, 1.0, s.colour, 0.6);
        fill(cr, lens);
        cairo_restore(cr);
    }
}

// The stage floor in front of the curtain, the riser on it and a rug under the kit.
void drawRiser(cairo_t* cr)
{
    // The stage floor: dark boards running towards the back.
    cairo_rectangle(cr, 0, kRiserBack - 10, kWindowWidth, kStageBottom - (kRiserBack - 10));
    colours::source(cr, colours::kRecess);
    cairo_fill(cr);

    // The riser's top: a trapezoid, wider at the front.
    cairo_new_path(cr);
    cairo_move_to(cr, 38, kRiserBack);
    cairo_line_to(cr, kWindowWidth - 38, kRiserBack);
    cairo_line_to(cr, kWindowWidth - 6, kRiserFront);
    cairo_line_to(cr, 6, kRiserFront);
    cairo_close_path(cr);
    cairo_pattern_t* top = cairo_pattern_create_linear(0, kRiserBack, 0, kRiserFront);
    colours::stop(top, 0.0, colours::kPanel);
    colours::stop(top, 1.0, colours::kPanelRaised);
    fill(cr, top);
    // Its carpet's weave: fine lines across.
    for (double y = kRiserBack + 3; y < kRiserFront; y += 3.2) {
        const double t = (y - kRiserBack) / (kRiserFront - kRiserBack);
        cairo_move_to(cr, 38 - 32 * t, y);
        cairo_line_to(cr, kWindowWidth - 38 + 32 * t, y);
    }
    colours::source(cr, colours::kBlack, 0.12);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);

    // A rug under the kit, edged in the accent.
    cairo_new_path(cr);
    cairo_move_to(cr, 176, kRiserBack + 14);
    cairo_line_to(cr, 724, kRiserBack + 14);
    cairo_line_to(cr, 770, kRiserFront - 6);
    cairo_line_to(cr, 130, kRiserFront - 6);
    cairo_close_path(cr);
    cairo_pattern_t* rug = cairo_pattern_create_linear(0, kRiserBack, 0, kRiserFront);
    colours::stop(rug, 0.0, colours::mix(colours::kPanel, colours::kLacquerDeep, 0.35));
    colours::stop(rug, 1.0, colours::mix(colours::kPanelRaised, colours::kLacquerDeep, 0.45));
    cairo_set_source(cr, rug);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(rug);
    colours::source(cr, colours::kAccentDim, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // The riser's front face with a lit edge.
    cairo_rectangle(cr, 6, kRiserFront, kWindowWidth - 12, kRiserFace);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, kRiserFront, 0, kRiserFront + kRiserFace);
    colours::stop(face, 0.0, colours::kPanelRaised);
    colours::stop(face, 1.0, colours::kBackdrop);
    fill(cr, face);
    cairo_rectangle(cr, 6, kRiserFront, kWindowWidth - 12, 1);
    colours::source(cr, colours::kAccentDim);
    cairo_fill(cr);
}

// Darkens the corners, as a room lit from its middle.
void drawVignette(cairo_t* cr)
{
    cairo_save(cr);
    cairo_rectangle(cr, 0, kStageTop, kWindowWidth, kStageBottom - kStageTop);
    cairo_clip(cr);
    cairo_translate(cr, kWindowWidth / 2.0, 300);
    cairo_scale(cr, 1, 0.6);
    cairo_pattern_t* v = cairo_pattern_create_radial(0, 0, 200, 0, 0, 560);
    colours::stop(v, 0.0, colours::kBlack, 0.0);
    colours::stop(v, 1.0, colours::kBlack, 0.55);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
    cairo_restore(cr);
}

// The editor's other pages (browser, search, mixer) lie 12 px in from the
// window's sides over this picture: its side margins are the window's
// backdrop, so that no strip of the stage shows beside them.
void drawSideMargins(cairo_t* cr)
{
    constexpr int kMargin = 12;   // px, the pages' inset from the window's sides
    colours::source(cr, colours::kBackdrop);
    cairo_rectangle(cr, 0, kStageTop, kMargin, kStageBottom - kStageTop);
    cairo_rectangle(cr, kWindowWidth - kMargin, kStageTop, kMargin, kStageBottom - kStageTop);
    cairo_fill(cr);
}

// The cymbal stand a percussion piece can clamp to: one close beside it
// whose cymbal is above it.
const PlacedPiece* standBeside(const std::vector<PlacedPiece>& placed, const PlacedPiece& piece)
{
    switch (piece.kind) {
    case PieceKind::Cowbell:
    case PieceKind::Tambourine:
    case PieceKind::WoodBlock: break;
    default: return nullptr;
    }
    const PlacedPiece* best = nullptr;
    for (const PlacedPiece& p : placed) {
        const bool cymbal = p.kind == PieceKind::Crash || p.kind == PieceKind::Ride || p.kind == PieceKind::Splash
            || p.kind == PieceKind::China;
        const double dx = std::abs(p.x - piece.x);
        if (cymbal && !p.small && p.y + 20 < piece.y && dx < 70
            && (!best || dx < std::abs(best->x - piece.x)))
            best = &p;
    }
    return best;
}

}  // namespace

void drawStage(cairo_t* cr, const std::vector<PlacedPiece>& placed, const std::vector<std::vector<Zone>>& zones)
{
    colours::source(cr, colours::kBackdrop);
    cairo_paint(cr);
    drawCurtain(cr);
    drawRiser(cr);
    drawLights(cr);
    drawVignette(cr);
    drawSideMargins(cr);
    drawTopBar(cr);

    const PlacedPiece* kick = nullptr;
    for (const PlacedPiece& p : placed)
        if (p.kind == PieceKind::Kick && !p.small && !kick)
            kick = &p;
    for (size_t i = 0; i < placed.size(); ++i)
        PiecePainter(placed[i], zones[i]).drawShadow(cr);
    // Stands behind the drums first: cymbals', then the others'.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < placed.size(); ++i) {
            const PieceKind kind = placed[i].kind;
            const bool cymbal = kind == PieceKind::Crash || kind == PieceKind::Ride || kind == PieceKind::Splash
                || kind == PieceKind::China;
            if (cymbal == (pass == 0))
                PiecePainter(placed[i], zones[i]).drawHardware(cr, kick, standBeside(placed, placed[i]));
        }
}

}  // namespace kitart
