/*
 * Draws a kick button whose look follows the mouse, and passes tempo gestures to an editor.
 * Entering and leaving only set the hovered flag and ask for a redraw; draw then picks the look.
 * The tempo button tells its editor first and then lets the kick button handle a single press.
 */
#include "gui/widgets/CHoverKickButton.h"

#include <algorithm>

#include "gui/widgets/ButtonLooks.h"
#include "gui/widgets/TempoControlTarget.h"

using namespace VSTGUI;

void CHoverKickButton::draw(CDrawContext* context)
{
    bounceValue();
    const int lookTop = buttonlooks::hoverKickOffset(offset, heightOfOneImage, hovered, value);
    buttonlooks::drawFrame(this, context, lookTop, offset.x);
    setDirty(false);
}

CMouseEventResult CHoverKickButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CHoverKickButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered = false;
    invalid();
    return kMouseEventHandled;
}

CTempoControlButton::CTempoControlButton(const CRect& size, CControlListener* listener, int32_t tag,
                                         CBitmap* background, TempoControlTarget* editor)
    : CHoverKickButton(size, listener, tag, background), editor(editor)
{
}

CMouseEventResult CTempoControlButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Returning here keeps the second press of a double click from the kick button; the editor
    // gets 2 instead of 1.
    if (buttons & kDoubleClick) {
        if (editor)
            editor->tempoClick(tag, 2);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (editor)
        editor->tempoClick(tag, 1);
    return CHoverKickButton::onMouseDown(where, buttons);
}

bool CTempoControlButton::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                                  const CButtonState& buttons)
{
    if (axis == kMouseWheelAxisX && !(buttons & kWheelFromVertical))
        return false;
    float step = distance;
    // With Shift a step of 3 becomes 1 and -2.5 becomes -1, while 0.5 stays as it is.
    if (buttons & kShift)
        step = std::clamp(step, -1.f, 1.f);
    if (editor)
        editor->tempoWheel(tag, step);
    return true;
}
