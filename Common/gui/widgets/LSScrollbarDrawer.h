// Scroll bars of the program's lists drawn from skin images: the track and the
// thumb each in three parts (start cap, repeated middle, end cap), the thumb
// with an optional grip drawn once at its middle. DropBoxScrollDrawer draws
// the thumb alone, narrowed by a right margin on horizontal bars.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/view/CScrollbar.h"

namespace VSTGUI {
class CBitmap;
}

class LSScrollbarDrawer : public VSTGUI::IScrollbarDrawer
{
public:
    LSScrollbarDrawer(VSTGUI::CBitmap* track, VSTGUI::CBitmap* thumb, int trackEnd, int thumbEnd, int grip);
    LSScrollbarDrawer(int32_t trackImage, int32_t thumbImage, int trackEnd, int thumbEnd, int grip);
    ~LSScrollbarDrawer() override;
    LSScrollbarDrawer(const LSScrollbarDrawer&) = delete;
    LSScrollbarDrawer& operator=(const LSScrollbarDrawer&) = delete;

    void drawScrollbarBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& size, int32_t direction,
                                 VSTGUI::CScrollbar* bar) override;
    void drawScrollbarScroller(VSTGUI::CDrawContext* context, const VSTGUI::CRect& size, int32_t direction,
                               VSTGUI::CScrollbar* bar) override;

    // Draws image along rect (vertical: top to bottom) in three parts: its
    // first `end` pixels, copies of its middle, its last `end` pixels, each cut
    // to the space left. An image not longer than 2 × end + grip is not drawn.
    static void drawThreePart(VSTGUI::CDrawContext* context, VSTGUI::CBitmap* image, const VSTGUI::CRect& rect,
                              bool vertical, int end, int grip = 0);

    void setThumbOffset(int pixels) { thumbOffset = pixels; }

protected:
    // The rectangle the pieces are drawn in.
    virtual VSTGUI::CRect pieceRect(const VSTGUI::CRect& size, bool /*vertical*/) const { return size; }

    VSTGUI::CBitmap* trackImage = nullptr;   // one reference each
    VSTGUI::CBitmap* thumbImage = nullptr;
    int trackEnd;
    int thumbEnd;
    int thumbOffset = 0;
    int grip;
};

class DropBoxScrollDrawer : public LSScrollbarDrawer
{
public:
    DropBoxScrollDrawer(int32_t trackImage, int32_t thumbImage, int rightMargin);

    void drawScrollbarBackground(VSTGUI::CDrawContext*, const VSTGUI::CRect&, int32_t, VSTGUI::CScrollbar*) override {}

protected:
    VSTGUI::CRect pieceRect(const VSTGUI::CRect& size, bool vertical) const override;

private:
    int rightMargin;
};
