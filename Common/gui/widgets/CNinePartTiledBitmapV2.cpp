/*
 * Cuts one frame out of a vertical stack of equal frames and leaves the nine-part drawing to the
 * base class.
 */
#include "gui/widgets/CNinePartTiledBitmapV2.h"

#include <algorithm>

using namespace VSTGUI;

// frameHeight divides by the member frameCount, which is already raised to at least 1, so a count
// of 0 cannot divide by zero.
CNinePartTiledBitmapV2::CNinePartTiledBitmapV2(const CResourceDescription& description, const PartOffsets& offsets,
                                               int frames)
    : CNinePartTiledBitmap(description, offsets, nullptr),
      frameCount(std::max(1, frames)),
      frameHeight(getHeight() / frameCount)
{
}

void CNinePartTiledBitmapV2::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    const float clamped = alpha >= 0.f ? std::min(alpha, 1.f) : 0.f;   // NaN draws nothing
    const int byte = static_cast<int>(clamped * 255.f + 0.5f);
    const CRect source(0, offset.y, getWidth(), offset.y + frameHeight);
    drawParts(context, source, rect, byte / 255.f);
}
