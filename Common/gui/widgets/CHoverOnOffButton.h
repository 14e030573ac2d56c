// The kit's toggle with hovered looks: four looks of a quarter image each,
// 0 off, 1 off hovered, 2 on, 3 on hovered; hit only where its image is
// opaque when asked.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/COnOffButton.h"

class CHoverOnOffButton : public VSTGUI::COnOffButton
{
public:
    using COnOffButton::COnOffButton;

    void setAlphaThreshold(uint8_t threshold) { alphaThreshold = threshold; }
    void setOnThreshold(float threshold) { onThreshold = threshold; }
    // The look shown now.
    int frameIndex() const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;

    CLASS_METHODS(CHoverOnOffButton, COnOffButton)

protected:
    bool hovered = false;
    uint8_t alphaThreshold = 0;
    float onThreshold = 0.f;
};
