// The stage behind the kit: the window's top bar in the skin's panel colours,
// a curtained room with a lighting truss and spot lights, a drum riser with a
// rug, and the kit's hardware and shadows on it (which the pieces' pictures
// then cover).
#pragma once

#include <cairo.h>

#include <vector>

#include "tools/defaultkit/KitArtPlan.h"

namespace kitart {

// Draws the whole window-sized picture (900 x 660) in window coordinates:
// zones: the zones of each placed piece, in the same order.
void drawStage(cairo_t* cr, const std::vector<PlacedPiece>& placed, const std::vector<std::vector<Zone>>& zones);

}  // namespace kitart
