// The lists' skin-image scroll bars.
#include "gui/widgets/LSScrollbarDrawer.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

namespace {

CBitmap* loadNumbered(int32_t number)
{
    return number ? new CBitmap(CResourceDescription(number)) : nullptr;
}

// Draws the part [from, from + length) of the image along the bar at offset
// `at` of rect, cut to rect.
void drawPiece(CDrawContext* context, CBitmap* image, const CRect& rect, bool vertical, int at, int from, int length)
{
    if (length <= 0)
        return;
    CRect piece = rect;
    if (vertical) {
        piece.top = rect.top + at;
        piece.bottom = std::min(rect.bottom, piece.top + length);
        if (piece.bottom <= piece.top)
            return;
        image->draw(context, piece, CPoint(0, from));
    } else {
        piece.left = rect.left + at;
        piece.right = std::min(rect.right, piece.left + length);
        if (piece.right <= piece.left)
            return;
        image->draw(context, piece, CPoint(from, 0));
    }
}

}  // namespace

LSScrollbarDrawer::LSScrollbarDrawer(CBitmap* track, CBitmap* thumb, int trackEnd, int thumbEnd, int grip)
    : trackEnd(trackEnd), thumbEnd(thumbEnd), grip(grip)
{
    replaceShared(trackImage, track);
    replaceShared(thumbImage, thumb);
}

LSScrollbarDrawer::LSScrollbarDrawer(int32_t track, int32_t thumb, int trackEnd, int thumbEnd, int grip)
    : trackImage(loadNumbered(track)), thumbImage(loadNumbered(thumb)), trackEnd(trackEnd), thumbEnd(thumbEnd),
      grip(grip)
{
}

LSScrollbarDrawer::~LSScrollbarDrawer()
{
    if (trackImage)
        trackImage->forget();
    if (thumbImage)
        thumbImage->forget();
}

void LSScrollbarDrawer::drawThreePart(CDrawContext* context, CBitmap* image, const CRect& rect, bool vertical, int end,
                                      int grip)
{
    if (!image)
        return;
    const int imageLength = vertical ? image->getHeight() : image->getWidth();
    const int length = vertical ? rect.height() : rect.width();
    if (imageLength <= 2 * end + grip || length <= 0)
        return;
    if (grip <= 0) {
        // The start cap and the first copy of the middle, then middles, then the end.
        const int middle = imageLength - 2 * end;
        const int endStart = std::max(0, length - end);
        drawPiece(context, image, rect, vertical, 0, 0, std::min(endStart, imageLength - end));
        for (int at = imageLength - end; at < endStart; at += middle)
            drawPiece(context, image, rect, vertical, at, end, std::min(middle, endStart - at));
        drawPiece(context, image, rect, vertical, endStart, imageLength - end, length - endStart);
        return;
    }
    // With a grip: caps, the grip once at the middle, the space between filled
    // with the image part between cap and grip.
    const int gripFrom = (imageLength - grip) / 2;
    const int fillLength = gripFrom - end;
    drawPiece(context, image, rect, vertical, 0, 0, std::min(end, length));
    drawPiece(context, image, rect, vertical, length - end, imageLength - end, end);
    const bool roomForGrip = length >= 2 * end + grip;
    const int gripAt = (length - grip) / 2;
    auto fill = [&](int from, int to) {
        if (fillLength <= 0)
            return;
        for (int at = from; at < to; at += fillLength)
            drawPiece(context, image, rect, vertical, at, end, std::min(fillLength, to - at));
    };
    if (roomForGrip) {
        fill(end, gripAt);
        drawPiece(context, image, rect, vertical, gripAt, gripFrom, grip);
        fill(gripAt + grip, length - end);
    } else {
        fill(end, length - end);
    }
}

bool LSScrollbarDrawer::hidden(const CScrollbar* bar, bool vertical) const
{
    if (!hiddenWhenAllShown || !bar)
        return false;
    const CRect& content = bar->getScrollSize();
    const CRect& visible = bar->getVisibleSize();
    return vertical ? visible.height() >= content.height() : visible.width() >= content.width();
}

void LSScrollbarDrawer::drawScrollbarBackground(CDrawContext* context, const CRect& size, int32_t direction,
                                                CScrollbar* bar)
{
    const bool vertical = direction == CScrollbar::kVertical;
    if (hidden(bar, vertical))
        return;
    drawThreePart(context, trackImage, pieceRect(size, vertical), vertical, trackEnd);
}

void LSScrollbarDrawer::drawScrollbarScroller(CDrawContext* context, const CRect& size, int32_t direction,
                                              CScrollbar* bar)
{
    const bool vertical = direction == CScrollbar::kVertical;
    if (!thumbImage || hidden(bar, vertical))
        return;
    CRect rect = pieceRect(size, vertical);
    // Centred across the bar when its breadth differs from the image's.
    if (vertical) {
        const int w = thumbImage->getWidth();
        rect.left = (rect.left + rect.right - w) / 2 + thumbOffset;
        rect.right = rect.left + w;
    } else {
        const int h = thumbImage->getHeight();
        rect.top = (rect.top + rect.bottom - h) / 2 + thumbOffset;
        rect.bottom = rect.top + h;
    }
    drawThreePart(context, thumbImage, rect, vertical, thumbEnd, grip);
}

DropBoxScrollDrawer::DropBoxScrollDrawer(int32_t track, int32_t thumb, int rightMargin)
    : LSScrollbarDrawer(track, thumb, 4, 8, 0), rightMargin(rightMargin)
{
}

CRect DropBoxScrollDrawer::pieceRect(const CRect& size, bool vertical) const
{
    CRect r = size;
    if (!vertical)
        r.right -= rightMargin;
    return r;
}
