/*
 * Maps the knob's value to a frame number and draws that frame by moving the picture's source
 * offset down by whole frames.
 */
#include "platform/vstgui/view/CAnimKnob.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     int heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    setNumSubPixmaps(subPixmaps);
    setHeightOfOneImage(heightOfOneImage);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    // The height comes first because the count divides by it; no picture or a zero height gives 0
    // frames, which currentFrame answers with frame 0.
    autoComputeHeightOfOneImage();
    setNumSubPixmaps(background && heightOfOneImage > 0 ? background->getHeight() / heightOfOneImage : 0);
}

int32_t CAnimKnob::currentFrame() const
{
    if (subPixmaps <= 1)
        return 0;
    float position = std::clamp(getValueNormalized(), 0.f, 1.f);
    if (inverseBitmap)
        position = 1.f - position;
    // Rounds to the nearest frame: with 5 frames, 0.6 gives 0.6 * 4 + 0.5 = 2.9, cut to frame 2.
    return std::clamp(static_cast<int32_t>(position * static_cast<float>(subPixmaps - 1) + 0.5f), 0, subPixmaps - 1);
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, CPoint(offset.x, offset.y + currentFrame() * heightOfOneImage));
    setDirty(false);
}

}  // namespace VSTGUI
