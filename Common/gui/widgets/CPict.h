// The plain pictures: a control that draws its background image and tells
// its listener of a press (CControlPict), and a static picture that takes no
// clicks and draws at its own opacity (CPict).
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControl.h"

// A control that draws its background image; a press tells its listener.
class CControlPict : public VSTGUI::CControl
{
public:
    CControlPict(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                 VSTGUI::CBitmap* background);
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CControlPict, CControl)
};

// A static picture, hidden at value 0; takes no clicks. Its opacity is the
// view's alpha (set and read through it, so alpha animations start from it):
// drawn at it in steps of 1/255 with the transparency flag, else opaque.
class CPict : public CControlPict
{
public:
    CPict(const VSTGUI::CRect& size, VSTGUI::CBitmap* background);
    void draw(VSTGUI::CDrawContext* context) override;
    CLASS_METHODS(CPict, CControlPict)
};
