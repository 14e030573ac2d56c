// The small picture that follows the pointer while something is dragged:
// shown and brought back into its parent at the first move, placed with its
// top left corner at the pointer. It takes no clicks itself.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/CView.h"

namespace VSTGUI {
class CViewContainer;
}

class DragSymbol : public VSTGUI::CView
{
public:
    DragSymbol(const VSTGUI::CRect& size, VSTGUI::CViewContainer* parent, VSTGUI::CBitmap* image);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(DragSymbol, CView)

private:
    int32_t pressed = 0;
    VSTGUI::CPoint last;
};
