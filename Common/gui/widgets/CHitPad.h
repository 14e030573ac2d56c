// An invisible click area over pictures. Mode 0 leaves the value, 1 sets it
// from the vertical position, 2 from the horizontal one (vertical when 0 px
// wide). With the wheel enabled, a step reports with kWheelUp or kWheelDown
// as its last buttons.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControl.h"

class CHitPad : public VSTGUI::CControl
{
public:
    static constexpr int32_t kWheelUp = 0x40000000;     // last buttons after a wheel step up
    static constexpr int32_t kWheelDown = 0x20000000;

    CHitPad(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);
    CHitPad(const CHitPad& other) = default;

    void setPositionMode(int32_t mode) { positionMode = mode; }
    int32_t getPositionMode() const { return positionMode; }
    void setWheelEnabled(bool on) { wheel = on; }
    int32_t getLastButtons() const { return lastButtons; }
    int32_t spare = 0;

    void draw(VSTGUI::CDrawContext*) override { setDirty(false); }
    bool isDirty() const override { return false; }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CHitPad, CControl)

private:
    int32_t positionMode = 0;
    int32_t lastButtons = 0;
    bool wheel = false;
};
