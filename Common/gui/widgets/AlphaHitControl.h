// A control (or container) drawn from an image that is hit only where its
// image is not transparent: with a threshold above 0, a point inside the view
// hits when the background's alpha there reaches the threshold (points
// outside the image count as transparent); otherwise the mouseable area.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CView.h"

template <class T>
class AlphaHitControl : public T
{
public:
    using T::T;

    void setAlphaThreshold(int32_t threshold) { alphaThreshold = threshold; }
    int32_t getAlphaThreshold() const { return alphaThreshold; }

    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override
    {
        VSTGUI::CBitmap* image = this->getBackground();
        if (alphaThreshold > 0 && image && this->getViewSize().pointInside(where))
            return alphaAt(image, where.x - this->getViewSize().left, where.y - this->getViewSize().top)
                >= alphaThreshold;
        return T::hitTest(where, buttons);
    }

    // The image's alpha at a point of the image (0 outside it).
    static int32_t alphaAt(VSTGUI::CBitmap* image, int x, int y)
    {
        if (!image || x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight())
            return 0;
        return image->getAlpha(x, y);
    }

protected:
    int32_t alphaThreshold = 0;
};
