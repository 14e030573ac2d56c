// A view that shows part of a larger content through a scroll container, with
// optional horizontal (tag 0) and vertical (tag 1) scroll bars along its
// bottom and right edges. Views added to the scroll view go into the content;
// their sizes are given in content coordinates and stay so while it scrolls.
// The wheel goes to the view under the pointer first, then scrolls.
#pragma once

#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CViewContainer.h"

namespace VSTGUI {

// The content of a scroll view: children in content coordinates, shown from
// the scroll offset on.
class CScrollContainer : public CViewContainer
{
public:
    CScrollContainer(const CRect& size, const CRect& containerSize);

    void setContainerSize(const CRect& containerSize);
    const CRect& getContainerSize() const { return containerSize; }
    // The content point shown at the top-left corner, kept between 0 and the
    // content's size less the visible size.
    void setScrollOffset(const CPoint& offset, bool redraw = true);
    const CPoint& getScrollOffset() const { return offset; }
    CPoint maxScrollOffset() const;
    CPoint getChildOffset() const override { return size.getTopLeft() - offset; }

    CLASS_METHODS_NOCOPY(CScrollContainer, CViewContainer)

private:
    CRect containerSize;
    CPoint offset;
};

class CScrollView : public CViewContainer, public CControlListener
{
public:
    // Style bits; the program's own scroll views use the bits from 0x20 on.
    enum Style : int32_t
    {
        kHorizontalScrollbar = 1 << 1,
        kVerticalScrollbar = 1 << 2,
        kDontDrawFrame = 1 << 3,
        kAutoDragScrolling = 1 << 4,   // a drag near an edge scrolls
    };
    static constexpr int32_t kHorizontalScrollbarTag = 0;
    static constexpr int32_t kVerticalScrollbarTag = 1;

    // The frame argument is not needed (the view learns its frame when attached).
    CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32_t style,
                int32_t scrollbarWidth = 16, CBitmap* background = nullptr);

    // --- the content -----------------------------------------------------------------
    bool addView(CView* view) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    // keepVisibleArea: the scroll offset stays (as far as the new size allows);
    // else it goes back to the start.
    void setContainerSize(const CRect& containerSize, bool keepVisibleArea = false);
    const CRect& getContainerSize() const;
    void setScrollOffset(const CPoint& offset, bool redraw = true);
    CPoint getScrollOffset() const;
    void resetScrollOffset() { setScrollOffset(CPoint()); }
    // Scrolls as little as needed to show the rectangle (content coordinates).
    void makeRectVisible(const CRect& rect);
    // Content pixels per wheel step.
    void setWheelStep(int pixels) { wheelStep = pixels; }

    CScrollContainer* getScrollContainer() const { return container; }
    CScrollbar* getHorizontalScrollbar() const { return horizontalBar; }
    CScrollbar* getVerticalScrollbar() const { return verticalBar; }
    int32_t getStyle() const { return style; }
    int32_t getScrollbarWidth() const { return scrollbarWidth; }
    void setFrameColor(const CColor& color) { frameColor = color; setDirty(); }

    // Lays the content and the scroll bars out over the view's size.
    virtual void recalculateSubViews();
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    // The scroll bars report here.
    void valueChanged(CControl* control) override;

    CLASS_METHODS_NOCOPY(CScrollView, CViewContainer)

protected:
    // The scroll bars follow the content's size and offset.
    void updateScrollbars();

    CScrollContainer* container = nullptr;
    CScrollbar* horizontalBar = nullptr;
    CScrollbar* verticalBar = nullptr;
    int32_t style;
    int32_t scrollbarWidth;
    int wheelStep = 16;
    CColor frameColor = kBlackCColor;
};

}  // namespace VSTGUI
