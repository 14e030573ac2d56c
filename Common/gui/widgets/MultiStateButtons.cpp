#include "gui/widgets/MultiStateButtons.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"
#include "gui/widgets/SkinDrawing.h"
#include "gui/widgets/AlphaHitControl.h"

using namespace VSTGUI;

// --- the on/off image buttons ------------------------------------------------------------------------

COnOffButtonBase::COnOffButtonBase(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                   int32_t toggle, int32_t listenerStyle)
    : CControl(size, listener, tag, background), listenerStyle(listenerStyle), toggle(toggle)
{
}

int COnOffButtonBase::imageHeight() const
{
    return backgroundBitmap ? backgroundBitmap->getHeight() : 0;
}

void COnOffButtonBase::setOnState(bool state)
{
    on = state ? 1 : 0;
    value = state ? 1.f : 0.f;
    invalid();
}

void COnOffButtonBase::resetState()
{
    value = 0.f;
    on = 0;
    cancelled = 0;
    pressed = 0;
    invalid();
}

void COnOffButtonBase::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, CPoint(0, frameOffset()));
    setDirty(false);
}

CMouseEventResult COnOffButtonBase::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if ((buttons & (kLButton | kApple)) != kLButton)
        return kMouseEventNotHandled;
    cancelled = 0;
    hover = 1;
    pressed = 1;
    invalid();
    CFrame* frame = getFrame();
    if (listenerStyle == 0 && frame)
        frame->doIdleStuff();
    beginEdit();
    endEdit();
    if (listenerStyle == 1 && frame)
        frame->doIdleStuff();
    return kMouseEventHandled;
}

CMouseEventResult COnOffButtonBase::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    hover = 1;
    if (pressed && !hitTest(where, buttons)) {
        invalid();
        cancelled = 1;
        hover = 0;
        pressed = 0;
    }
    return kMouseEventHandled;
}

void COnOffButtonBase::release()
{
    onAtRelease = on;
    if (value == 0.f || toggle)
        value = value == 0.f ? 1.f : 0.f;
    valueChanged();
    if (toggle) {
        on = onAtRelease ? 0 : 1;
        value = on ? 1.f : 0.f;
    } else {
        on = 1;
    }
}

CMouseEventResult COnOffButtonBase::onMouseUp(CPoint&, const CButtonState&)
{
    hover = 0;
    if (cancelled) {
        if (CControlListener* target = getListener())
            target->controlEndEdit(this);
    } else {
        release();
    }
    invalid();
    pressed = 0;
    return kMouseEventHandled;
}

