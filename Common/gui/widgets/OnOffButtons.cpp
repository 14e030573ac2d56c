/*
 * Handles drawing and mouse input for a family of on/off buttons. Press handlers set the value,
 * invalidate the view and then call valueChanged, so the listener already reads the new value.
 * Enter and exit handlers flip a hovered flag and invalidate; the next draw turns that flag into
 * an offset of half the image height. Classes with extra bitmaps take a reference in both
 * constructors and release it in the destructor.
 */
#include "gui/widgets/OnOffButtons.h"

#include "gui/widgets/ButtonLooks.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"

using namespace VSTGUI;

CMouseEventResult CDelOnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The cast truncates, so a middle value of 0.5 counts as off and the press turns it into 1.
    value = int(value) != 0 ? 0.f : 1.f;
    invalid();
    // The frame's idle work runs after the invalidation and before the listener is told. The frame
    // pointer is tested because it may be null.
    if (CFrame* frame = getFrame())
        frame->doIdleStuff();
    valueChanged();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CDelHoverOnOffButton::draw(CDrawContext* context)
{
    // With an image 40 high the hovered look starts at row 20; without an image the offset stays
    // 0.
    const int half = backgroundBitmap ? backgroundBitmap->getHeight() / 2 : 0;
    buttonlooks::drawFrame(this, context, hovered ? half : 0);
    setDirty(false);
}

CMouseEventResult CDelHoverOnOffButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CDelHoverOnOffButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered = false;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CCtrlOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Tests the two bits separately, so further modifiers held with control still give the middle
    // value.
    if ((buttons & kLButton) && (buttons & kControl)) {
        value = 0.5f;
        invalid();
        valueChanged();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return COnOffButton::onMouseDown(where, buttons);
}

void CNoBackgroundButton::draw(CDrawContext* context)
{
    // The comparison is strict: at exactly 0.5 nothing is drawn.
    if (value > 0.5f)
        buttonlooks::drawFrame(this, context, 0);
    setDirty(false);
}

CFourWayButton::CFourWayButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* offImage,
                               CBitmap* onImage)
    : COnOffButton(size, listener, tag, nullptr), offImage(offImage), onImage(onImage)
{
    if (offImage)
        offImage->remember();
    if (onImage)
        onImage->remember();
}

CFourWayButton::CFourWayButton(const CFourWayButton& other)
    : COnOffButton(other), offImage(other.offImage), onImage(other.onImage), hovered(false)
{
    // The copy shares the bitmaps, so it needs its own references; otherwise both destructors
    // would release the same one.
    if (offImage)
        offImage->remember();
    if (onImage)
        onImage->remember();
}

CFourWayButton::~CFourWayButton()
{
    if (offImage)
        offImage->forget();
    if (onImage)
        onImage->forget();
}

void CFourWayButton::draw(CDrawContext* context)
{
    // A value other than 0, including 0.5, picks the on image.
    CBitmap* image = value != 0.f ? onImage : offImage;
    if (image)
        image->draw(context, size, CPoint(0, hovered ? image->getHeight() / 2 : 0));
    setDirty(false);
}

CMouseEventResult CFourWayButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CFourWayButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered = false;
    invalid();
    return kMouseEventHandled;
}

CMidiLearnButton::CMidiLearnButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                   CBitmap* overlay)
    : COnOffButton(size, listener, tag, background), overlay(overlay)
{
    if (overlay)
        overlay->remember();
}

CMidiLearnButton::CMidiLearnButton(const CMidiLearnButton& other)
    : COnOffButton(other), overlay(other.overlay), showOverlay(other.showOverlay)
{
    if (overlay)
        overlay->remember();
}

CMidiLearnButton::~CMidiLearnButton()
{
    if (overlay)
        overlay->forget();
}

void CMidiLearnButton::setShowOverlay(bool on)
{
    // Setting the same state again costs no redraw.
    if (showOverlay != on) {
        showOverlay = on;
        invalid();
    }
}

void CMidiLearnButton::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    // The overlay goes on after the base image, at its own size from the top-left corner; it is
    // not scaled to the button.
    if (showOverlay && overlay)
        overlay->draw(context, CRect(size.left, size.top, size.left + overlay->getWidth(),
                                     size.top + overlay->getHeight()));
    setDirty(false);
}
