// The alpha-tested hit area of kit pads.
#include "gui/editor/kit/HitArea.h"
#include "platform/vstgui/draw/CBitmap.h"


using namespace VSTGUI;

bool HitArea::isTransparent(const CBitmap* image, int x, int y, int32_t threshold)
{
    if (!image || x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight())
        return true;
    return image->getAlpha(x, y) < threshold;
}

HitArea::HitArea(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* image)
    : CControl(rect, listener, tag, image)
{
}

bool HitArea::opaqueAt(const CPoint& where) const
{
    return !isTransparent(getBackground(), where.x - size.left, where.y - size.top, alphaThreshold);
}

void HitArea::draw(CDrawContext* context)
{
    // The container draws every child with the child's alpha value, so the
    // picture is drawn plainly here.
    if (CBitmap* image = getBackground())
        image->draw(context, size);
    setDirty(false);
}

CMouseEventResult HitArea::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    if (!opaqueAt(where))
        return kMouseEventNotHandled;
    value = 1.f;
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult HitArea::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    value = 0.f;
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult HitArea::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton)
        return onMouseUp(where, buttons);
    if (!listener)
        return kMouseEventNotImplemented;
    // No control: the pad runs its own hover check.
    listener->valueChanged(nullptr);
    return kMouseEventHandled;
}

bool HitArea::hitTest(const CPoint& where, const CButtonState& buttons) const
{
    if (buttons == 0)
        return false;
    return opaqueAt(where);
}
