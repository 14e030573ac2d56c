/*
 * Draws a level meter from two pictures: the unlit one over the whole area, then the lit one over
 * the part the level reaches. The shown level rises at once but falls by at most decreaseValue per
 * draw, so draw() keeps state in shownValue and marks the view dirty until the fall is over.
 */
#include "platform/vstgui/view/CVuMeter.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style)
    : CControl(size), onBitmap(onBitmap), offBitmap(offBitmap), nbLed(nbLed), style(style)
{
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
}

CVuMeter::CVuMeter(const CVuMeter& other)
    : CControl(other)
    , onBitmap(other.onBitmap)
    , offBitmap(other.offBitmap)
    , nbLed(other.nbLed)
    , style(other.style)
    , decreaseValue(other.decreaseValue)
{
    // The copy shares the pictures and takes its own references, matching the forgets in the
    // destructor. The falling level is not carried over.
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
}

CVuMeter::~CVuMeter()
{
    if (onBitmap)
        onBitmap->forget();
    if (offBitmap)
        offBitmap->forget();
}

void CVuMeter::draw(CDrawContext* context)
{
    bounceValue();
    const float level = std::clamp(getValueNormalized(), 0.f, 1.f);
    // With shownValue 0.8, a level of 0.2 and a decrease of 0.1, this draw shows 0.7.
    shownValue = std::max(level, shownValue - decreaseValue);
    const int leds = std::max(1, nbLed);
    // Rounds to whole segments: 0.36 of 10 gives floor(4.1) = 4, so 0.4 is lit. The minimum of one
    // segment prevents a division by zero.
    const float lit = std::floor(shownValue * static_cast<float>(leds) + 0.5f) / static_cast<float>(leds);
    if (offBitmap)
        offBitmap->draw(context, size);
    if (onBitmap) {
        CRect litArea = size;
        if (style & kHorizontal) {
            litArea.right = size.left + static_cast<int>(std::lround(lit * size.width()));
            if (!litArea.isEmpty())
                onBitmap->draw(context, litArea);
        } else {
            litArea.top = size.bottom - static_cast<int>(std::lround(lit * size.height()));
            // The lit part grows from the bottom, and the offset skips the picture's upper rows to
            // keep it aligned: at height 100 and 0.4 lit, drawing starts at row 60.
            if (!litArea.isEmpty())
                onBitmap->draw(context, litArea, CPoint(0, litArea.top - size.top));
        }
    }
    setDirty(false);
    // Still falling: draw again at the next idle.
    if (shownValue > level)
        CView::setDirty(true);
}

}  // namespace VSTGUI
