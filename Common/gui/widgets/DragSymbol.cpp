/*
 * Moves a small view along with the pointer by giving it a new rectangle at each move. A move that
 * finds it hidden or at alpha 0 first takes it out of its parent and adds it again.
 */
#include "gui/widgets/DragSymbol.h"

#include "platform/vstgui/view/CViewContainer.h"

using namespace VSTGUI;

DragSymbol::DragSymbol(const CRect& size, CViewContainer*, CBitmap* image) : CView(size)
{
    setBackground(image);
    setMouseableArea(CRect());
}

CMouseEventResult DragSymbol::onMouseDown(CPoint& where, const CButtonState&)
{
    pressed = 1;
    last = where;
    return kMouseEventHandled;
}

CMouseEventResult DragSymbol::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!isVisible() || getAlphaValue() <= 0.f) {
        if (CViewContainer* parent = getParentView()) {
            ViewCallGuard keep(this);
            // removeView() with true gives up the parent's reference; this extra one replaces it,
            // so addView() receives a living view.
            remember();
            parent->removeView(this, true);
            parent->addView(this);
        }
    }
    setVisible(true);
    // Marks the old area for redraw; the second call after setViewSize() marks the new one.
    invalid();
    CRect moved(where.x, where.y, where.x + size.width(), where.y + size.height());
    setViewSize(moved);
    invalid();
    last = where;
    return kMouseEventHandled;
}

CMouseEventResult DragSymbol::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    pressed = 0;
    return CView::onMouseUp(where, buttons);
}
