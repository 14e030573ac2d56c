#include "platform/vstgui/view/CScrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CDrawContext.h"

namespace VSTGUI {

CScrollbar::CScrollbar(const CRect& size, CControlListener* listener, int32_t tag, ScrollbarDirection direction,
                       const CRect& scrollSize)
    : CControl(size, listener, tag), direction(direction), scrollSize(scrollSize), visibleSize(size)
{
    value = 0.f;
}

void CScrollbar::setScrollSize(const CRect& content)
{
    scrollSize = content;
    setDirty();
}

void CScrollbar::setVisibleSize(const CRect& visible)
{
    visibleSize = visible;
    setDirty();
}

void CScrollbar::setInsets(const CRect& newInsets)
{
    insets = newInsets;
    setDirty();
}

CRect CScrollbar::trackRect() const
{
    return CRect(size.left + insets.left, size.top + insets.top, size.right - insets.right,
                 size.bottom - insets.bottom);
}

int CScrollbar::scrollerLength() const
{
    const CRect track = trackRect();
    const int trackLength = direction == kHorizontal ? track.width() : track.height();
    const int content = direction == kHorizontal ? scrollSize.width() : scrollSize.height();
    const int visible = direction == kHorizontal ? visibleSize.width() : visibleSize.height();
    if (content <= 0 || visible >= content)
        return std::max(0, trackLength);
    const int length = static_cast<int>(std::lround(static_cast<double>(trackLength) * visible / content));
    return std::clamp(length, std::min(minScrollerLength, trackLength), trackLength);
}

CRect CScrollbar::scrollerRect() const
{
    const CRect track = trackRect();
    const int length = scrollerLength();
    const float position = std::clamp(value, 0.f, 1.f);
    if (direction == kHorizontal) {
        const int start = track.left + static_cast<int>(std::lround(position * (track.width() - length)));
        return CRect(start, track.top, start + length, track.bottom);
    }
    const int start = track.top + static_cast<int>(std::lround(position * (track.height() - length)));
    return CRect(track.left, start, track.right, start + length);
}

float CScrollbar::valueAt(int scrollerStart) const
{
    const CRect track = trackRect();
    const int room = (direction == kHorizontal ? track.width() : track.height()) - scrollerLength();
    if (room <= 0)
        return 0.f;
    const int origin = direction == kHorizontal ? track.left : track.top;
    return std::clamp(static_cast<float>(scrollerStart - origin) / static_cast<float>(room), 0.f, 1.f);
}

void CScrollbar::draw(CDrawContext* context)
{
    if (drawer) {
        drawer->drawScrollbarBackground(context, size, direction, this);
        drawer->drawScrollbarScroller(context, scrollerRect(), direction, this);
    } else {
        context->setFillColor(backgroundColor);
        context->fillRect(size);
        const CRect scroller = scrollerRect();
        if (!scroller.isEmpty()) {
            context->setFillColor(scrollerColor);
            context->setFrameColor(frameColor);
            context->setLineWidth(1);
            context->drawRect(scroller, kDrawFilledAndStroked);
        }
    }
    setDirty(false);
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    const CRect scroller = scrollerRect();
    const int pointer = direction == kHorizontal ? where.x : where.y;
    const int start = direction == kHorizontal ? scroller.left : scroller.top;
    const int length = direction == kHorizontal ? scroller.width() : scroller.height();
    // Off the scroller, the scroller jumps to centre on the pointer.
    grabOffset = scroller.pointInside(where) ? pointer - start : length / 2;
    dragging = true;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!dragging)
        return kMouseEventNotHandled;
    const int pointer = direction == kHorizontal ? where.x : where.y;
    const float before = value;
    value = valueAt(pointer - grabOffset);
    reportChange(before);
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&)
{
    return finishDrag(dragging);
}

bool CScrollbar::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (!mouseEnabled)
        return false;
    const int content = direction == kHorizontal ? scrollSize.width() : scrollSize.height();
    const int visible = direction == kHorizontal ? visibleSize.width() : visibleSize.height();
    if (content <= visible || distance == 0.f)
        return true;
    const float before = value;
    value = std::clamp(value - distance * static_cast<float>(wheelStep) / static_cast<float>(content - visible), 0.f, 1.f);
    reportChange(before);
    return true;
}

}  // namespace VSTGUI
