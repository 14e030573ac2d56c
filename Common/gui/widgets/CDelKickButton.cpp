/*
 * Sets the value directly on press, release and leaving, without begin or end edit calls. Press
 * and release tell the listener.
 */
#include "gui/widgets/CDelKickButton.h"

using namespace VSTGUI;

CMouseEventResult CDelKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    value = 1.f;
    if (isDirty())
        invalid();
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CDelKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    value = 0.f;
    if (isDirty())
        invalid();
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CDelKickButton::onMouseExited(CPoint&, const CButtonState&)
{
    // Clears the look silently: leaving does not call valueChanged, so the listener hears 0 only
    // from onMouseUp.
    value = 0.f;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CMouseDownKickButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Skips the parent class and goes straight to the kit's handling.
    return CKickButton::onMouseExited(where, buttons);
}
