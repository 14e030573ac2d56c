// The bar the user drags to change the height of the browser's filter area.
// Its value is 1 while a drag runs; position is its top in the parent's
// coordinates while dragging.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControl.h"

class VerticalDivider : public VSTGUI::CControl
{
public:
    VerticalDivider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                    VSTGUI::CBitmap* background);
    VerticalDivider(const VerticalDivider& other) = default;

    int32_t getPosition() const { return position; }
    int32_t getGrabOffset() const { return grabOffset; }

    // The background across the full width, at its own height, centred.
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(VerticalDivider, CControl)

private:
    void setCursor(VSTGUI::CCursorType type);

    int32_t grabOffset = 0;   // pixels from the divider's top to the grab point
    int32_t position;         // pixels, parent coordinates
};
