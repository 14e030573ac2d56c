// Number fields: a text edit that keeps a control value (0 to 1 unless set),
// shows it through a conversion, takes typed numbers, vertical drags, the
// mouse wheel and control-click (back to the default), and can drive a
// linked slider and a reset button that is on while the value differs from
// the default. CIntegerEdit, CdBEdit and CBendEdit change the conversion;
// RadioButtons makes on/off buttons one radio group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CTextEdit.h"

class CValEdit : public VSTGUI::CControlListener, public VSTGUI::CTextEdit
{
public:
    // Typed text to the number shown (before fromDisplay).
    using TextParser = float (*)(const char* text);

    CValEdit(const VSTGUI::CRect& size, VSTGUI::CControlListener* owner, int32_t tag,
             VSTGUI::CBitmap* background = nullptr);
    CValEdit(const CValEdit& other) = default;

    // --- conversions --------------------------------------------------------------
    // Control value to the value callers read and write, and back.
    virtual float toExternal(float v) const { return v; }
    virtual float fromExternal(float x) const { return x; }
    // Control value to the number shown, and a typed number back.
    virtual float toDisplay(float v) const { return toExternal(v); }
    virtual float fromDisplay(float d) const { return fromExternal(d); }
    // A typed text to a control value.
    virtual float textToValue(const std::string& text);
    // The text shown for a control value.
    virtual std::string valueToText(float v);
    // The linked slider takes the value; the reset button shows whether the
    // value differs from the default (a value within 1e-6 snaps to it).
    virtual void updateLinkedControls();
    // Pixels moved upwards since the anchor.
    virtual int dragDistance(const VSTGUI::CPoint& point, const VSTGUI::CPoint& anchor) const
    {
        return anchor.y - point.y;
    }

    float getExternalValue() const { return toExternal(getValue()); }
    int32_t getExternalInt() const;
    void setExternalValue(float x) { setValue(fromExternal(x)); }
    void setExternalDefault(float x) { setDefaultValue(fromExternal(x)); }
    void setExternalMin(float x) { minimum = fromExternal(x); }
    void setExternalMax(float x) { maximum = fromExternal(x); }

    // White background, black text, the kit's 10-point font, bold, centred.
    void applyDefaultLook();
    // The slider reports to the field (tag 0) and takes its increment, value
    // and default.
    void linkSlider(VSTGUI::CControl* slider);
    void linkResetButton(VSTGUI::CControl* button);
    VSTGUI::CControl* linkedSlider() const { return slider; }
    VSTGUI::CControl* resetButton() const { return reset; }
    // Bounds the value; when it changed since the last drawing: linked
    // controls, the owner, a redraw.
    void commit();

    void setTextParser(TextParser parser) { textParser = parser; }
    void setFixedText(bool state) { fixedText = state; }
    void setOwnRange(float low, float high)
    {
        minimum = low;
        maximum = high;
    }
    void setFineFactor(float factor) { fineFactor = factor; }
    float getFineFactor() const { return fineFactor; }
    void setDragEnabled(bool state) { dragEnabled = state; }
    void setWheelEnabled(bool state) { wheelEnabled = state; }
    void setEditOnDoubleClickOnly(bool state) { editOnDoubleClickOnly = state; }
    void setPixelsPerUnit(float pixels) { pixelsPerUnit = pixels; }
    float previousValue() const { return previous; }
    bool isDragging() const { return dragging; }
    VSTGUI::CControlListener* owner() const { return ownerListener; }

    // --- CControlListener: the field's own text edit and the linked slider ----------
    using VSTGUI::CTextEdit::valueChanged;
    void valueChanged(VSTGUI::CControl* control) override;

    // --- the kit's operations ------------------------------------------------------
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    void setValue(float x) override;
    void setDefaultValue(float x) override;
    void bounceValue() override;
    bool checkDefaultValue(VSTGUI::CButtonState buttons) override;

    CLASS_METHODS(CValEdit, CTextEdit)

protected:
    // The change a linked slider reported: taken, and snapped to the fine
    // grid when it was one wheel or one fine step.
    void takeSliderValue(float sliderValue);
    // The mouse press before the text edit's own handling; kMouseEventNotImplemented: go on.
    VSTGUI::CMouseEventResult pressBeforeTyping(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

    VSTGUI::CControlListener* ownerListener = nullptr;
    TextParser textParser = nullptr;
    VSTGUI::CControl* slider = nullptr;
    VSTGUI::CControl* reset = nullptr;
    int32_t editingText = 0;   // 1 while the field has the keyboard focus
    bool fixedText = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float fineFactor = 0.1f;   // of the wheel increment
    float previous = 0.0f;
    float last = 0.0f;
    bool dragging = false;
    bool dragEnabled = false;
    bool wheelEnabled = true;
    bool editOnDoubleClickOnly = false;
    VSTGUI::CPoint anchor;
    float pixelsPerUnit = 100.0f;   // vertical pixels for a change of 1.0
};

// Integers 0 to multiplier over the control range ("%.0f"), one per wheel notch.
class CIntegerEdit : public CValEdit
{
public:
    CIntegerEdit(int32_t multiplier, const VSTGUI::CRect& size, VSTGUI::CControlListener* owner, int32_t tag,
                 VSTGUI::CBitmap* background = nullptr);

    float toExternal(float v) const override { return v * float(multiplier) + float(offset); }
    float fromExternal(float x) const override { return (x - float(offset)) / float(multiplier); }
    std::string valueToText(float v) override;

    CLASS_METHODS(CIntegerEdit, CValEdit)

    int32_t multiplier;
    int32_t offset = 0;
};

// Decibels: dB = value x scale - offset, the external value a linear gain.
// A value of exactly 0 shows "off" unless zero is a level (off-at-zero-always
// shows it even then).
class CdBEdit : public CValEdit
{
public:
    using CValEdit::CValEdit;

    float toExternal(float v) const override;
    float fromExternal(float x) const override;
    float toDisplay(float v) const override { return v * scale - offset; }
    float fromDisplay(float d) const override { return (d + offset) / scale; }
    float textToValue(const std::string& text) override;
    std::string valueToText(float v) override;

    CLASS_METHODS(CdBEdit, CValEdit)

    int32_t showUnit = 1;
    bool zeroIsLevel = false;
    bool offAtZeroAlways = false;
    float scale = 48.0f;
    float offset = 24.0f;
};

// A bend from -1 to 1 over the control range (0.5 is no bend).
class CBendEdit : public CValEdit
{
public:
    using CValEdit::CValEdit;

    float toExternal(float v) const override { return 2.0f * v - 1.0f; }
    float fromExternal(float x) const override { return (x + 1.0f) / 2.0f; }

    CLASS_METHODS(CBendEdit, CValEdit)
};

// On/off buttons as one radio group: the clicked button stays on, the others
// go off, and the group listener hears of the button that came on.
class RadioButtons : public VSTGUI::CControlListener
{
public:
    explicit RadioButtons(VSTGUI::CControlListener* listener, bool redraw = true)
        : groupListener(listener), redraw(redraw)
    {
    }

    // The group becomes the button's listener.
    void add(VSTGUI::CControl* button);
    void valueChanged(VSTGUI::CControl* button) override;
    const std::vector<VSTGUI::CControl*>& buttons() const { return members; }

private:
    std::vector<VSTGUI::CControl*> members;
    VSTGUI::CControlListener* groupListener;
    bool redraw;
};
