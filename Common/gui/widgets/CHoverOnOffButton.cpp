/*
 * Shows one of four stacked looks, chosen from the value and the hovered flag. Mouse entry and
 * exit change the flag and ask for a redraw, while drawing and hit testing compare the value with
 * the same threshold.
 */
#include "gui/widgets/CHoverOnOffButton.h"

#include "gui/widgets/ButtonLooks.h"
#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

int CHoverOnOffButton::frameIndex() const
{
    const bool on = value > onThreshold;
    return (on ? 2 : 0) + (hovered ? 1 : 0);
}

void CHoverOnOffButton::draw(CDrawContext* context)
{
    // An 80 px high image has looks of 20 px, so on and hovered (3) starts at 60.
    const int quarter = backgroundBitmap ? backgroundBitmap->getHeight() / 4 : 0;
    buttonlooks::drawFrame(this, context, frameIndex() * quarter);
    setDirty(false);
}

CMouseEventResult CHoverOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    invalid();
    return COnOffButton::onMouseDown(where, buttons);
}

CMouseEventResult CHoverOnOffButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CHoverOnOffButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered = false;
    invalid();
    return kMouseEventHandled;
}

bool CHoverOnOffButton::hitTest(const CPoint& where, const CButtonState&) const
{
    if (alphaThreshold > 0 && backgroundBitmap && size.pointInside(where)) {
        const int quarter = backgroundBitmap->getHeight() / 4;
        // Only the looks without hover are tested, so the clickable shape stays the same when the
        // mouse enters.
        const int frameTop = value > onThreshold ? 2 * quarter : 0;
        const int x = where.x - size.left;
        const int y = where.y - size.top + frameTop;
        // A view larger than its image is not hit beyond the image's edge.
        if (x < 0 || y < 0 || x >= backgroundBitmap->getWidth() || y >= backgroundBitmap->getHeight())
            return false;
        return backgroundBitmap->getAlpha(x, y) >= alphaThreshold;
    }
    return mouseableArea.pointInside(where);
}
