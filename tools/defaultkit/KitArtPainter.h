// Draws the pieces of the kit picture with cairo, as vectors in window
// coordinates: every frame of a piece's hit strip, the shape of each of its
// zones, and the hardware (stands, legs, pedals) and shadow that the stage
// picture carries under it. The colours and measures of the product skin
// (SkinPalette.h) give the light, the accent and the lines; the drums' own
// materials (lacquer, chrome, bronze) are the kit's.
#pragma once

#include <cairo.h>

#include <vector>

#include "tools/defaultkit/KitArtPlan.h"

namespace kitart {

class PiecePainter
{
public:
    // zones: the zones the piece's articulations take (the snare's cross
    // stick is drawn only when one of them plays it).
    PiecePainter(const PlacedPiece& placed, std::vector<Zone> zones);

    const PlacedPiece& placed() const { return piece; }
    // Frames of the hit strip and the one shown at rest.
    int frameCount() const;
    int restFrame() const;
    // Drums and percussion rest on their first frame and are struck like a
    // kick pedal; cymbals rest in the middle of theirs and sway both ways.
    bool animOnTop() const;
    // The hit animation's base period (ms).
    int duration() const;

    // Frame `frame` of the hit strip.
    void drawFrame(cairo_t* cr, int frame) const;
    // Fills a zone's own shape in the current source (a little larger than
    // what it covers of the picture, for a finger's width of room). The
    // primary zones (whole, head, bow, closed) fill everything: they take
    // what the others leave of the piece.
    void fillZone(cairo_t* cr, Zone zone) const;
    // What the stage picture shows of the piece: stands, legs, pedals.
    // A rack tom hangs from the kick when the kit has one (kick is null when
    // not); a percussion piece clamps to a cymbal stand beside it (stand).
    void drawHardware(cairo_t* cr, const PlacedPiece* kick, const PlacedPiece* stand = nullptr) const;
    void drawShadow(cairo_t* cr) const;

    // Window points for the properties button's centre, and the top and
    // bottom of the piece's body (where the block signs point).
    void buttonCentre(double& x, double& y) const;
    void bodyTopBottom(double& top, double& bottom) const;

private:
    void drawDrum(cairo_t* cr, double strike) const;
    void drawKick(cairo_t* cr, double strike) const;
    void drawCymbal(cairo_t* cr, double sway) const;
    void drawHiHat(cairo_t* cr, double sway) const;
    void drawPercussion(cairo_t* cr, double strike) const;
    void drawPedal(cairo_t* cr, double press) const;

    // Drum measures: head radius, head ellipse half-height, shell depth (px).
    double headRy() const;
    double shellDepth() const;
    double cymbalRatio() const;
    double hiHatGap(double sway) const;

    bool hasZone(Zone zone) const;
    void stickPath(cairo_t* cr, double grow) const;

    PlacedPiece piece;
    std::vector<Zone> zones;
};

}  // namespace kitart
