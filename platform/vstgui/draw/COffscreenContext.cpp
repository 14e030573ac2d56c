/*
 * Pairs a drawing context with a bitmap it creates itself, so that the result can be copied into
 * another context. Two references are held on the bitmap: the creating one here and another in the
 * base class.
 */
#include "platform/vstgui/draw/COffscreenContext.h"

namespace VSTGUI {

namespace {
// The bitmap is made before the context that draws into it.
CBitmap* makePicture(int width, int height)
{
    return new CBitmap(width, height);
}
}  // namespace

COffscreenContext::COffscreenContext(int width, int height, const CColor& background)
    : COffscreenContext(makePicture(width, height), background)
{
}

COffscreenContext::COffscreenContext(CBitmap* picture, const CColor& background)
    : CDrawContext(picture), bitmap(picture)
{
    if (background.alpha != 0) {
        // The fill colour is only borrowed for the background, so the context starts with its
        // usual one.
        const CColor keep = getFillColor();
        setFillColor(background);
        fillRect(CRect(0, 0, getWidth(), getHeight()));
        setFillColor(keep);
    }
}

COffscreenContext::~COffscreenContext()
{
    // Gives back the creating reference only; the base destructor runs afterwards and still has
    // its own to release.
    bitmap->forget();
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset, float alpha)
{
    if (!dest)
        return;
    // Pending drawing must reach the surface before it is read as a source.
    flush();
    dest->drawBitmap(bitmap, destRect, srcOffset, alpha);
}

}  // namespace VSTGUI
