// A toggle: a left click switches the value between 0 and 1. Its picture
// holds the off look above the on look.
#pragma once

#include "platform/vstgui/view/CControl.h"

namespace VSTGUI {

class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = 0);
    COnOffButton(const COnOffButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    int32_t getStyle() const { return style; }
    void setStyle(int32_t newStyle) { style = newStyle; }

    CLASS_METHODS(COnOffButton, CControl)

protected:
    int32_t style;
};

}  // namespace VSTGUI
