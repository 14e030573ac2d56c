// The film strip of kit pads.
#include "gui/editor/kit/PadAnimation.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

PadAnimation::PadAnimation(const CRect& rect, CBitmap* strip, int frameHeight) : CControl(rect, nullptr, 0, strip)
{
    heightOfOneImage = frameHeight;
    setMouseableArea(CRect());
}

int PadAnimation::frameFor(float value, int frames)
{
    if (!(value >= 0.f) || frames < 1)
        return 0;
    const int frame = static_cast<int>(static_cast<float>(frames) * value - 0.5f);
    return std::clamp(frame, 0, frames - 1);
}

int PadAnimation::frameCount() const
{
    const CBitmap* strip = getBackground();
    if (!strip || heightOfOneImage < 1)
        return 0;
    return strip->getHeight() / heightOfOneImage;
}

int PadAnimation::currentFrame() const
{
    return frameFor(value, frameCount());
}

void PadAnimation::draw(CDrawContext* context)
{
    if (CBitmap* strip = getBackground()) {
        const CPoint offset(0, currentFrame() * heightOfOneImage);
        // A transparent strip blends over what lies below; a plain one covers it
        // (the pictures carry their own alpha either way).
        strip->draw(context, size, offset);
    }
    setDirty(false);
}
