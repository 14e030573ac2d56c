/*
 * Flips a control's value between 0 and 1 on a left press and draws the matching half of its
 * picture. The whole change happens in the press, so the handler asks for no move or release
 * events.
 */
#include "platform/vstgui/view/COnOffButton.h"

#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background), style(style)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (backgroundBitmap) {
        // The on look is the picture's lower half.
        const int offset = value != 0.f ? backgroundBitmap->getHeight() / 2 : 0;
        backgroundBitmap->draw(context, size, CPoint(0, offset));
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // A modifier click that the listener takes ends here: the value stays and no edit is reported.
    if (listenerTookModifierClick(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    value = static_cast<int>(value) != 0 ? 0.f : 1.f;
    invalid();
    beginEdit();
    valueChanged();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

}  // namespace VSTGUI