CMouseEventResult COnOffButtonBase::onMouseEntered(CPoint&, const CButtonState&)
{
    hover = 1;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult COnOffButtonBase::onMouseExited(CPoint&, const CButtonState&)
{
    hover = 0;
    invalid();
    return kMouseEventHandled;
}

bool COnOffButtonBase::hitTest(const CPoint& where, const CButtonState&) const
{
    if (!size.pointInside(where))
        return false;
    if (!transparent || !backgroundBitmap)
        return true;
    const int x = where.x - size.left;
    const int y = where.y - size.top + frameOffset();
    return AlphaHitControl<CControl>::alphaAt(backgroundBitmap, x, y) >= alphaMinimum;
}

int COnOffButtonHexa::frameOffset() const
{
    int k = 0;
    if (!on)
        k = pressed ? 2 : hover ? 1 : 0;
    else
        k = hover && pressed ? 5 : hover ? 4 : 3;
    return imageHeight() * k / 6;
}

int COnOffButtonQuad::frameOffset() const
{
    const int h = imageHeight();
    if (pressed)
        return h / 4;
    if (hover)
        return 3 * h / 4;
    return on ? 2 * h / 4 : 0;
}

COnOffButtonTriple::COnOffButtonTriple(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                       int32_t listenerStyle)
    : COnOffButtonBase(size, listener, tag, background, 1, listenerStyle)
{
    transparent = true;   // its hit test always reads the image (alpha 40)
}

int COnOffButtonTriple::frameOffset() const
{
    const int h = imageHeight();
    return pressed ? h / 3 : on ? 2 * h / 3 : 0;
}

void COnOffButtonTriple::release()
{
    on = on ? 0 : 1;
    value = on ? 1.f : 0.f;
    valueChanged();
}

int CThreeStateButton::frameOffset() const
{
    const int h = imageHeight();
    return state * h / 3 + (pressed ? h / 6 : 0);
}

void CThreeStateButton::release()
{
    value += 0.5f;
    if (value > 1.f)
        value = 0.f;
    state = (state + 1) % 3;
    valueChanged();
}

int COnOffButtonWithPressed::frameOffset() const
{
    const int h = imageHeight();
    if (value == 0.f)
        return pressed ? 3 * h / 4 : 0;
    return pressed ? h / 4 : 2 * h / 4;
}

CCircularHitControl::CCircularHitControl(const CRect& size, CControlListener* listener, int32_t tag,
                                         CBitmap* background, int radius)
    : CControl(size, listener, tag, background), radius(radius)
{
}

bool CCircularHitControl::hitTest(const CPoint& where, const CButtonState&) const
{
    if (!mouseableArea.pointInside(where))
        return false;
    const double dx = where.x - (size.left + radius);
    const double dy = where.y - (size.top + radius);
    return dx * dx + dy * dy <= double(radius) * radius;
}

// --- CWideHitPad ---------------------------------------------------------------------------------------

CWideHitPad::CWideHitPad(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* handle)
    : CControl(size, listener, tag, nullptr), handle(handle)
{
    if (handle)
        handle->remember();
}

CWideHitPad::CWideHitPad(const CWideHitPad& other)
    : CControl(other), handle(other.handle), lastButtons(other.lastButtons), lastX(other.lastX),
      handleRect(other.handleRect)
{
    if (handle)
        handle->remember();
}

CWideHitPad::~CWideHitPad()
{
    if (handle)
        handle->forget();
}

int32_t CWideHitPad::velocityOf(float value)
{
    const int v = int(153.f * value) - 10;
    return v <= 0 ? 1 : v >= 128 ? 127 : v;
}

void CWideHitPad::setFromPoint(const CPoint& where)
{
    const int width = size.width();
    float v = width > 0 ? float(where.x - size.left) / float(width) : kMinimum;
    v = std::clamp(v, kMinimum, 1.f);
    lastX = where.x;
    if (v == value)
        return;
    value = v;
    if (!handleRect.isEmpty())
        invalidRect(handleRect);
    const int w = handle ? handle->getWidth() : 0;
    const int h = handle ? handle->getHeight() : 0;
    const int middle = (size.top + size.bottom) / 2;
    int left = where.x - w / 2;
    left = std::clamp(left, size.left, std::max(size.left, size.right - w));
    handleRect = CRect(left, middle - h / 2, left + w, middle - h / 2 + h);
    invalidRect(handleRect);
}

bool CWideHitPad::isDirty() const
{
    return handle != nullptr && CControl::isDirty();
}

void CWideHitPad::draw(CDrawContext* context)
{
    if (handle && value != 0.f)
        handle->draw(context, handleRect);
    setDirty(false);
}

CMouseEventResult CWideHitPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventNotHandled;
    setFromPoint(where);
    lastButtons = buttons;
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CWideHitPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (value == 0.f)
        return CControl::onMouseMoved(where, buttons);
    setFromPoint(where);
    return kMouseEventHandled;
}

CMouseEventResult CWideHitPad::onMouseUp(CPoint&, const CButtonState&)
{
    value = 0.f;
    if (isDirty() && !handleRect.isEmpty())
        invalidRect(handleRect);
    valueChanged();
    return kMouseEventHandled;
}

// --- RepeatingAnimKnob ---------------------------------------------------------------------------------------

void RepeatingAnimKnob::setTurns(double n)
{
    constexpr double kTwoPi = 6.283185307179586;
    const double previous = -double(getRangeAngle()) / kTwoPi;
    setRangeAngle(float(-kTwoPi * n));
    linearDistance = float(200.0 * n / (previous > 0.0 ? previous : 1.0));
    turns = n;
}

int RepeatingAnimKnob::frameOffset() const
{
    if (!backgroundBitmap || value < 0.f || heightOfOneImage <= 0 || turns <= 0.0)
        return 0;
    const double period = 1.0 / turns / secondScale;
    const double f = std::fmod(double(value), period) / period + period / turns;
    const int total = backgroundBitmap->getHeight();
    const double position = (inverseBitmap ? 1.0 - f : f) * total;
    const int offset = int(std::floor(position / heightOfOneImage)) * heightOfOneImage;
    return offset < 0 || offset >= total ? 0 : offset;
}

void RepeatingAnimKnob::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, CPoint(offset.x, offset.y + frameOffset()));
    setDirty(false);
}

