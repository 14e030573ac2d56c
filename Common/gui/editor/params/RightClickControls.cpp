/*
 * Lets parameter controls report a right click through the ordinary valueChanged() call, with a
 * flag raised for its duration and the value restored afterwards. A listener must therefore test
 * the flag inside that call, since it is down again on return. The number field does the same for
 * itself and also listens to its linked slider, passing the slider's reports on under its own
 * identity. The drag handle holds such a field as a child view and turns its place on the track
 * into the field's normalized value.
 */
#include "gui/editor/params/RightClickControls.h"

#include <algorithm>
#include <array>

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

// --- CRCControl --------------------------------------------------------------------------

bool CRCControl::isRightClick(const CButtonState& buttons)
{
    // The double-click bit is removed so the second of two quick right presses still counts. The
    // rest must match exactly, so a right press with another modifier held is not a right click.
    const int32_t b = int32_t(buttons) & ~int32_t(kDoubleClick);
    return b == kRButton || b == (kLButton | kApple);
}

bool CRCControl::handleRightClick(CControl& control, const CPoint& where, const CButtonState& buttons)
{
    // Stored before the button test, so an ordinary press updates the point as well.
    clickX = int32_t(where.x - control.getViewSize().left);
    clickY = int32_t(where.y - control.getViewSize().top);
    if (!isRightClick(buttons))
        return false;
    // The listener may read or set the value while it handles the report: the
    // value and the default it had are put back afterwards.
    const float savedDefault = control.getDefaultValue();
    const float current = control.getValue();
    // During the report the default equals the current value, so a listener reading either one
    // gets the same number.
    control.setDefaultValue(current);
    rightClick = true;
    control.setDirty(false);
    if (CControlListener* listener = control.getListener())
        listener->valueChanged(&control);
    control.setValue(current);
    control.setDefaultValue(savedDefault);
    rightClick = false;
    control.setDirty(true);
    return true;
}

// A right click ends here: the base class never sees the press, and the return value tells the
// frame that no move or release events are wanted. Other presses go to the base class unchanged.
#define RIGHT_CLICK_PRESS(Class, Base)                                                   \
    CMouseEventResult Class::onMouseDown(CPoint& where, const CButtonState& buttons)   \
    {                                                                                  \
        if (handleRightClick(*this, where, buttons))                                   \
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;                   \
        return Base::onMouseDown(where, buttons);                                      \
    }

RIGHT_CLICK_PRESS(CRCHorizontalSlider, CHorizontalSlider)
RIGHT_CLICK_PRESS(CRCVerticalSlider, CVerticalSlider)
RIGHT_CLICK_PRESS(CRCKickButton, CKickButton)
RIGHT_CLICK_PRESS(CRCOnOffButton, COnOffButton)
RIGHT_CLICK_PRESS(CRCAnimKnob, CAnimKnob)
RIGHT_CLICK_PRESS(CRCCtrlOnOffButton, AlphaHitControl<CCtrlOnOffButton>)

#undef RIGHT_CLICK_PRESS

CRCCtrlOnOffButton::CRCCtrlOnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                                       CBitmap* background, int32_t style)
    : AlphaHitControl<CCtrlOnOffButton>(size, listener, tag, background, style)
{
    setAlphaThreshold(kHitAlpha);
}

// --- CRCEdit ------------------------------------------------------------------------------

CRCEdit::CRCEdit(const CRect& size, CControlListener* owner, int32_t tag, CBitmap* background,
                 MLParameterBase* parameter, const MLParameterBase::Index& index)
    : CValEdit(size, owner, tag, background), boundParameter(parameter), index(index)
{
    if (!boundParameter)
        return;
    // Without a parameter this is not reached, and the field keeps the default and wheel step of
    // its base class.
    CValEdit::setDefaultValue(boundParameter->defaultPosition());
    setWheelInc(boundParameter->stepSize());
}

float CRCEdit::textToValue(const std::string& text)
{
    // Without a parameter a typed text changes nothing.
    if (!boundParameter)
        return value;
    // Two steps: the text is parsed and clamped in the parameter's plain units, then its function
    // maps that to the normalized value the field stores.
    return boundParameter->function().toNormalized(boundParameter->parseClamped(text));
}

std::string CRCEdit::valueToText(float v)
{
    if (!boundParameter)
        return CValEdit::valueToText(v);
    // The returned string is built before this local buffer goes away, so no pointer into it is
    // left behind.
    std::array<char, 64> buffer{};
    return boundParameter->normalizedToText(buffer, v, index);
}

