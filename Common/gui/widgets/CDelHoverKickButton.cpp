/*
 * Picks one of the stacked looks at each draw from the hover flag and the value; entering and
 * leaving flip the flag, while press and release stay with the base.
 */
#include "gui/widgets/CDelHoverKickButton.h"

#include "gui/widgets/ButtonLooks.h"

using namespace VSTGUI;

void CDelHoverKickButton::draw(CDrawContext* context)
{
    const int lookTop = buttonlooks::hoverKickOffset(offset, heightOfOneImage, hovered, value);
    buttonlooks::drawFrame(this, context, lookTop, offset.x);
    setDirty(false);
}

CMouseEventResult CDelHoverKickButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CDelHoverKickButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    hovered = false;
    // The base zeroes the value too, so a press dragged off the button does not stay shown.
    CDelKickButton::onMouseExited(where, buttons);
    invalid();
    return kMouseEventHandled;
}
