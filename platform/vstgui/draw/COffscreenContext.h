// A drawing context over a picture of its own: views draw into it and copy
// the result, often partly transparent (drag ghosts, grey sheets, composed
// tooltips).
#pragma once

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"

namespace VSTGUI {

class COffscreenContext : public CDrawContext
{
public:
    // A picture of that size, first filled with the background colour
    // (transparent by default).
    COffscreenContext(int width, int height, const CColor& background = kTransparentCColor);
    ~COffscreenContext() override;

    // The picture drawn so far (the context holds it; remember() to keep it).
    CBitmap* getBitmap() const { return bitmap; }

    // Copies the picture from srcOffset on into destRect of another context,
    // with alpha 0 (nothing) to 1 (190 / 255.f for the kit's drag ghosts).
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint(), float alpha = 1.f);

private:
    COffscreenContext(CBitmap* picture, const CColor& background);

    CBitmap* bitmap;   // the creating reference
};

}  // namespace VSTGUI
