// The program's scroll view: lays its scroll bars out again whenever its size
// changes, drags one or two partner views along when it scrolls, and tells a
// listener before and after each scroll step.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CScrollView.h"

namespace VSTGUI {

class CResizableScrollViewListener
{
public:
    virtual void beforeScroll(CScrollbar* bar) = 0;
    virtual void afterScroll(CScrollbar* bar) = 0;

protected:
    ~CResizableScrollViewListener() = default;
};

class CResizableScrollView : public CScrollView
{
public:
    // The program's style bits of scroll views and browsers.
    enum ProgramStyle : int32_t
    {
        kRowSeparators = 0x20,
        kColumnSeparators = 0x40,
        kHeaderRow = 0x80,
        kAutoHorizontalScrollbar = 0x100,
        kReorderableColumns = 0x200,
    };

    CResizableScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32_t style,
                         int32_t scrollbarWidth = 16, CBitmap* background = nullptr);

    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void recalculateSubViews() override;
    void valueChanged(CControl* control) override;

    void setScrollPartner(CResizableScrollView* partner) { scrollPartner = partner; }
    void setVerticalScrollPartner(CResizableScrollView* partner) { verticalScrollPartner = partner; }
    void setSplitPartners(bool state) { splitPartners = state; }
    void setRaisedVerticalScrollbar(bool state) { raisedVerticalScrollbar = state; }
    void setScrollListener(CResizableScrollViewListener* newListener) { scrollListener = newListener; }
    bool isScrolling() const { return scrolling; }
    int32_t getResizableScrollbarWidth() const { return resizableScrollbarWidth; }
    // Whether a horizontal bar exists and shows (the style bit may switch it).
    bool horizontalBarShown() const;

    CLASS_METHODS_NOCOPY(CResizableScrollView, CScrollView)

protected:
    // Passes one step of the bar of that axis on to a partner.
    static void follow(CResizableScrollView* partner, CScrollbar* bar);

    int32_t resizableScrollbarWidth;
    CResizableScrollView* scrollPartner = nullptr;
    CResizableScrollView* verticalScrollPartner = nullptr;
    bool splitPartners = false;
    bool raisedVerticalScrollbar = false;
    bool scrolling = false;
    CResizableScrollViewListener* scrollListener = nullptr;
};

}  // namespace VSTGUI
