// Kick buttons that report 1 at the press and 0 at the release without an
// edit gesture (CDelKickButton), and the variant that takes moves and leaves
// leaving to the kit (CMouseDownKickButton).
#pragma once

#include "platform/vstgui/view/CKickButton.h"

// Reports 1 at the press and 0 at the release, wherever the release happens;
// no edit gesture.
class CDelKickButton : public VSTGUI::CKickButton
{
public:
    using CKickButton::CKickButton;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CDelKickButton, CKickButton)
};

// As CDelKickButton for the press and the release, but moves are taken and
// ignored and leaving is the kit's. Its type test names the kit's kick button
// as its base.
class CMouseDownKickButton : public CDelKickButton
{
public:
    using CDelKickButton::CDelKickButton;

    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CMouseDownKickButton, CKickButton)
};
