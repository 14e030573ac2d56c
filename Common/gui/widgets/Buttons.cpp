/*
 * Turns mouse events into a control value, a hover flag, a redraw request and a call to the
 * listener. The handlers only record state and call invalid; the draw methods later pick the
 * matching look by shifting the stacked background image, mostly through drawFrame. Buttons with a
 * caption let their base draw first and then paint the text over it with drawCaption. Pictures
 * held besides the background are reference counted by the button that holds them, copies
 * included.
 */
#include "gui/widgets/Buttons.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"

using namespace VSTGUI;

namespace {

// Draws the background with a vertical offset (transparent buttons blend).
void drawFrame(CControl* control, CDrawContext* context, int offsetY, int offsetX = 0)
{
    // A button without a background draws nothing here, so callers need no check of their own.
    if (CBitmap* image = control->getBackground())
        image->draw(context, control->getViewSize(), CPoint(offsetX, offsetY));
}

}  // namespace

// --- kick buttons -----------------------------------------------------------------------------

CMouseEventResult CDelKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // Other mouse buttons are left unhandled and change nothing.
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    value = 1.f;
    if (isDirty())
        invalid();
    // The listener is told last, and no member is used after the call. Keep that order, because
    // the listener may act on this button while it runs.
    valueChanged();
    return kMouseEventHandled;
}

// The listener hears of the release too, this time with value 0, so it must look at the value to
// tell a press from a release.
CMouseEventResult CDelKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    value = 0.f;
    if (isDirty())
        invalid();
    valueChanged();
    return kMouseEventHandled;
}

// Leaving drops the pressed look without calling valueChanged, so the listener is not told at this
// point.
CMouseEventResult CDelKickButton::onMouseExited(CPoint&, const CButtonState&)
{
    value = 0.f;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CMouseDownKickButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Leaving is handled by CKickButton here, not by the reset in CDelKickButton.
    return CKickButton::onMouseExited(where, buttons);
}

namespace {

// Hovered wins over pressed.
int hoverKickOffset(const CPoint& offset, int frameHeight, bool hovered, float value)
{
    // With offset.y 0 and looks 20 pixels high, a pressed button under the mouse gives 20, and a
    // pressed one not marked as hovered gives 40.
    return offset.y + (hovered ? frameHeight : value != 0.f ? 2 * frameHeight : 0);
}

}  // namespace

void CDelHoverKickButton::draw(CDrawContext* context)
{
    drawFrame(this, context, hoverKickOffset(offset, heightOfOneImage, hovered, value), offset.x);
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
    // The base handler also sets value to 0, so the next draw shows the resting look and not the
    // pressed one.
    CDelKickButton::onMouseExited(where, buttons);
    invalid();
    return kMouseEventHandled;
}

void CHoverKickButton::draw(CDrawContext* context)
{
    // Brings value into the control's range before it is used to choose the look.
    bounceValue();
    drawFrame(this, context, hoverKickOffset(offset, heightOfOneImage, hovered, value), offset.x);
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

// --- captions -----------------------------------------------------------------------------------

bool ButtonCaption::set(const char* text)
{
    // Null means no caption. The result tells whether the stored text changed, so clearing an
    // empty caption answers false.
    if (!text) {
        if (caption.empty())
            return false;
        caption.clear();
        return true;
    }
    std::string_view wanted(text);
    // The cut comes before the comparison. Setting the same overlong text twice therefore reports
    // a change only the first time.
    if (wanted.size() > kMaxBytes)
        wanted = wanted.substr(0, kMaxBytes);
    if (wanted == caption)
        return false;
    caption.assign(wanted);
    return true;
}

// Paints the caption inside the view less its four insets. The empty check comes first, so a
// button without text leaves the context untouched.
template <class Base>
void WithCaption<Base>::drawCaption(CDrawContext* context) const
{
    if (caption.text().empty())
        return;
    const CRect& size = this->getViewSize();
    const CRect area(size.left + insetLeft, size.top + insetTop, size.right - insetRight, size.bottom - insetBottom);
    // The context outlives this call, so its ellipsis mode is put back at the end. The font and
    // the font colour stay as set here.
    const bool saved = context->getEllipsisMode();
    context->setEllipsisMode(ellipsis);
    // Without a font of its own, the caption is drawn in the font the context already has.
    if (font)
        context->setFont(font);
    context->setFontColor(textColor);
    context->drawString(caption.text(), area, alignment, false);
    context->setEllipsisMode(saved);
}

// drawCaption is defined in this file and not in the header, so each base class that other files
// use needs its instantiation here, or linking fails.
template class WithCaption<CKickButton>;
template class WithCaption<CHoverKickButton>;
template class WithCaption<CHoverOnOffButton>;
template class WithCaption<COnOffButton>;

CKickButtonWithText::CKickButtonWithText(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                         const char* text)
    : WithCaption(size, listener, tag, background)
{
    // As the skin's own button captions: Tahoma bold in the dim ink of a face
    // at rest, level with theirs (the face's shadow takes its lowest rows).
    setFont(getNamedFont("Tahoma", 10, kBoldFace));
    setTextColor(CColor{0xa7, 0xae, 0xb8, 255});
    setTextInsets(0, 4, 0, 0);
    caption.set(text);
}

void CKickButtonWithText::draw(CDrawContext* context)
{
    CKickButton::draw(context);
    // While pressed, the top of the text area moves down by one pixel, for example from inset 4 to
    // 5. The inset is restored after drawing, otherwise each redraw in the pressed state would
    // push the text further down.
    const bool pressed = value != 0.f;
    if (pressed)
        insetTop += 1;
    drawCaption(context);
    if (pressed)
        insetTop -= 1;
    setDirty(false);
}

// The background holds three looks, so one look is a third of its height: 60 pixels give 20.
// Without a background the view's own height stands in, which avoids reading a null image.
CHoverKickButtonWithText::CHoverKickButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                                   CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background ? background->getHeight() / 3 : size.height(), background)
{
    setFont(kNormalFont);
    caption.set(text);
}

