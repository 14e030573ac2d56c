// A knob: turned by dragging (circular, relative circular or linear, as the
// frame's knob mode says; Alt swaps linear and circular), by the wheel, and
// reset by Control with the left button. Angles are in radians, counter-
// clockwise from the right; by default the knob turns 270 degrees clockwise
// from the lower left.
//
// Stepped mode keeps the value on whole multiples of the wheel step: a drag
// moves from step to step, the press point staying the reference.
#pragma once

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/VSTGUIEditorInterface.h"

namespace VSTGUI {

class CKnob : public CControl
{
public:
    static constexpr int kDefaultLinearRange = 200;   // pixels for the whole range
    static constexpr float kDefaultZoomFactor = 10.f; // Shift makes linear drags this much finer

    // handle: a picture drawn at the knob's pointer (null: a line is drawn).
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    void bounceValue() override;

    void setStartAngle(float radians) { startAngle = radians; }
    float getStartAngle() const { return startAngle; }
    // Negative turns clockwise.
    void setRangeAngle(float radians) { rangeAngle = radians; }
    float getRangeAngle() const { return rangeAngle; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    // Pixels of a linear drag over the whole range.
    void setLinearRange(int pixels) { linearRange = pixels; }
    int getLinearRange() const { return linearRange; }
    void setSteppedMode(bool state) { steppedMode = state; }
    bool getSteppedMode() const { return steppedMode; }
    // The handle line's inset from the edge (pixels).
    void setInsetValue(int pixels) { inset = pixels; }
    void setColorHandle(const CColor& color) { colorHandle = color; }
    void setColorShadowHandle(const CColor& color) { colorShadowHandle = color; }
    void setHandleBitmap(CBitmap* handle);

    // The value the knob would take with its pointer towards where.
    float valueFromPoint(const CPoint& where) const;
    // The value snapped to the step grid (stepped mode), or as it is.
    float snapped(float raw) const;

    CLASS_METHODS(CKnob, CControl)

protected:
    // Where the pointer of the current value lies, in the view's space.
    CPoint pointFromValue() const;
    void drawHandle(CDrawContext* context);
    // The value of a drag at where, before snapping and clamping.
    float dragValue(const CPoint& where) const;

    CBitmap* handleBitmap = nullptr;
    CPoint offset;
    float startAngle;
    float rangeAngle;
    float zoomFactor = kDefaultZoomFactor;
    int linearRange = kDefaultLinearRange;
    int inset = 3;
    bool steppedMode = false;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;

    // The drag in progress.
    CPoint firstPoint;
    float startValue = 0.f;      // unsnapped value at the reference point
    float startAngleValue = 0.f; // relative circular: the value under the press
    bool modeLinear = false;
    int dragMode = kCircularMode;
    CButtonState dragButtons = 0;
    bool dragging = false;
};

}  // namespace VSTGUI
