/*
 * Holds the control's value and carries its changes to the listener: a user gesture opens an edit,
 * moves the value, reports it if it differs and closes the edit. setValue just stores, without
 * limiting or reporting, so callers add bounceValue and valueChanged themselves. Clearing the
 * dirty flag records the value shown, which isDirty compares with the current one.
 */
#include "platform/vstgui/view/CControl.h"

#include <algorithm>

#include "platform/vstgui/view/CFrame.h"

namespace VSTGUI {

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    setBackground(background);
}

CControl::CControl(const CControl& other)
    : CView(other)
    , listener(other.listener)
    , tag(other.tag)
    , value(other.value)
    , vmin(other.vmin)
    , vmax(other.vmax)
    , defaultValue(other.defaultValue)
    , oldValue(other.oldValue)
    , wheelInc(other.wheelInc)
{
}

void CControl::setValue(float newValue)
{
    if (checkGUIThread("setValue"))
        value = newValue;
}

float CControl::getValueNormalized() const
{
    // An empty range would divide by zero, so it answers 0.
    const float range = getRange();
    return range == 0.f ? 0.f : (value - vmin) / range;
}

void CControl::setValueNormalized(float normalized)
{
    setValue(vmin + std::clamp(normalized, 0.f, 1.f) * getRange());
}

void CControl::bounceValue()
{
    // Sorted because the range may run backwards: with min 1 and max 0 a value of 1.2 still falls
    // to 1.
    const float low = std::min(vmin, vmax);
    const float high = std::max(vmin, vmax);
    if (value > high)
        value = high;
    else if (value < low || !(value == value))   // NaN falls to the minimum
        value = low;
}

bool CControl::checkDefaultValue(CButtonState buttons)
{
    // An exact match: a further modifier held with them makes it fail.
    if (buttons != (kControl | kLButton))
        return false;
    beginEdit();
    const float before = value;
    value = defaultValue;
    if (value != before)
        valueChanged();
    endEdit();
    return true;
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
}

void CControl::beginEdit()
{
    if (editing++ > 0)
        return;
    if (CFrame* frame = getFrame())
        frame->beginEdit(tag);
    if (CControlListener* editListener = getListener())
        editListener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    // An end without a begin is ignored, so the count cannot fall below zero.
    if (editing == 0 || --editing > 0)
        return;
    if (CControlListener* editListener = getListener())
        editListener->controlEndEdit(this);
    if (CFrame* frame = getFrame())
        frame->endEdit(tag);
}

bool CControl::isDirty() const
{
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state)
        oldValue = value;
}

bool CControl::reportChange(float before)
{
    if (value == before)
        return false;
    valueChanged();
    invalid();
    return true;
}

bool CControl::turnByWheel(float distance, const CButtonState& buttons)
{
    if (!mouseEnabled)
        return false;
    if (distance == 0.f)
        return true;
    beginEdit();
    const float before = value;
    // The step is in value units, not a share of the range: with an increment of 0.1 one turn adds
    // 0.1, or 0.01 with Shift.
    value += distance * wheelInc * ((buttons & kShift) ? 0.1f : 1.f);
    bounceValue();
    reportChange(before);
    endEdit();
    return true;
}

CMouseEventResult CControl::finishDrag(bool& dragging)
{
    if (dragging) {
        // Cleared before the edit ends, so a listener that gets back here cannot end it twice.
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

bool CControl::listenerTookModifierClick(const CButtonState& buttons)
{
    return listener && (buttons & kAllModifiers) && listener->controlModifierClicked(this, buttons) != 0;
}

}  // namespace VSTGUI
