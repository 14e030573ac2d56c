// The scroll bar of a scroll view: a track with a scroller whose length shows
// the visible part of the content and whose place the value (0..1). Dragging
// the scroller or pressing the track moves the value; a drawer may draw the
// track and the scroller instead of the plain colours.
#pragma once

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControl.h"

namespace VSTGUI {

class CScrollbar;

class IScrollbarDrawer
{
public:
    virtual ~IScrollbarDrawer() = default;
    virtual void drawScrollbarBackground(CDrawContext* context, const CRect& size, int32_t direction,
                                         CScrollbar* bar) = 0;
    virtual void drawScrollbarScroller(CDrawContext* context, const CRect& size, int32_t direction,
                                       CScrollbar* bar) = 0;
};

class CScrollbar : public CControl
{
public:
    enum ScrollbarDirection : int32_t
    {
        kHorizontal = 0,
        kVertical = 1,
    };
    static constexpr int kDefaultMinScrollerLength = 10;   // pixels

    // scrollSize: the content; the visible part is set with setVisibleSize.
    CScrollbar(const CRect& size, CControlListener* listener, int32_t tag, ScrollbarDirection direction,
               const CRect& scrollSize);
    CScrollbar(const CScrollbar& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

    ScrollbarDirection getDirection() const { return direction; }
    void setScrollSize(const CRect& content);
    const CRect& getScrollSize() const { return scrollSize; }
    void setVisibleSize(const CRect& visible);
    const CRect& getVisibleSize() const { return visibleSize; }
    // Room left free around the track (pixels on each side).
    void setInsets(const CRect& insets);
    const CRect& getInsets() const { return insets; }
    void setMinScrollerLength(int pixels) { minScrollerLength = pixels; }
    // Not owned.
    void setDrawer(IScrollbarDrawer* newDrawer) { drawer = newDrawer; setDirty(); }
    IScrollbarDrawer* getDrawer() const { return drawer; }
    void setFrameColor(const CColor& color) { frameColor = color; setDirty(); }
    void setScrollerColor(const CColor& color) { scrollerColor = color; setDirty(); }
    void setBackgroundColor(const CColor& color) { backgroundColor = color; setDirty(); }
    // Content pixels per wheel step.
    void setWheelStep(int pixels) { wheelStep = pixels; }

    // The track and the scroller for the current value, in the view's space.
    CRect trackRect() const;
    CRect scrollerRect() const;
    // The user drags the scroller.
    bool isDraggingScroller() const { return dragging; }

    CLASS_METHODS(CScrollbar, CControl)

protected:
    int scrollerLength() const;
    // The value that puts the scroller's start at position (pixels along the track).
    float valueAt(int scrollerStart) const;

    ScrollbarDirection direction;
    CRect scrollSize;
    CRect visibleSize;
    CRect insets;
    int minScrollerLength = kDefaultMinScrollerLength;
    int wheelStep = 16;
    IScrollbarDrawer* drawer = nullptr;
    CColor frameColor = kBlackCColor;
    CColor scrollerColor = MakeCColor(120, 120, 120);
    CColor backgroundColor = MakeCColor(210, 210, 210);

    bool dragging = false;
    int grabOffset = 0;   // pointer minus scroller start (pixels)
};

}  // namespace VSTGUI