CMouseEventResult RepeatingAnimKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    mouseDown = 1;
    resetClick = (buttons & kControl) ? 1 : 0;
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    startValue = value;
    pixelRange = linearDistance < 0.f ? 200.0 : double(linearDistance);
    valuePerPixel = (valueMax - valueMin) / pixelRange;
    const CFrame* frame = getFrame();
    const int32_t mode = frame ? frame->getKnobMode() : kCircularMode;
    const bool alt = (buttons & kAlt) != 0;
    linear = (mode == kLinearMode) != alt;
    lastButtons = buttons;
    if (linear) {
        if (buttons & kShift) {
            pixelRange *= zoomFactor;
            valuePerPixel = (valueMax - valueMin) / pixelRange;
        }
        lastPoint = freeStart ? CPoint(-1, -1) : where;
    } else {
        const bool relative = mode == kRelativCircularMode
            || (std::fabs(getRangeAngle()) >= 6.2831853f && linearDistance >= 0.f);
        if (!relative)
            startValue = valueFromPoint(where);
        lastPoint = CPoint(-1, -1);
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult RepeatingAnimKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!mouseDown || !(buttons & kLButton) || where == lastPoint)
        return kMouseEventHandled;
    const float old = value;
    double next = value;
    if (linear) {
        const double distance = double(where.x - firstPoint.x) - double(where.y - firstPoint.y);
        if (buttons != lastButtons) {
            // Shift came or went: rebase so the value does not jump.
            pixelRange = (linearDistance < 0.f ? 200.0 : double(linearDistance)) * ((buttons & kShift) ? zoomFactor : 1.f);
            valuePerPixel = (valueMax - valueMin) / pixelRange;
            startValue = value - distance * valuePerPixel;
            lastButtons = buttons;
        }
        next = distance * valuePerPixel + startValue;
    } else {
        next = valueFromPoint(where);
        const double half = (valueMax - valueMin) / 2.0;
        if (std::fabs(next - old) > half)
            next = old > (valueMin + valueMax) / 2.0 ? valueMax : valueMin;
    }
    value = float(std::clamp(next, valueMin, valueMax));
    lastPoint = where;
    if (value != old)
        valueChanged();
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

void RepeatingAnimKnob::snapToStep()
{
    if (step > 0.0)
        value = float(std::floor(double(value) / step + 0.5) * step);
}

CMouseEventResult RepeatingAnimKnob::onMouseUp(CPoint&, const CButtonState&)
{
    mouseDown = 0;
    snapToStep();
    endEdit();
    invalid();
    return kMouseEventHandled;
}

bool RepeatingAnimKnob::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    const bool handled = CAnimKnob::onWheel(where, distance, buttons);
    snapToStep();
    invalid();
    return handled;
}

// --- VelocitySlider ----------------------------------------------------------------------------------------

VelocitySlider::VelocitySlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                               int rangeHandle, CBitmap* handle, CBitmap* background, CBitmap* lowerMarker,
                               CBitmap* upperMarker)
    : CHorizontalSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background),
      lowerMarker(lowerMarker), upperMarker(upperMarker)
{
    if (lowerMarker)
        lowerMarker->remember();
    if (upperMarker)
        upperMarker->remember();
}

VelocitySlider::VelocitySlider(const VelocitySlider& other)
    : CHorizontalSlider(other), lowerMarker(other.lowerMarker), upperMarker(other.upperMarker)
{
    if (lowerMarker)
        lowerMarker->remember();
    if (upperMarker)
        upperMarker->remember();
}

VelocitySlider::~VelocitySlider()
{
    if (lowerMarker)
        lowerMarker->forget();
    if (upperMarker)
        upperMarker->forget();
}

CRect VelocitySlider::markerRect() const
{
    if (value == 0.5f)
        return {};
    const int w = size.width();
    const int m = size.left + (w - 18) / 2 + 9;
    const int e = int(std::fabs(0.5f - value) * float(w - 22));
    CBitmap* marker = value < 0.5f ? lowerMarker : upperMarker;
    const int height = marker ? marker->getHeight() : 0;
    const int top = size.top + 2;
    if (value < 0.5f)
        return CRect(m - 5 - e, top, m + 5, top + height);
    return CRect(m - 4, top, m + 6 + e, top + height);
}

void VelocitySlider::draw(CDrawContext* context)
{
    CHorizontalSlider::draw(context);
    if (value == 0.5f)
        return;
    CBitmap* marker = value < 0.5f ? lowerMarker : upperMarker;
    if (marker)
        drawBitmapNinePart(marker, context, markerRect(), NinePartMargins {5, 0, 5, 0}, 255);
    setDirty(false);
}

// --- CEffectPad ---------------------------------------------------------------------------------------------

CMouseEventResult CEffectPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    logDebug("CEffectPad::onMouseDown\n");
    pressButtons = buttons;
    if (buttons & kLButton) {
        logDebug("armed CEffectPad::onMouseDown\n");
        value = 1.f;
        armed = true;
    }
    CControl::onMouseDown(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CEffectPad::onMouseUp(CPoint&, const CButtonState&)
{
    logDebug("CEffectPad::onMouseUp %d %g\n", armed ? 1 : 0, double(value));
    if (armed)
        valueChanged();
    armed = false;
    value = 0.f;
    return kMouseEventHandled;
}

CMouseEventResult CEffectPad::onMouseMoved(CPoint&, const CButtonState& buttons)
{
    if (buttons & kAllMouseButtons)
        armed = false;
    return kMouseEventHandled;
}

CMouseEventResult CEffectPad::onMouseExited(CPoint&, const CButtonState& buttons)
{
    logDebug("CEffectPad::onMouseExited %d %g\n", armed ? 1 : 0, double(value));
    if (armed && (buttons & kLButton) && getListener()) {
        logDebug("drag CEffectPad::onMouseExited %d %g\n", armed ? 1 : 0, double(value));
        dragging = true;
        valueChanged();
        dragging = false;
    }
    armed = false;
    value = 0.f;
    return kMouseEventHandled;
}