void CHoverKickButtonWithText::draw(CDrawContext* context)
{
    CHoverKickButton::draw(context);
    // Unless showAlways is set, the caption appears only at rest: either hovering or pressing
    // hides it.
    if (showAlways || (notHovered && !pressed))
        drawCaption(context);
    setDirty(false);
}

CMouseEventResult CHoverKickButtonWithText::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    // This flag is kept beside the base's hovered flag and must change together with it, since the
    // caption follows this one and the image follows the other.
    notHovered = false;
    const auto result = CHoverKickButton::onMouseEntered(where, buttons);
    invalid();
    return result;
}

CMouseEventResult CHoverKickButtonWithText::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    notHovered = true;
    const auto result = CHoverKickButton::onMouseExited(where, buttons);
    invalid();
    return result;
}

CMouseEventResult CHoverKickButtonWithText::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Set before the base handler runs, so anything drawn from within that call already leaves out
    // the resting caption.
    pressed = true;
    const auto result = CHoverKickButton::onMouseDown(where, buttons);
    invalid();
    return result;
}

CMouseEventResult CHoverKickButtonWithText::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    pressed = false;
    const auto result = CHoverKickButton::onMouseUp(where, buttons);
    invalid();
    return result;
}

CTempoControlButton::CTempoControlButton(const CRect& size, CControlListener* listener, int32_t tag,
                                         CBitmap* background, TempoControlTarget* editor)
    : CHoverKickButton(size, listener, tag, background), editor(editor)
{
}

CMouseEventResult CTempoControlButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A double click arrives after the plain press that began it, so the target gets a count of 1
    // and then 2. The second press skips the kick handling: value stays as it is, and no move or
    // release event is asked for.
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
    // Horizontal wheel movement is left to others unless it carries the kWheelFromVertical flag.
    if (axis == kMouseWheelAxisX && !(buttons & kWheelFromVertical))
        return false;
    float step = distance;
    // Shift limits the step to one unit either way: 3 becomes 1, -3 becomes -1, and 0.5 stays 0.5.
    if (buttons & kShift)
        step = std::clamp(step, -1.f, 1.f);
    if (editor)
        editor->tempoWheel(tag, step);
    return true;
}

// --- on/off buttons ------------------------------------------------------------------------------------

