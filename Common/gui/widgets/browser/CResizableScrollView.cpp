// The program's scroll view.
#include "gui/widgets/browser/CResizableScrollView.h"

namespace VSTGUI {

// Keeps its own copy of the bar width because every later layout in recalculateSubViews is worked
// out from it.
CResizableScrollView::CResizableScrollView(const CRect& rect, const CRect& containerSize, CFrame* frame,
                                           int32_t style, int32_t scrollbarWidth, CBitmap* background)
    : CScrollView(rect, containerSize, frame, style, scrollbarWidth, background),
      resizableScrollbarWidth(scrollbarWidth)
{
}

bool CResizableScrollView::horizontalBarShown() const
{
    return horizontalBar && (style & kHorizontalScrollbar) && horizontalBar->isVisible();
}

void CResizableScrollView::setViewSize(const CRect& rect, bool invalidate)
{
    if (!checkGUIThread("setViewSize"))
        return;
    // The new size has to be stored first, since recalculateSubViews reads it to place the bars
    // and the content.
    CViewContainer::setViewSize(rect, invalidate);
    setContainerSize(getContainerSize(), true);
    recalculateSubViews();
}

void CResizableScrollView::recalculateSubViews()
{
    const int w = size.width();
    const int h = size.height();
    const int s = resizableScrollbarWidth;
    const bool horizontal = horizontalBarShown();
    const bool vertical = verticalBar && (style & kVerticalScrollbar);
    if (horizontalBar) {
        const CRect bar(0, h - s, vertical ? w - s : w, h);
        horizontalBar->setViewSize(bar);
        horizontalBar->setMouseableArea(bar);
    }
    if (verticalBar) {
        // A raised bar starts two pixels above the view's top edge. Where both bars show, each
        // stops short of the corner they would share.
        const CRect bar(w - s, raisedVerticalScrollbar ? -2 : 0, w, horizontal ? h - s : h);
        verticalBar->setViewSize(bar);
        verticalBar->setMouseableArea(bar);
    }
    // A framed view of 200 by 100 with only a vertical bar of 16 gets the content (1, 1, 184, 99).
    CRect content = (style & kDontDrawFrame) ? CRect(0, 0, w, h) : CRect(1, 1, w - 1, h - 1);
    if (vertical)
        content.right = w - s;
    if (horizontal)
        content.bottom = h - s;
    container->setViewSize(content);
    container->setMouseableArea(content);
    container->setScrollOffset(container->getScrollOffset());
    updateScrollbars();
}

void CResizableScrollView::follow(CResizableScrollView* partner, CScrollbar* bar)
{
    // Two views may be partners of each other: the one that began the step is still scrolling, so
    // the step does not come back to it.
    if (!partner || partner->scrolling)
        return;
    CScrollbar* own = bar->getTag() == kHorizontalScrollbarTag ? partner->horizontalBar : partner->verticalBar;
    if (!own)
        return;
    own->setValue(bar->getValue());
    own->invalid();
    // Calling the partner's own handler moves its content, tells its listener and passes the step
    // on to its partners.
    partner->valueChanged(own);
}

void CResizableScrollView::valueChanged(CControl* control)
{
    if (scrolling)
        return;
    auto* bar = dynamic_cast<CScrollbar*>(control);
    if (scrollListener && bar)
        scrollListener->beforeScroll(bar);
    scrolling = true;
    CScrollView::valueChanged(control);
    if (bar) {
        // Unsplit, one partner follows both axes; split, scrollPartner takes the horizontal steps
        // and verticalScrollPartner the vertical ones.
        if (!splitPartners)
            follow(scrollPartner, bar);
        else
            follow(bar->getTag() == kHorizontalScrollbarTag ? scrollPartner : verticalScrollPartner, bar);
    }
    if (scrollListener && bar)
        scrollListener->afterScroll(bar);
    // Cleared last, so a scroll that afterScroll triggers on this view is ignored.
    scrolling = false;
}

}  // namespace VSTGUI