void CRCEdit::valueChanged(CControl* control)
{
    // The slider's handleRightClick() calls its listener while its flag is up, which is how the
    // click arrives here. The owner then sees this field as the sender, with this field's flag
    // raised.
    if (control && control == slider && control->getTag() == 0) {
        if (CRCControl* rc = rightClickOf(control); rc && rc->rightClick) {
            // Reported as the field's own right click; like every right
            // click it leaves the value as it was.
            const float current = value;
            rightClick = true;
            if (ownerListener)
                ownerListener->valueChanged(this);
            rightClick = false;
            value = current;
            return;
        }
    }
    // An ordinary change, from the slider or elsewhere, takes the normal path of the base class.
    CValEdit::valueChanged(control);
}

void CRCEdit::controlBeginEdit(CControl* control)
{
    // The owner gets the field, not the slider, as the edited control, so begin, change and end
    // name the same sender. Calls from other controls are dropped.
    if (control && control == slider && control->getTag() == 0 && ownerListener)
        ownerListener->controlBeginEdit(this);
}

void CRCEdit::controlEndEdit(CControl* control)
{
    if (control && control == slider && control->getTag() == 0 && ownerListener)
        ownerListener->controlEndEdit(this);
}

CMouseEventResult CRCEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (isRightClick(buttons)) {
        clickX = int32_t(where.x - getViewSize().left);
        clickY = int32_t(where.y - getViewSize().top);
        const float savedDefault = getDefaultValue();
        const float current = value;
        // The qualified call goes directly to the CTextEdit version, past any override further
        // down; the restore below has to use the same one.
        CTextEdit::setDefaultValue(current);
        rightClick = true;
        setDirty(false);
        if (ownerListener)
            ownerListener->valueChanged(this);
        // Assigned directly rather than through setValue(), so putting the value back runs none of
        // the setter's code.
        value = current;
        CTextEdit::setDefaultValue(savedDefault);
        rightClick = false;
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CValEdit::onMouseDown(where, buttons);
}

// --- CRCDragValue ---------------------------------------------------------------------------

namespace {

// The handle starts at the track's top-left corner with the size of its image; without an image it
// has no size.
CRect handleRectOf(const CRect& track, CBitmap* handle)
{
    const int w = handle ? handle->getWidth() : 0;
    const int h = handle ? handle->getHeight() : 0;
    return CRect(track.left, track.top, track.left + w, track.top + h);
}

}  // namespace

CRCDragValue::CRCDragValue(const CRect& track, CBitmap* handle, CRCEdit* edit)
    : CViewContainer(handleRectOf(track, handle), handle), track(track), valueEdit(edit)
{
    if (!valueEdit)
        return;
    // A single press should start a drag, not typing; the edit opens on a double click.
    valueEdit->setEditOnDoubleClickOnly(true);
    addView(valueEdit);
}

CMouseEventResult CRCDragValue::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragging = false;
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    // A press taken by a child view, such as a double click that opens the edit, must not start a
    // drag as well.
    if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
        return result;
    dragging = true;
    last = where;
    return kMouseEventHandled;
}

CMouseEventResult CRCDragValue::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const bool wasDragging = dragging;
    dragging = false;
    if (wasDragging)
        return kMouseEventHandled;
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CRCDragValue::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return CViewContainer::onMouseMoved(where, buttons);
    // Called here for the old place and again after the move for the new one, so both areas are
    // redrawn.
    invalid();
    CRect handle = getViewSize();
    float position = 0.0f;
    if (vertical()) {
        const int travel = track.height() - handle.height();
        int top = handle.top + (where.y - last.y);
        // The max keeps the upper bound from falling below the lower one when the handle is longer
        // than the track, which std::clamp does not allow.
        top = std::clamp(top, int(track.top), int(track.top) + std::max(travel, 0));
        handle.offset(0, top - handle.top);
        // The top of a vertical track is 1 and the bottom 0. Example: track top 100, height 120,
        // handle height 20: travel is 100, and a handle top of 125 gives 1 - 25 / 100 = 0.75. With
        // no travel the position is 0.
        position = travel > 0 ? 1.0f - float(handle.top - track.top) / float(travel) : 0.0f;
    } else {
        const int travel = track.width() - handle.width();
        int left = handle.left + (where.x - last.x);
        left = std::clamp(left, int(track.left), int(track.left) + std::max(travel, 0));
        handle.offset(left - handle.left, 0);
        // Horizontally the left end is 0 and the right end 1, so no inversion is needed.
        position = travel > 0 ? float(handle.left - track.left) / float(travel) : 0.0f;
    }
    setViewSize(handle);
    // The mouse area is kept apart from the view size and has to follow it, or presses would still
    // be tested at the old place.
    setMouseableArea(handle);
    if (valueEdit) {
        valueEdit->setValue(position);
        // Commits only when the edit is dirty, so a move that leaves the value as it was is not
        // reported.
        if (valueEdit->isDirty())
            valueEdit->commit();
    }
    invalid();
    // Follows the pointer, not the clamped handle: after a pull past the end, the handle moves
    // again as soon as the pointer turns back.
    last = where;
    return kMouseEventHandled;
}
