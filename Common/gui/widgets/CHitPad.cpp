/*
 * Reports presses and wheel steps to the listener, storing the buttons first so that the listener
 * can read them.
 */
#include "gui/widgets/CHitPad.h"

using namespace VSTGUI;

CHitPad::CHitPad(const CRect& size, CControlListener* listener, int32_t tag) : CControl(size, listener, tag, nullptr) {}

CMouseEventResult CHitPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const int width = size.width();
    const int height = size.height();
    // In mode 2, a press 30 px into a 120 px wide pad gives 0.25. The value changes on any press,
    // but only the left and right buttons report it.
    if (positionMode == 2 && width != 0)
        value = float(where.x - size.left) / float(width);
    else if ((positionMode == 1 || positionMode == 2) && height != 0)
        value = float(where.y - size.top) / float(height);
    if (buttons & (kLButton | kRButton)) {
        lastButtons = buttons;
        valueChanged();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CHitPad::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (!getMouseEnabled() || !wheel)
        return false;
    // A zero step has no direction, so it is consumed without a report.
    if (distance == 0.f)
        return true;
    lastButtons = distance > 0.f ? kWheelUp : kWheelDown;
    valueChanged();
    return true;
}
