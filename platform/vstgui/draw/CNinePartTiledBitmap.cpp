/*
 * Draws a picture at any size by cutting it and the destination into a three by three grid with
 * the same offsets, then tiling each source part into the destination part of the same index.
 * ninePartRects() does the cutting for both, so their order always agrees.
 */
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"

#include <utility>

#include "platform/vstgui/draw/CDrawContext.h"

namespace VSTGUI {

CNinePartTiledBitmap::CNinePartTiledBitmap(const CResourceDescription& description, const PartOffsets& offsets,
                                           const char* folder)
    : CBitmap(description, folder), partOffsets(offsets)
{
}

void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint&, float alpha)
{
    drawParts(context, CRect(0, 0, getWidth(), getHeight()), rect, alpha);
}

void CNinePartTiledBitmap::drawParts(CDrawContext* context, const CRect& source, const CRect& dest, float alpha)
{
    // Checked first because the picture's size and surface are needed for the parts.
    if (!context || !isLoaded())
        return;
    CRect sourceParts[9];
    CRect destParts[9];
    ninePartRects(source, partOffsets, sourceParts);
    ninePartRects(dest, partOffsets, destParts);
    for (int i = 0; i < 9; ++i)
        context->drawBitmapTiled(this, sourceParts[i], destParts[i], alpha);
}

void ninePartRects(const CRect& rect, const CNinePartTiledBitmap::PartOffsets& offsets, CRect parts[9])
{
    // Four cut positions per axis bound three columns or rows. For 0..100 with left 10 and right
    // 20 they are 0, 10, 80 and 100.
    const int xs[4] = {rect.left, rect.left + offsets.left, rect.right - offsets.right, rect.right};
    const int ys[4] = {rect.top, rect.top + offsets.top, rect.bottom - offsets.bottom, rect.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            CRect& part = parts[row * 3 + column];
            part = CRect(xs[column], ys[row], xs[column + 1], ys[row + 1]);
            // In a rectangle narrower than both offsets the middle cuts cross: 0..20 with 15 and
            // 15 gives 0, 15, 5, 20, and the middle column 15..5 is turned into 5..15.
            if (part.left > part.right)
                std::swap(part.left, part.right);
            if (part.top > part.bottom)
                std::swap(part.top, part.bottom);
        }
    }
}

}  // namespace VSTGUI
