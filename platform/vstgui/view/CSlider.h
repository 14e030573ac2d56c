// A slider: a handle picture moved along a background. The handle travels
// rangeHandle pixels from offsetHandle (its own width or height included);
// the style says the direction (horizontal or vertical) and where the
// minimum lies (kLeft: left, kRight: right, kTop: top, kBottom: bottom).
#pragma once

#include "platform/vstgui/view/CControl.h"

namespace VSTGUI {

class CSlider : public CControl
{
public:
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle, int rangeHandle,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
            int32_t style = kLeft | kHorizontal);
    CSlider(const CSlider& other);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

    void setHandle(CBitmap* handle);
    CBitmap* getHandle() const { return handleBitmap; }
    void setOffsetHandle(const CPoint& point) { offsetHandle = point; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    // A press off the handle moves the handle there (else only the handle takes presses).
    void setFreeClick(bool state) { freeClick = state; }
    int32_t getStyle() const { return style; }

    // The handle's rectangle for the current value, in the view's space.
    CRect handleRect() const;

    CLASS_METHODS(CSlider, CControl)

protected:
    bool isHorizontal() const { return !(style & kVertical); }
    // The value whose handle starts at pixel position (along the travel).
    float valueAtHandlePosition(float position) const;

    CBitmap* handleBitmap = nullptr;
    CPoint offset;
    CPoint offsetHandle;
    int rangeHandle;
    int32_t style;
    float zoomFactor = 10.f;
    bool freeClick = true;

    // The drag in progress.
    bool dragging = false;
    int grabOffset = 0;       // pointer position minus handle start (pixels)
    CPoint lastPoint;
    float dragPosition = 0.f; // handle start along the travel, before clamping
};

class CHorizontalSlider : public CSlider
{
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                      int rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
                      int32_t style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other) = default;
    CLASS_METHODS(CHorizontalSlider, CSlider)
};

class CVerticalSlider : public CSlider
{
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                    int rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
                    int32_t style = kBottom);
    CVerticalSlider(const CVerticalSlider& other) = default;
    CLASS_METHODS(CVerticalSlider, CSlider)
};

}  // namespace VSTGUI
