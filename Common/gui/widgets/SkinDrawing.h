// Drawing functions that the views share: a rectangle filled with copies of a
// picture, a frame picture drawn by nine parts, and one line of text that
// shrinks and cuts itself to fit.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "platform/vstgui/draw/DrawTypes.h"

namespace VSTGUI {
class CFontDesc;
struct CColor;
struct CRect;
}

// Margins of a nine-part picture: the widths of its left and right parts and
// the heights of its top and bottom parts, in pixels.
using NinePartMargins = VSTGUI::CNinePartTiledBitmap::PartOffsets;

// Fills rect with copies of the whole bitmap, rows from its top, columns from
// its left, the last ones cut at its edges; alpha 0 to 255. Nothing for an
// empty bitmap.
void drawBitmapTiled(VSTGUI::CBitmap* bitmap, VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                     uint8_t alpha = 255);

// Margins that fit a rectangle of that size: where it is narrower than left +
// right, left becomes the integer part of width x left / (left + right) + 0.5
// and right the rest of the width; likewise top and bottom with the height.
NinePartMargins fitNinePartMargins(const NinePartMargins& margins, int width, int height);

// Draws the bitmap stretched over rect by nine parts cut at the (fitted)
// margins: corners once, edges and centre repeated, each copy starting at its
// part's origin in the bitmap and cut at the inner border. A bitmap of exactly
// the rectangle's size is drawn once; parts outside the clip rectangle are
// skipped; alpha 0 to 255. Nothing for a missing bitmap or one narrower than 1.
void drawBitmapNinePart(VSTGUI::CBitmap* bitmap, VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                        const NinePartMargins& margins, uint8_t alpha = 255);

// One line of text in colour that must fit rect: in font when it fits, else in
// smallFont (when given) and ending in "..." if it still does not fit;
// vertically centred, left-aligned text one pixel inside the rectangle. The
// context's ellipsis mode is off afterwards; a null font keeps the context's.
void drawStringFitted(VSTGUI::CDrawContext* context, const char* text, const VSTGUI::CRect& rect,
                      VSTGUI::CHoriTxtAlign alignment, const VSTGUI::CFontDesc* font,
                      const VSTGUI::CFontDesc* smallFont, const VSTGUI::CColor& colour);
