/*
 * Turns a numbered skin picture into a mouse cursor and sets it on a frame. The picture is loaded,
 * copied pixel by pixel with black made transparent, and paired with a hot spot chosen from its
 * number and width. A picture that cannot be loaded leaves the image null, which is how the setter
 * knows to leave the frame alone.
 */
#include "platform/vstgui/view/SkinCursor.h"

#include <cairo.h>

#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"
#include "platform/vstgui/draw/CBitmap.h"

namespace VSTGUI {

CPoint skinCursorHotSpot(int32_t id, int imageWidth)
{
    switch (id) {
    case 1002:
    case 1005:
    case 1006:
        return CPoint(imageWidth, 0);
    case 1004:
    case 1007:
    case 1008:
        // Integer division: a width of 15 puts the hot spot at 7.
        return CPoint(imageWidth / 2, 0);
    default:
        return CPoint(0, 0);
    }
}

SkinCursor makeSkinCursor(int32_t id, const char* skinFolder)
{
    SkinCursor cursor;
    auto picture = owned(new CBitmap(CResourceDescription(id), skinFolder));
    if (picture->getWidth() <= 0 || picture->getHeight() <= 0) {
        logDebug("Cursor image %d not found\n", id);
        return cursor;
    }
    // A copy: the cached skin image itself stays as it is.
    auto image = owned(new CBitmap(picture->getWidth(), picture->getHeight()));
    cairo_surface_t* source = picture->getSurface();
    cairo_surface_t* target = image->getSurface();
    // Cairo requires a flush before pixels are accessed directly, and the mark_dirty below after
    // they are written.
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    const unsigned char* from = cairo_image_surface_get_data(source);
    unsigned char* to = cairo_image_surface_get_data(target);
    // Rows are found by stride, since cairo may pad them and the two surfaces need not agree.
    const int fromStride = cairo_image_surface_get_stride(source);
    const int toStride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < picture->getHeight(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y) * static_cast<size_t>(fromStride));
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * static_cast<size_t>(toStride));
        // The mask drops alpha: 0xFF000000 becomes 0, while 0xFF000001 is kept as it is.
        for (int x = 0; x < picture->getWidth(); ++x)
            out[x] = (in[x] & 0x00FFFFFFu) == 0 ? 0u : in[x];   // premultiplied: black at any alpha
    }
    cairo_surface_mark_dirty(target);
    cursor.image = image;
    cursor.hotSpot = skinCursorHotSpot(id, image->getWidth());
    return cursor;
}

bool setSkinCursor(CFrame* frame, int32_t id, const char* skinFolder)
{
    if (!frame)
        return false;
    const SkinCursor cursor = makeSkinCursor(id, skinFolder);
    return cursor.image && frame->setCursor(cursor.image.get(), cursor.hotSpot);
}

}  // namespace VSTGUI
