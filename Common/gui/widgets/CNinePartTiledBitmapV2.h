// A nine-part frame picture that holds several looks stacked vertically;
// draw() shows the one that the offset's y selects.
#pragma once

#include "platform/vstgui/draw/CNinePartTiledBitmap.h"

class CNinePartTiledBitmapV2 : public VSTGUI::CNinePartTiledBitmap
{
public:
    // From the built-in resources only. frameCount below 1 counts as 1.
    CNinePartTiledBitmapV2(const VSTGUI::CResourceDescription& description, const PartOffsets& offsets,
                           int frameCount);

    int getFrameCount() const { return frameCount; }
    // The image height divided by the frame count (integer division).
    int getFrameHeight() const { return frameHeight; }

    // Draws the frame starting at offset.y (frame index x frame height) by nine
    // parts over rect; alpha 0 to 1, drawn as the byte alpha x 255 + 0.5.
    void draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset = VSTGUI::CPoint(),
              float alpha = 1.f) override;

private:
    int frameCount;
    int frameHeight;
};
