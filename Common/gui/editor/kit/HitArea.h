// The invisible part of a kit pad that decides by an image's alpha whether a
// press landed on the drum, and reports press (value 1) and release (value 0)
// to the pad. Its tag carries the articulation: index × 2048 + 3.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControl.h"

namespace VSTGUI {
class CDrawContext;
class CBitmap;
}

class HitArea : public VSTGUI::CControl
{
public:
    // The low 11 bits of every hit area's tag.
    static constexpr int32_t kTagId = 3;
    static constexpr int32_t kDefaultThreshold = 35;

    static int32_t tagFor(int32_t articulation) { return articulation * 2048 + kTagId; }
    static int32_t articulationOf(int32_t tag) { return (tag >> 11) & 0x7F; }
    // Whether (x, y) of the image (rows from the top) is transparent: outside
    // it, or alpha below threshold. An absent image is transparent everywhere.
    static bool isTransparent(const VSTGUI::CBitmap* image, int x, int y, int32_t threshold);

    HitArea(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* image);

    void setAlphaThreshold(int32_t threshold) { alphaThreshold = threshold; }
    int32_t getAlphaThreshold() const { return alphaThreshold; }
    // Whether the image is opaque at a point of the container's space.
    bool opaqueAt(const VSTGUI::CPoint& where) const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // No buttons never hit; else where the image is opaque.
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;

    CLASS_METHODS(HitArea, CControl)

private:
    int32_t alphaThreshold = kDefaultThreshold;
};
