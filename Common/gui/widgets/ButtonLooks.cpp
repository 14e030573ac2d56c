/*
 * Turns hover and value into a vertical image offset and draws the background shifted by it: with
 * 20-pixel looks and no base offset, resting gives 0, hovered 20, pressed 40.
 */
#include "gui/widgets/ButtonLooks.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/CControl.h"

using namespace VSTGUI;

namespace buttonlooks {

void drawFrame(CControl* control, CDrawContext* context, int offsetY, int offsetX)
{
    if (CBitmap* image = control->getBackground())
        image->draw(context, control->getViewSize(), CPoint(offsetX, offsetY));
}

int hoverKickOffset(const CPoint& offset, int frameHeight, bool hovered, float value)
{
    return offset.y + (hovered ? frameHeight : value != 0.f ? 2 * frameHeight : 0);
}

}  // namespace buttonlooks
