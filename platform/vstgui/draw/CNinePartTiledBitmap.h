// A frame picture drawn at any size: its four corners (sized by the part
// offsets) are drawn once, its edges and centre repeated as tiles.
#pragma once

#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

class CNinePartTiledBitmap : public CBitmap
{
public:
    // Widths of the left and right parts and heights of the top and bottom ones.
    struct PartOffsets
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        constexpr bool operator==(const PartOffsets&) const = default;
    };

    CNinePartTiledBitmap(const CResourceDescription& description, const PartOffsets& offsets,
                         const char* folder = nullptr);

    const PartOffsets& getPartOffsets() const { return partOffsets; }
    void setPartOffsets(const PartOffsets& offsets) { partOffsets = offsets; }

    // Draws the whole picture by nine parts over rect; offset is not used.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(), float alpha = 1.f) override;

protected:
    // Nine parts of source (a part of this picture) over dest, in the order
    // top-left, top, top-right, left, centre, right, bottom-left, bottom,
    // bottom-right. Corners keep the offsets' size, edges and centre take what
    // lies between (each part's edges put in ascending order where the offsets
    // overlap); each destination part is filled with tiles of its source part,
    // cut at its edges; empty parts are skipped.
    void drawParts(CDrawContext* context, const CRect& source, const CRect& dest, float alpha);

private:
    PartOffsets partOffsets;
};

// The nine parts of a rectangle cut by the offsets, in drawing order.
void ninePartRects(const CRect& rect, const CNinePartTiledBitmap::PartOffsets& offsets, CRect parts[9]);

}  // namespace VSTGUI
