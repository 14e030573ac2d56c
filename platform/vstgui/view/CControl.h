// A view with a value: it reports changes to its listener, which tells its
// controls apart by their tag. The value runs from min to max (0 to 1 by
// default); bounceValue keeps it there.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CView.h"

namespace VSTGUI {

// Style bits shared by the controls.
enum CControlStyle : int32_t
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    kLeft = 1 << 3,       // a slider's value grows to the right
    kRight = 1 << 4,      // ... to the left
    kTop = 1 << 5,        // ... downwards
    kBottom = 1 << 6,     // ... upwards
    k3DIn = 1 << 7,
    k3DOut = 1 << 8,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kNoFrame = 1 << 14,
};

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);

    // --- value and range: setters do not clamp (bounceValue does) ---------------
    virtual void setValue(float newValue);
    virtual float getValue() const { return value; }
    virtual void setMin(float minimum) { vmin = minimum; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float maximum) { vmax = maximum; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return vmax - vmin; }
    // The value as 0..1 of the range.
    float getValueNormalized() const;
    void setValueNormalized(float normalized);
    virtual void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float old) { oldValue = old; }
    virtual float getOldValue() const { return oldValue; }
    // The step of one wheel turn.
    virtual void setWheelInc(float increment) { wheelInc = increment; }
    virtual float getWheelInc() const { return wheelInc; }
    // Keeps the value inside min..max.
    virtual void bounceValue();
    // Control with the left button (0x22) sets the default value and reports
    // it (inside an edit); answers whether it did.
    virtual bool checkDefaultValue(CButtonState buttons);

    // --- reporting ------------------------------------------------------------------
    virtual void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    virtual void setListener(CControlListener* newListener) { listener = newListener; }
    // The listener that hears of edits (a control may name another than the one
    // it reports its values to).
    virtual CControlListener* getListener() const { return listener; }
    // Tells the listener that the value changed.
    virtual void valueChanged();
    // An edit by the user: the first begin and the last end reach the frame
    // (with the tag) and the listener; nested pairs count as one.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }

    // A control is dirty while its value differs from the one last drawn.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

    CLASS_METHODS(CControl, CView)

protected:
    // After the value moved from before: reports and redraws when it changed.
    bool reportChange(float before);
    // One wheel turn of distance steps by the wheel increment (a tenth with
    // Shift), kept in range and reported inside an edit.
    bool turnByWheel(float distance, const CButtonState& buttons);
    // The release of a drag a press started: the edit it opened ends.
    CMouseEventResult finishDrag(bool& dragging);
    // Modifier clicks go to the listener first: true when it took the click.
    bool listenerTookModifierClick(const CButtonState& buttons);

    CControlListener* listener;
    int32_t tag;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float defaultValue = 0.5f;
    float oldValue = 1.f;    // differs from value: a new control draws
    float wheelInc = 0.1f;
    int32_t editing = 0;
};

}  // namespace VSTGUI
