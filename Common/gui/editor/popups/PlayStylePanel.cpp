/*
 * Moves the kit-piece views between the kit container and a panel laid over it, and times and
 * places a small popup. show() drives the moves through moveChildren or moveViews, which shift
 * each view by the containers' offset so that it does not jump on screen. The popup side is
 * independent: scheduleInstrumentPopup stores a time that later calls of instrumentPopupDue
 * compare with.
 */
#include "gui/editor/popups/PlayStylePanel.h"

#include <algorithm>

#include "platform/vstgui/view/CView.h"
#include "platform/vstgui/view/CViewContainer.h"

using namespace VSTGUI;

PlayStylePanel::PlayStylePanel(CViewContainer* panelView, CViewContainer* kitView, CView* close, CView* backdropView)
    : panel(panelView), kit(kitView), closeButton(close), backdrop(backdropView)
{
}

void PlayStylePanel::moveChildren(CViewContainer* from, CViewContainer* to, bool keepClose)
{
    if (!from || !to)
        return;
    // The children are collected first because moveViews takes them out of the container, which
    // would shift the indices of a running loop.
    std::vector<CView*> children;
    for (int32_t i = 0; i < from->getNbViews(); ++i)
        if (CView* v = from->getView(i); v && !(keepClose && v == closeButton))
            children.push_back(v);
    moveViews(children, from, to);
}

void PlayStylePanel::moveViews(const std::vector<CView*>& children, CViewContainer* from, CViewContainer* to)
{
    if (!from || !to)
        return;
    // A view keeps its place on screen: shifted by the containers' offset
    // (in frame coordinates: either may sit inside another container).
    CPoint fromOrigin = from->getViewSize().getTopLeft();
    CPoint toOrigin = to->getViewSize().getTopLeft();
    from->localToFrame(fromOrigin);
    to->localToFrame(toOrigin);
    // With from at (100, 50) and to at (40, 20) the shift is (60, 30): a view at x 10 goes to x
    // 70.
    const int32_t dx = int32_t(fromOrigin.x - toOrigin.x);
    const int32_t dy = int32_t(fromOrigin.y - toOrigin.y);
    for (CView* v : children) {
        if (!v || !from->isChild(v))
            continue;
        // removeView with true drops the container's reference, so this extra one keeps the view
        // alive until addView takes it over.
        v->remember();
        from->removeView(v, true);
        CRect r = v->getViewSize();
        r.offset(dx, dy);
        v->setViewSize(r);
        v->setMouseableArea(r);
        to->addView(v);
        ++moves;
    }
}

bool PlayStylePanel::show(bool on)
{
    if (on == open || !panel)
        return false;
    open = on;
    if (backdrop)
        backdrop->setVisible(on);
    panel->setVisible(on);
    // Closing picks its branch from pieceViews again, so the list must not change between empty
    // and non-empty while the panel is open.
    if (on && !pieceViews.empty()) {
        movedIn.clear();
        for (CView* v : pieceViews)
            if (kit && v && kit->isChild(v))
                movedIn.push_back(v);
        moveViews(movedIn, kit, panel);
        // The views just added lie above the close button and would cover it.
        if (closeButton)
            panel->bringToFront(closeButton);
    } else if (on) {
        moveChildren(kit, panel, false);
        if (closeButton)
            panel->bringToFront(closeButton);
    } else if (!pieceViews.empty()) {
        moveViews(movedIn, panel, kit);
        movedIn.clear();
    } else {
        moveChildren(panel, kit, true);
    }
    panel->invalid();
    return true;
}

CRect PlayStylePanel::placeInstrumentPopup(const CRect& sign, const CRect& popup, bool accentMode,
                                           int32_t frameWidth)
{
    const int32_t width = int32_t(popup.getWidth());
    const int32_t height = int32_t(popup.getHeight());
    const int32_t top = int32_t(sign.top) + (accentMode ? kAccentPopupDrop : kPowerhandPopupDrop);
    int32_t left = std::max<int32_t>(int32_t(sign.right) - kPopupLeftOfRight, 0);
    // A popup that would leave the frame opens at the sign's left edge.
    if (left + width > frameWidth)
        left = int32_t(sign.left);
    return CRect(left, top, left + width, top + height);
}

int32_t PlayStylePanel::headerImageOfPart(int32_t partType)
{
    // Part types: 0 intro, 1 verse, 2 bridge, 3 pre-chorus, 4 chorus, 5 outro, 6 fill, 7 ending.
    static const int32_t images[8] = {330, 331, 333, 334, 332, 337, 336, 335};
    return partType >= 0 && partType < 8 ? images[partType] : -1;
}

void PlayStylePanel::scheduleInstrumentPopup(uint32_t now)
{
    // A repeated touch keeps the first time, so the delay does not start again.
    if (popupPending)
        return;
    popupPending = true;
    popupRequested = now;
}

bool PlayStylePanel::instrumentPopupDue(uint32_t now, bool popupVisible)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x100 gives 512, past the 500. While the popup is visible the request stays pending.
    if (!popupPending || popupVisible || now - popupRequested <= kPopupDelay)
        return false;
    popupPending = false;
    return true;
}
