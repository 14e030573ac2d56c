#include "platform/vstgui/view/CKnob.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"

namespace VSTGUI {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.f * kPi;
}  // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background)
    , offset(offset)
    , startAngle(5.f * kPi / 4.f)   // lower left
    , rangeAngle(-3.f * kPi / 2.f)  // 270 degrees clockwise
{
    setHandleBitmap(handle);
}

CKnob::CKnob(const CKnob& other)
    : CControl(other)
    , handleBitmap(other.handleBitmap)
    , offset(other.offset)
    , startAngle(other.startAngle)
    , rangeAngle(other.rangeAngle)
    , zoomFactor(other.zoomFactor)
    , linearRange(other.linearRange)
    , inset(other.inset)
    , steppedMode(other.steppedMode)
    , colorHandle(other.colorHandle)
    , colorShadowHandle(other.colorShadowHandle)
{
    if (handleBitmap)
        handleBitmap->remember();
}

CKnob::~CKnob()
{
    if (handleBitmap)
        handleBitmap->forget();
}

void CKnob::setHandleBitmap(CBitmap* handle)
{
    if (replaceShared(handleBitmap, handle))
        setDirty();
}

float CKnob::valueFromPoint(const CPoint& where) const
{
    const float dx = static_cast<float>(where.x) - (static_cast<float>(size.left) + size.width() / 2.f);
    const float dy = (static_cast<float>(size.top) + size.height() / 2.f) - static_cast<float>(where.y);
    const float span = std::fabs(rangeAngle);
    if ((dx == 0.f && dy == 0.f) || span == 0.f)
        return value;
    const float direction = rangeAngle > 0.f ? 1.f : -1.f;
    float delta = std::fmod((std::atan2(dy, dx) - startAngle) * direction, kTwoPi);
    if (delta < 0.f)
        delta += kTwoPi;
    // A point in the gap between the ends turns the knob to the nearer end.
    if (delta > span)
        delta = delta - span < kTwoPi - delta ? span : 0.f;
    return vmin + delta / span * (vmax - vmin);
}

float CKnob::snapped(float raw) const
{
    const float range = vmax - vmin;
    if (!steppedMode || wheelInc <= 0.f || range == 0.f)
        return raw;
    const int steps = static_cast<int>(std::fabs(range) / wheelInc + 0.5f);
    if (steps <= 0)
        return raw;
    // n steps of m, both counted in whole wheel steps.
    const int n = std::clamp(static_cast<int>(std::floor(std::fabs(raw - vmin) / wheelInc + 0.5f)), 0, steps);
    return vmin + range * static_cast<float>(n) / static_cast<float>(steps);
}

void CKnob::bounceValue()
{
    CControl::bounceValue();
    value = snapped(value);
}

CPoint CKnob::pointFromValue() const
{
    const float angle = startAngle + rangeAngle * getValueNormalized();
    const float radius = std::min(size.width(), size.height()) / 2.f - static_cast<float>(inset);
    const float cx = static_cast<float>(size.left) + size.width() / 2.f;
    const float cy = static_cast<float>(size.top) + size.height() / 2.f;
    return CPoint(static_cast<int>(std::lround(cx + std::cos(angle) * radius)),
                  static_cast<int>(std::lround(cy - std::sin(angle) * radius)));
}

void CKnob::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, offset);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    const CPoint tip = pointFromValue();
    if (handleBitmap) {
        const int w = handleBitmap->getWidth();
        const int h = handleBitmap->getHeight();
        handleBitmap->draw(context, CRect(CPoint(tip.x - w / 2, tip.y - h / 2), w, h));
        return;
    }
    const CPoint centre = size.getCenter();
    context->setLineWidth(1);
    context->setFrameColor(colorShadowHandle);
    context->drawLine(CPoint(centre.x + 1, centre.y + 1), CPoint(tip.x + 1, tip.y + 1));
    context->setFrameColor(colorHandle);
    context->drawLine(centre, tip);
}

float CKnob::dragValue(const CPoint& where) const
{
    if (modeLinear) {
        float range = static_cast<float>(linearRange > 0 ? linearRange : kDefaultLinearRange);
        if (dragButtons & kShift)
            range *= zoomFactor;
        const int distance = (firstPoint.y - where.y) + (where.x - firstPoint.x);
        return startValue + static_cast<float>(distance) * (vmax - vmin) / range;
    }
    if (dragMode == kRelativCircularMode)
        return startValue + (valueFromPoint(where) - startAngleValue);
    return valueFromPoint(where);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    if (listenerTookModifierClick(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    dragging = true;
    firstPoint = where;
    dragButtons = buttons;
    dragMode = getFrame() ? getFrame()->getKnobMode() : kCircularMode;
    modeLinear = (dragMode == kLinearMode) != ((buttons & kAlt) != 0);
    startValue = value;
    startAngleValue = valueFromPoint(where);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    if (modeLinear && (buttons & kShift) != (dragButtons & kShift)) {
        // Shift changed: the drag goes on from here at the new speed.
        startValue = dragValue(where);
        firstPoint = where;
    }
    dragButtons = buttons;
    const float before = value;
    value = dragValue(where);
    bounceValue();
    reportChange(before);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&)
{
    return finishDrag(dragging);
}

bool CKnob::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    return turnByWheel(distance, buttons);
}

}  // namespace VSTGUI
