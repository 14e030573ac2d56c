#include "platform/vstgui/view/CKickButton.h"

#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset)
{
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    setHeightOfOneImage(heightOfOneImage);
    setNumSubPixmaps(2);
}

void CKickButton::draw(CDrawContext* context)
{
    const int frame = value != 0.f ? 1 : 0;
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, CPoint(offset.x, offset.y + frame * heightOfOneImage));
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    entryState = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton) {
        value = size.pointInside(where) ? (entryState != 0.f ? 0.f : 1.f) : entryState;
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const CButtonState&)
{
    // A press counts when it ends over the button.
    if (value != 0.f && size.pointInside(where))
        valueChanged();
    value = 0.f;
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

}  // namespace VSTGUI
