// The editor's small views.
#include "gui/editor/popups/SmallEditorViews.h"

#include <utility>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CControlListener.h"
#include "gui/editor/kit/HitArea.h"

using namespace VSTGUI;

MouseOverLabel::MouseOverLabel(const CRect& rect, const char* text, CHoriTxtAlign alignment, CBitmap* background,
                               CControlListener* listener, int32_t tag)
    : Label(rect, text, alignment, background)
{
    setListener(listener);
    setTag(tag);
}

void MouseOverLabel::setHoverColour(const CColor& colour)
{
    hoverColour.red = colour.red;
    hoverColour.green = colour.green;
    hoverColour.blue = colour.blue;
    hoverColour.alpha = colour.alpha;
}

// A press changes no value: valueChanged serves as the click signal, and the tag lets a listener
// tell several labels apart.
CMouseEventResult MouseOverLabel::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// hoverColour holds whichever of the two colours is not shown, so entering and leaving are the
// same swap and must alternate. While the mouse is over the label, getHoverColour therefore
// answers the normal colour.
CMouseEventResult MouseOverLabel::swapColours()
{
    const CColor normal = getFontColor();
    setFontColor(hoverColour);
    hoverColour = normal;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult MouseOverLabel::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return swapColours();
}

CMouseEventResult MouseOverLabel::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return swapColours();
}

DrumChooserView::DrumChooserView(const CRect& rect, CViewContainer* /*parent*/, void* editor, CBitmap* background)
    : CViewContainer(rect, background), editor(editor)
{
}

CMouseEventResult DrumChooserView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The children get the press first; their result is passed on unless none of them handled it.
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    return result == kMouseEventNotHandled ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : result;
}

CView* DrumChooserView::findPadAt(const CPoint& where) const
{
    for (int32_t i = 0; i < getNbViews(); ++i) {
        CView* child = getView(i);
        if (child && child->isVisible() && child->getAlphaValue() > 0.f && child->hitTest(where, -1) &&
            child->getMouseEnabled() && child->isTypeOf("CPad"))
            return child;
    }
    return nullptr;
}

HitCOnOffButton::HitCOnOffButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* image)
    : COnOffButton(rect, listener, tag, image)
{
}

bool HitCOnOffButton::hitTest(const CPoint& where, const CButtonState& buttons) const
{
    // The rectangle is tested first, so the pixel lookup below gets a point inside the button.
    if (!COnOffButton::hitTest(where, buttons))
        return false;
    const CBitmap* image = getBackground();
    // Without an image the whole rectangle counts as the button.
    if (!image || image->getWidth() < 1)
        return true;
    // Two looks stacked: off above on.
    const int look = getValue() != getMin() ? size.height() : 0;
    // The point is made relative to the button and moved down by one look when the button is on:
    // in a button 20 high, a press 5 below the top reads row 5 when off and row 25 when on.
    return !HitArea::isTransparent(image, where.x - size.left, where.y - size.top + look, kAlphaThreshold);
}

