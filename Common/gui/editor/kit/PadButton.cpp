// The tonal pad's kick button.
#include "gui/editor/kit/PadButton.h"

#include "platform/vstgui/draw/CDrawContext.h"

using namespace VSTGUI;

// Holds the button's value at maximum from a left press until the release, telling the listener
// through valueChanged; draw paints the fill before the button so that it stays underneath.
PadButton::PadButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* bitmap,
                     const CColor& fillColour, const CRect& fillRect)
    : CDelKickButton(rect, listener, tag, bitmap), fillColour(fillColour), fillRect(fillRect)
{
}

void PadButton::draw(CDrawContext* context)
{
    context->setFillColor(fillColour);
    context->drawRect(fillRect, kDrawFilled);
    CKickButton::draw(context);
}

CMouseEventResult PadButton::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    value = getMax();
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult PadButton::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    value = getMin();
    if (listener && releaseNotify)
        valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult PadButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Leaving with the button held counts as the release, so the pad does not stay down when the
    // mouse goes up elsewhere.
    if (buttons & kLButton)
        return onMouseUp(where, buttons);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
