/*
 * Turns mouse events on a rectangle into calls to a drag listener. A left press starts a drag,
 * moves are passed on only while it lasts, and a release ends it.
 */
#include "gui/browser/MidiDragRect.h"

using namespace VSTGUI;

MidiDragRect::MidiDragRect(const CRect& size, MidiDragRectListener* listener, int32_t tag)
    : CControl(size, nullptr, tag), dragListener(listener)
{
}

CMouseEventResult MidiDragRect::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragging = (buttons & kLButton) != 0;
    if (dragListener != nullptr)
        dragListener->dragRectMouseDown(where, buttons, getTag());
    // After a press without the left button, VSTGUI need not send the moves and the release.
    return dragging ? kMouseEventHandled : kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult MidiDragRect::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CControl::onMouseMoved(where, buttons);
    if (dragging && dragListener != nullptr)
        dragListener->dragRectMouseMoved(where, buttons, getTag());
    return result;
}

CMouseEventResult MidiDragRect::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Cleared before the listener is called, so isDragging is already false there.
    dragging = false;
    const CMouseEventResult result = CControl::onMouseUp(where, buttons);
    if (dragListener != nullptr)
        dragListener->dragRectMouseUp(where, buttons, getTag());
    return result;
}
