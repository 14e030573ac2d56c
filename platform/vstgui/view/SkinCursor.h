// Mouse cursors drawn as skin images (numbers 1001 to 1010): black pixels are
// transparent, the others are drawn; the hot spot lies at the top edge, at
// x = the image's width for 1002, 1005 and 1006 (pointers at their right
// edge), at half the width for 1004, 1007 and 1008, and at 0 for the others.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/draw/CReferenceCounter.h"

namespace VSTGUI {

class CBitmap;
class CFrame;

struct SkinCursor
{
    SharedPointer<CBitmap> image;   // null when the skin has no such image
    CPoint hotSpot;
};

CPoint skinCursorHotSpot(int32_t id, int imageWidth);

// The cursor of skin image id (from skinFolder, else the built-in skin).
SkinCursor makeSkinCursor(int32_t id, const char* skinFolder = nullptr);

// Shows the cursor over the frame; false (cursor unchanged) when the image
// cannot be loaded.
bool setSkinCursor(CFrame* frame, int32_t id, const char* skinFolder = nullptr);

}  // namespace VSTGUI
