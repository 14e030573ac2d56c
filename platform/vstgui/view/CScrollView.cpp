#include "platform/vstgui/view/CScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CDrawContext.h"

namespace VSTGUI {

// --- the content ---------------------------------------------------------------------------

CScrollContainer::CScrollContainer(const CRect& size, const CRect& containerSize)
    : CViewContainer(size), containerSize(containerSize)
{
    setTransparency(true);
    setAutosizingEnabled(false);
}

void CScrollContainer::setContainerSize(const CRect& newSize)
{
    containerSize = newSize;
    setScrollOffset(offset, true);
}

CPoint CScrollContainer::maxScrollOffset() const
{
    return CPoint(std::max(0, containerSize.width() - size.width()), std::max(0, containerSize.height() - size.height()));
}

void CScrollContainer::setScrollOffset(const CPoint& wanted, bool redraw)
{
    const CPoint most = maxScrollOffset();
    const CPoint clamped(std::clamp(wanted.x, 0, most.x), std::clamp(wanted.y, 0, most.y));
    if (clamped == offset)
        return;
    offset = clamped;
    if (redraw)
        invalid();
}

// --- the scroll view ---------------------------------------------------------------------------

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, CFrame*, int32_t style,
                         int32_t scrollbarWidth, CBitmap* background)
    : CViewContainer(size, background), style(style), scrollbarWidth(scrollbarWidth)
{
    setAutosizingEnabled(false);   // the scroll view lays its parts out itself
    container = new CScrollContainer(CRect(0, 0, size.width(), size.height()), containerSize);
    addChild(container);
    if (style & kHorizontalScrollbar) {
        horizontalBar = new CScrollbar(CRect(), this, kHorizontalScrollbarTag, CScrollbar::kHorizontal, containerSize);
        addChild(horizontalBar);
    }
    if (style & kVerticalScrollbar) {
        verticalBar = new CScrollbar(CRect(), this, kVerticalScrollbarTag, CScrollbar::kVertical, containerSize);
        addChild(verticalBar);
    }
    recalculateSubViews();
}

void CScrollView::recalculateSubViews()
{
    const int w = size.width();
    const int h = size.height();
    const int s = scrollbarWidth;
    if (horizontalBar) {
        const CRect bar(0, h - s, verticalBar ? w - s : w, h);
        horizontalBar->setViewSize(bar);
        horizontalBar->setMouseableArea(bar);
    }
    if (verticalBar) {
        const CRect bar(w - s, 0, w, horizontalBar ? h - s : h);
        verticalBar->setViewSize(bar);
        verticalBar->setMouseableArea(bar);
    }
    CRect content = (style & kDontDrawFrame) ? CRect(0, 0, w, h) : CRect(1, 1, w - 1, h - 1);
    if (verticalBar)
        content.right = w - s;
    if (horizontalBar)
        content.bottom = h - s;
    container->setViewSize(content);
    container->setMouseableArea(content);
    container->setScrollOffset(container->getScrollOffset());
    updateScrollbars();
}

void CScrollView::setViewSize(const CRect& rect, bool invalidate)
{
    if (rect == size || !checkGUIThread("setViewSize"))
        return;
    CViewContainer::setViewSize(rect, invalidate);
    recalculateSubViews();
}

void CScrollView::updateScrollbars()
{
    const CRect& content = container->getContainerSize();
    const CPoint most = container->maxScrollOffset();
    const CPoint offset = container->getScrollOffset();
    if (horizontalBar) {
        horizontalBar->setScrollSize(content);
        horizontalBar->setVisibleSize(container->getViewSize());
        horizontalBar->setValue(most.x > 0 ? static_cast<float>(offset.x) / static_cast<float>(most.x) : 0.f);
        horizontalBar->invalid();
    }
    if (verticalBar) {
        verticalBar->setScrollSize(content);
        verticalBar->setVisibleSize(container->getViewSize());
        verticalBar->setValue(most.y > 0 ? static_cast<float>(offset.y) / static_cast<float>(most.y) : 0.f);
        verticalBar->invalid();
    }
}

bool CScrollView::addView(CView* view)
{
    return container->addView(view);
}

bool CScrollView::addView(CView* view, CView* before)
{
    return container->addView(view, before);
}

bool CScrollView::removeView(CView* view, bool withForget)
{
    if (container->isChild(view))
        return container->removeView(view, withForget);
    return CViewContainer::removeView(view, withForget);
}

bool CScrollView::removeAll(bool withForget)
{
    return container->removeAll(withForget);
}

void CScrollView::setContainerSize(const CRect& containerSize, bool keepVisibleArea)
{
    container->setContainerSize(containerSize);
    if (!keepVisibleArea)
        container->setScrollOffset(CPoint());
    updateScrollbars();
}

const CRect& CScrollView::getContainerSize() const
{
    return container->getContainerSize();
}

void CScrollView::setScrollOffset(const CPoint& offset, bool redraw)
{
    container->setScrollOffset(offset, redraw);
    updateScrollbars();
}

CPoint CScrollView::getScrollOffset() const
{
    return container->getScrollOffset();
}

void CScrollView::makeRectVisible(const CRect& rect)
{
    const CRect visible = container->getViewSize();
    CPoint offset = container->getScrollOffset();
    if (rect.top < offset.y || rect.height() > visible.height())
        offset.y = rect.top;
    else if (rect.bottom > offset.y + visible.height())
        offset.y = rect.bottom - visible.height();
    if (rect.left < offset.x || rect.width() > visible.width())
        offset.x = rect.left;
    else if (rect.right > offset.x + visible.width())
        offset.x = rect.right - visible.width();
    setScrollOffset(offset);
}

void CScrollView::valueChanged(CControl* control)
{
    const CPoint most = container->maxScrollOffset();
    CPoint offset = container->getScrollOffset();
    if (control == horizontalBar)
        offset.x = static_cast<int>(std::lround(control->getValue() * most.x));
    else if (control == verticalBar)
        offset.y = static_cast<int>(std::lround(control->getValue() * most.y));
    else
        return;
    container->setScrollOffset(offset);
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    if (CViewContainer::onWheel(where, axis, distance, buttons))
        return true;
    if (!mouseEnabled)
        return false;
    const CPoint most = container->maxScrollOffset();
    CPoint offset = container->getScrollOffset();
    const int step = static_cast<int>(std::lround(distance * static_cast<float>(wheelStep)));
    if (axis == kMouseWheelAxisY && most.y > 0)
        offset.y -= step;
    else if (most.x > 0)
        offset.x -= step;
    else
        return false;
    setScrollOffset(offset);
    return true;
}

void CScrollView::onDragMove(CDragContainer* drag, const CPoint& where)
{
    CViewContainer::onDragMove(drag, where);
    if (!(style & kAutoDragScrolling))
        return;
    constexpr int kEdge = 10;   // pixels from an edge where a drag scrolls
    const CPoint p = toChildSpace(where);
    const CRect visible = container->getViewSize();
    CPoint offset = container->getScrollOffset();
    if (p.y < visible.top + kEdge)
        offset.y -= wheelStep;
    else if (p.y >= visible.bottom - kEdge)
        offset.y += wheelStep;
    if (p.x < visible.left + kEdge)
        offset.x -= wheelStep;
    else if (p.x >= visible.right - kEdge)
        offset.x += wheelStep;
    setScrollOffset(offset);
}

void CScrollView::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawBackgroundRect(context, updateRect);
    if (!(style & kDontDrawFrame)) {
        context->setLineWidth(1);
        context->setFrameColor(frameColor);
        context->drawRect(size);
    }
}

}  // namespace VSTGUI
