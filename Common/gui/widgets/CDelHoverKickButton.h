// A CDelKickButton with a hovered look.
#pragma once

#include "gui/widgets/CDelKickButton.h"

// Three looks: 0 normal, 1 hovered, 2 pressed; hovered wins over pressed.
class CDelHoverKickButton : public CDelKickButton
{
public:
    using CDelKickButton::CDelKickButton;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool isHovered() const { return hovered; }

    CLASS_METHODS(CDelHoverKickButton, CDelKickButton)

protected:
    bool hovered = false;
};
