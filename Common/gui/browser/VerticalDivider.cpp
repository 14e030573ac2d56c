/*
 * Turns a mouse drag into a new position for its listener, using the control's value as the drag
 * flag. A left press sets the value to 1 and stores the grab offset, each move then updates the
 * position and notifies, and the release sets the value to 0 before the last notification. The
 * listener can thus tell the end of a drag from a move by the value. The view's own rectangle is
 * not changed here.
 */
#include "gui/browser/VerticalDivider.h"

#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/SkinDrawing.h"

using namespace VSTGUI;

namespace {

// The resizer picture's nine-part margins, pixels.
constexpr NinePartMargins kResizerMargins {4, 0, 4, 0};

}  // namespace

VerticalDivider::VerticalDivider(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background), position(size.top)
{
}

void VerticalDivider::draw(CDrawContext* context)
{
    CBitmap* image = getBackground();
    if (image != nullptr && image->getWidth() > 0)
    {
        const CRect area = getViewSize();
        // An image 8 high in an area of height 20 with top 100 is drawn from 106.
        const int top = area.top + (area.getHeight() - image->getHeight()) / 2;
        drawBitmapNinePart(image, context, CRect(area.left, top, area.right, top + image->getHeight()),
                           kResizerMargins);
    }
    setDirty(false);
}

void VerticalDivider::setCursor(CCursorType type)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(type);
}

CMouseEventResult VerticalDivider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    setValue(1.f);
    // Keeps the bar from jumping to the pointer: pressed at y 105 on a top of 100 the offset is 5,
    // and a move to y 130 gives position 125.
    grabOffset = where.y - getViewSize().top;
    // Reports the start of the drag at once, with the position still equal to the view's top.
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult VerticalDivider::onMouseMoved(CPoint& where, const CButtonState&)
{
    setCursor(kCursorVSize);
    // Without a drag, a move only sets the cursor.
    if (getValue() == 1.f)
    {
        position = where.y - grabOffset;
        if (CControlListener* target = getListener())
            target->valueChanged(this);
    }
    return kMouseEventHandled;
}

CMouseEventResult VerticalDivider::onMouseUp(CPoint& where, const CButtonState&)
{
    if (getValue() == 1.f)
        position = where.y - grabOffset;
    setValue(0.f);
    if (CControlListener* target = getListener())
        target->valueChanged(this);
    setCursor(kCursorDefault);
    return kMouseEventHandled;
}

CMouseEventResult VerticalDivider::onMouseEntered(CPoint&, const CButtonState&)
{
    setCursor(kCursorVSize);
    return kMouseEventHandled;
}

CMouseEventResult VerticalDivider::onMouseExited(CPoint&, const CButtonState&)
{
    setCursor(kCursorDefault);
    return kMouseEventHandled;
}
