#include "platform/vstgui/view/CSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                 int rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background)
    , offset(offset)
    , offsetHandle(offsetHandle)
    , rangeHandle(rangeHandle)
    , style(style)
{
    setHandle(handle);
}

CSlider::CSlider(const CSlider& other)
    : CControl(other)
    , handleBitmap(other.handleBitmap)
    , offset(other.offset)
    , offsetHandle(other.offsetHandle)
    , rangeHandle(other.rangeHandle)
    , style(other.style)
    , zoomFactor(other.zoomFactor)
    , freeClick(other.freeClick)
{
    if (handleBitmap)
        handleBitmap->remember();
}

CSlider::~CSlider()
{
    if (handleBitmap)
        handleBitmap->forget();
}

void CSlider::setHandle(CBitmap* handle)
{
    if (replaceShared(handleBitmap, handle))
        setDirty();
}

namespace {
// Pixels the handle's start can travel.
int travelOf(int rangeHandle, int handleExtent)
{
    return std::max(0, rangeHandle - handleExtent);
}
}  // namespace

CRect CSlider::handleRect() const
{
    const int w = handleBitmap ? handleBitmap->getWidth() : 0;
    const int h = handleBitmap ? handleBitmap->getHeight() : 0;
    float position = std::clamp(getValueNormalized(), 0.f, 1.f);
    if (isHorizontal()) {
        if (style & kRight)
            position = 1.f - position;
        const int x = offsetHandle.x + static_cast<int>(std::lround(position * travelOf(rangeHandle, w)));
        return CRect(CPoint(size.left + x, size.top + offsetHandle.y), w, h);
    }
    if (!(style & kTop))
        position = 1.f - position;   // kBottom: the maximum at the top
    const int y = offsetHandle.y + static_cast<int>(std::lround(position * travelOf(rangeHandle, h)));
    return CRect(CPoint(size.left + offsetHandle.x, size.top + y), w, h);
}

float CSlider::valueAtHandlePosition(float position) const
{
    const int extent = handleBitmap ? (isHorizontal() ? handleBitmap->getWidth() : handleBitmap->getHeight()) : 0;
    const int travel = travelOf(rangeHandle, extent);
    float normalized = travel > 0 ? std::clamp(position / static_cast<float>(travel), 0.f, 1.f) : 0.f;
    const bool reversed = isHorizontal() ? (style & kRight) != 0 : !(style & kTop);
    if (reversed)
        normalized = 1.f - normalized;
    return vmin + normalized * (vmax - vmin);
}

void CSlider::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, offset);
    if (handleBitmap)
        handleBitmap->draw(context, handleRect());
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    if (listenerTookModifierClick(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    const CRect handle = handleRect();
    const bool onHandle = handle.pointInside(where);
    if (!onHandle && !freeClick)
        return kMouseEventNotHandled;
    const int start = isHorizontal() ? handle.left : handle.top;
    const int pointer = isHorizontal() ? where.x : where.y;
    const int extent = isHorizontal() ? handle.width() : handle.height();
    // Off the handle, the handle jumps to centre on the pointer.
    grabOffset = onHandle ? pointer - start : extent / 2;
    const int origin = isHorizontal() ? size.left + offsetHandle.x : size.top + offsetHandle.y;
    dragPosition = static_cast<float>(pointer - grabOffset - origin);
    lastPoint = where;
    dragging = true;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    const int delta = isHorizontal() ? where.x - lastPoint.x : where.y - lastPoint.y;
    lastPoint = where;
    dragPosition += static_cast<float>(delta) / ((buttons & kShift) ? zoomFactor : 1.f);
    const float before = value;
    value = valueAtHandlePosition(dragPosition);
    bounceValue();
    reportChange(before);
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&)
{
    return finishDrag(dragging);
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    return turnByWheel(distance, buttons);
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     const CPoint& offsetHandle, int rangeHandle, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{
}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                 const CPoint& offsetHandle, int rangeHandle, CBitmap* handle, CBitmap* background,
                                 const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kHorizontal) | kVertical)
{
}

}  // namespace VSTGUI
