// The kit's kick button with a hovered look (0 normal, 1 hovered, 2 pressed;
// hovered wins over pressed), hit only where its image is opaque when asked;
// and the tempo buttons, which tell their editor of clicks, double clicks
// and the wheel.
#pragma once

#include "gui/widgets/AlphaHitControl.h"
#include "platform/vstgui/view/CKickButton.h"

class TempoControlTarget;

class CHoverKickButton : public AlphaHitControl<VSTGUI::CKickButton>
{
public:
    using AlphaHitControl<VSTGUI::CKickButton>::AlphaHitControl;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool isHovered() const { return hovered; }

    CLASS_METHODS(CHoverKickButton, CKickButton)

protected:
    bool hovered = false;
};

class CTempoControlButton : public CHoverKickButton
{
public:
    CTempoControlButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                        VSTGUI::CBitmap* background, TempoControlTarget* editor);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CTempoControlButton, CHoverKickButton)

private:
    TempoControlTarget* editor;
};
