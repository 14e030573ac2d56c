// Image buttons whose picture holds a frame for every combination of on,
// hover and pressed (COnOffButtonHexa and its four-, three-frame and cycling
// relatives), hit tests by shape, the wide pad that plays at the clicked
// velocity (CWideHitPad), the endless knob (RepeatingAnimKnob), the velocity
// slider with its direction markers (VelocitySlider) and the logging pad
// (CEffectPad).
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CSlider.h"

// The press, hover and cancel logic the on/off image buttons share; each
// subclass says which frame a state shows.
class COnOffButtonBase : public VSTGUI::CControl
{
public:
    COnOffButtonBase(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                     VSTGUI::CBitmap* background, int32_t toggle, int32_t listenerStyle = 0);

    // Back to off (list entries return their button with it).
    void resetState();
    // Sets the button on or off as a click would, without reporting.
    void setOnState(bool state);
    bool isOn() const { return on != 0; }
    bool isPressed() const { return pressed != 0; }
    bool isHovered() const { return hover != 0; }
    // The frame's top in the picture.
    virtual int frameOffset() const = 0;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;

protected:
    // What a release that was not cancelled does to on and the value.
    virtual void release();
    int imageHeight() const;

    int32_t listenerStyle;   // 0: edit notifications after the frame's idle work, 1: before
    int32_t toggle;
    uint8_t on = 0;
    uint8_t pressed = 0;
    uint8_t cancelled = 0;
    uint8_t hover = 0;
    uint8_t onAtRelease = 0;
    int32_t alphaMinimum = 40;   // with the transparency flag: alpha a hit needs
};

// Six frames: off, off hover, off pressed, on, on hover, on hover pressed.
class COnOffButtonHexa : public COnOffButtonBase
{
public:
    using COnOffButtonBase::COnOffButtonBase;
    int frameOffset() const override;
    CLASS_METHODS(COnOffButtonHexa, CControl)
};

// Four frames: off, pressed, on, hover.
class COnOffButtonQuad : public COnOffButtonBase
{
public:
    using COnOffButtonBase::COnOffButtonBase;
    int frameOffset() const override;
    CLASS_METHODS(COnOffButtonQuad, CControl)
};

// Three frames: off, pressed, on; hit only where its image is opaque; every
// release toggles.
class COnOffButtonTriple : public COnOffButtonBase
{
public:
    COnOffButtonTriple(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                       VSTGUI::CBitmap* background, int32_t listenerStyle = 0);
    int frameOffset() const override;
    CLASS_METHODS(COnOffButtonTriple, CControl)

protected:
    void release() override;
};

// Each click adds 0.5 (above 1 back to 0) and steps the state 0, 1, 2, 0.
class CThreeStateButton : public COnOffButtonBase
{
public:
    using COnOffButtonBase::COnOffButtonBase;
    int frameOffset() const override;
    int32_t getState() const { return state; }
    CLASS_METHODS(CThreeStateButton, CControl)

protected:
    void release() override;
    int32_t state = 0;
};

// An on/off button with pressed frames: off, on pressed, on, off pressed.
class COnOffButtonWithPressed : public COnOffButtonBase
{
public:
    using COnOffButtonBase::COnOffButtonBase;
    int frameOffset() const override;
    CLASS_METHODS(COnOffButtonWithPressed, CControl)
};

// Hit inside its mouseable area and within a circle of radius r at
// (left + r, top + r).
class CCircularHitControl : public VSTGUI::CControl
{
public:
    CCircularHitControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                        VSTGUI::CBitmap* background, int radius);
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    CLASS_METHODS(CCircularHitControl, CControl)

private:
    int radius;
};

// Plays a piece at the velocity of the clicked position; shows a handle.
class CWideHitPad : public VSTGUI::CControl
{
public:
    static constexpr float kMinimum = 0.001f;

    CWideHitPad(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* handle);
    CWideHitPad(const CWideHitPad& other);
    ~CWideHitPad() override;

    // 1 to 127.
    static int32_t velocityOf(float value);
    VSTGUI::CButtonState getLastButtons() const { return lastButtons; }
    const VSTGUI::CRect& getHandleRect() const { return handleRect; }

    void draw(VSTGUI::CDrawContext* context) override;
    bool isDirty() const override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CWideHitPad, CControl)

private:
    void setFromPoint(const VSTGUI::CPoint& where);
    VSTGUI::CBitmap* handle;   // retained
    VSTGUI::CButtonState lastButtons = 0;
    int lastX = 0;
    VSTGUI::CRect handleRect;
};

// A film-strip knob that turns many times over its range and keeps no end.
class RepeatingAnimKnob : public VSTGUI::CAnimKnob
{
public:
    using CAnimKnob::CAnimKnob;

    void setTurns(double turns);
    double getTurns() const { return turns; }
    void setValueRange(double minimum, double maximum) { valueMin = minimum; valueMax = maximum; }
    void setStep(double newStep) { step = newStep; }
    void setFreeStart(bool on) { freeStart = on ? 1 : 0; }
    void setLinearDistance(float pixels) { linearDistance = pixels; }
    // The frame's top in the picture for the current value.
    int frameOffset() const;
    bool isMouseDown() const { return mouseDown != 0; }
    bool isResetClick() const { return resetClick != 0; }
    double getValueMin() const { return valueMin; }
    double getValueMax() const { return valueMax; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(RepeatingAnimKnob, CAnimKnob)

private:
    void snapToStep();
    double turns = 1.0;
    double secondScale = 1.0;
    double valueMax = 1.0;
    double valueMin = 0.0;
    double step = 0.0;
    float linearDistance = -1.f;   // px; negative: 200
    int32_t freeStart = 1;
    uint8_t mouseDown = 0;
    uint8_t resetClick = 0;
    VSTGUI::CPoint firstPoint;
    VSTGUI::CPoint lastPoint;
    double startValue = 0.0;
    double valuePerPixel = 0.0;
    double pixelRange = 200.0;
    VSTGUI::CButtonState lastButtons = 0;
    bool linear = false;
};

// A slider that marks how far its value lies from the middle.
class VelocitySlider : public VSTGUI::CHorizontalSlider
{
public:
    VelocitySlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                   const VSTGUI::CPoint& offsetHandle, int rangeHandle, VSTGUI::CBitmap* handle,
                   VSTGUI::CBitmap* background, VSTGUI::CBitmap* lowerMarker, VSTGUI::CBitmap* upperMarker);
    VelocitySlider(const VelocitySlider& other);
    ~VelocitySlider() override;

    // The marker's rectangle for the current value (empty at 0.5).
    VSTGUI::CRect markerRect() const;
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(VelocitySlider, CHorizontalSlider)

private:
    VSTGUI::CBitmap* lowerMarker;   // retained
    VSTGUI::CBitmap* upperMarker;   // retained
};

// A pad that logs its mouse events and reports a drag out of it.
class CEffectPad : public VSTGUI::CControl
{
public:
    using CControl::CControl;

    bool isDragging() const { return dragging; }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CEffectPad, CControl)

private:
    bool armed = false;
    bool dragging = false;
    VSTGUI::CButtonState pressButtons = 0;
};