CMouseEventResult CDelOnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The value is cut to a whole number before the test, so 0.5 counts as off and a click turns
    // it into 1.
    value = int(value) != 0 ? 0.f : 1.f;
    invalid();
    // The frame gets its idle turn before the listener is called, so the new look need not wait
    // for a slow listener.
    if (CFrame* frame = getFrame())
        frame->doIdleStuff();
    valueChanged();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CDelHoverOnOffButton::draw(CDrawContext* context)
{
    // The image stacks two looks, resting above hovered: a height of 40 gives offsets 0 and 20.
    // With no background the offset stays 0 and drawFrame skips drawing.
    const int half = backgroundBitmap ? backgroundBitmap->getHeight() / 2 : 0;
    drawFrame(this, context, hovered ? half : 0);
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

// Looks are ordered off, off hovered, on, on hovered, giving 0 to 3. A value equal to onThreshold
// still counts as off.
int CHoverOnOffButton::frameIndex() const
{
    const bool on = value > onThreshold;
    return (on ? 2 : 0) + (hovered ? 1 : 0);
}

void CHoverOnOffButton::draw(CDrawContext* context)
{
    // With an image 80 pixels high a look takes 20, so on and hovered (index 3) starts at 60.
    const int quarter = backgroundBitmap ? backgroundBitmap->getHeight() / 4 : 0;
    drawFrame(this, context, frameIndex() * quarter);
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

// With a threshold above 0, a point in the view hits only where the image is opaque enough;
// otherwise the mouseable area decides.
bool CHoverOnOffButton::hitTest(const CPoint& where, const CButtonState&) const
{
    if (alphaThreshold > 0 && backgroundBitmap && size.pointInside(where)) {
        const int quarter = backgroundBitmap->getHeight() / 4;
        // The resting look of the current state is tested even while hovered, so entering the
        // button does not change its hit shape. For an 80-pixel image that is on, a point 5 pixels
        // below the top reads row 45.
        const int frameTop = value > onThreshold ? 2 * quarter : 0;
        const int x = where.x - size.left;
        const int y = where.y - size.top + frameTop;
        // A view can be larger than its image, and points beyond the picture count as misses.
        if (x < 0 || y < 0 || x >= backgroundBitmap->getWidth() || y >= backgroundBitmap->getHeight())
            return false;
        return backgroundBitmap->getAlpha(x, y) >= alphaThreshold;
    }
    return mouseableArea.pointInside(where);
}

CHoverOnOffButtonWithText::CHoverOnOffButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                                     CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background)
{
    caption.set(text);
}

void CHoverOnOffButtonWithText::draw(CDrawContext* context)
{
    CHoverOnOffButton::draw(context);
    drawCaption(context);
    setDirty(false);
}

COnOffButtonWithText::COnOffButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                           CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background)
{
    setFont(kNormalFont);
    // A caption too wide for the button is shortened with an ellipsis.
    ellipsis = true;
    caption.set(text);
}

void COnOffButtonWithText::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    drawCaption(context);
    setDirty(false);
}

CMouseEventResult CCtrlOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Ctrl with the left button sets 0.5 instead of toggling, which lets the listener tell this
    // click from a plain one by the value alone. Other clicks keep the usual on/off handling.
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
    // The image is drawn only while the button is on; at exactly 0.5 or below, whatever lies
    // behind stays visible.
    if (value > 0.5f)
        drawFrame(this, context, 0);
    setDirty(false);
}

// The base gets no background because this class draws from two pictures of its own. It takes a
// reference on each, and either may be null.
CFourWayButton::CFourWayButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* offImage,
                               CBitmap* onImage)
    : COnOffButton(size, listener, tag, nullptr), offImage(offImage), onImage(onImage)
{
    if (offImage)
        offImage->remember();
    if (onImage)
        onImage->remember();
}

// The copy shares the pictures but needs its own references, since each destructor gives up one
// per picture. It starts unhovered because the mouse has not entered the copy.
CFourWayButton::CFourWayButton(const CFourWayButton& other)
    : COnOffButton(other), offImage(other.offImage), onImage(other.onImage), hovered(false)
{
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
    // Value picks the picture and hover picks the half within it: a 40-pixel picture is drawn from
    // row 20 when hovered. Any value other than 0 selects onImage.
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

// The copy takes its own reference on the overlay to balance the forget in its destructor, and
// keeps the overlay's shown state.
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
    // Repeated calls with the same state cause no redraw.
    if (showOverlay != on) {
        showOverlay = on;
        invalid();
    }
}

void CMidiLearnButton::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    // The overlay goes on after the button so that it lies on top, at its own size from the view's
    // top left corner.
    if (showOverlay && overlay)
        overlay->draw(context, CRect(size.left, size.top, size.left + overlay->getWidth(),
                                     size.top + overlay->getHeight()));
    setDirty(false);
}

// --- hit pad ---------------------------------------------------------------------------------------------------

CHitPad::CHitPad(const CRect& size, CControlListener* listener, int32_t tag) : CControl(size, listener, tag, nullptr) {}

CMouseEventResult CHitPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const int width = size.width();
    const int height = size.height();
    // Mode 2 takes the horizontal position and mode 1 the vertical one: 50 pixels into a width of
    // 200 gives 0.25. The zero checks prevent a division by zero; mode 2 with no width falls back
    // to the height. In other modes value is left alone.
    if (positionMode == 2 && width != 0)
        value = float(where.x - size.left) / float(width);
    else if ((positionMode == 1 || positionMode == 2) && height != 0)
        value = float(where.y - size.top) / float(height);
    // The position is stored for any button, but only a left or right press is reported.
    // lastButtons is set first so that the listener can read which one it was.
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
    // A zero distance has no direction, so it is consumed without a report.
    if (distance == 0.f)
        return true;
    // The wheel is reported through the same listener call as a click, with the direction in
    // lastButtons. The size of the movement is not passed on, and value keeps its last content.
    lastButtons = distance > 0.f ? kWheelUp : kWheelDown;
    valueChanged();
    return true;
}
