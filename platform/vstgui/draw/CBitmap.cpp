/*
 * Turns a skin image into a cairo surface, or starts from a blank one, and lets callers draw,
 * sample or save it. Loading opens a source, feeds it to the PNG decoder through a read callback
 * and converts the decoded rows to cairo's pixel format. The surface, width and height are set
 * together and only on success, so any failure leaves the empty state that the reading methods
 * check for.
 */
#include "platform/vstgui/draw/CBitmap.h"

#include <cairo.h>

#include "platform/vstgui/draw/CDrawContext.h"
#include "foundation/FileSystem.h"
#include "platform/vstgui/draw/ImageSource.h"
#include "foundation/Log.h"
#include "platform/vstgui/draw/PngShim.h"

namespace VSTGUI {

namespace {

size_t readThroughSource(void* user, unsigned char* buffer, size_t length)
{
    return readImageData(*static_cast<ImageSource*>(user), buffer, length);
}

}  // namespace

CBitmap::CBitmap(const CResourceDescription& desc, const char* folder) : description(desc)
{
    load(folder);
}

CBitmap::CBitmap(int w, int h)
{
    // Both limits apply: 8192 x 4096 is exactly kMaxPixels and passes, while 16384 x 4096 has
    // legal sides but too many pixels.
    if (w < 1 || h < 1 || uint32_t(w) > kMaxSide || uint32_t(h) > kMaxSide || uint64_t(w) * uint64_t(h) > kMaxPixels)
        return;
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null; the pointer is cleared because
        // isLoaded and the destructor go by it.
        cairo_surface_destroy(surface);
        surface = nullptr;
        return;
    }
    width = w;
    height = h;
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
}

void CBitmap::load(const char* folder)
{
    ImageSource source;
    if (!openImageSource(source, description, folder)) {
        logDebug("Skin image %s not found\n", description.describe().c_str());
        return;
    }
    PngShimImage image;
    if (!pngShimDecode(readThroughSource, &source, kMaxSide, kMaxPixels, &image)) {
        logError("Skin image %s (%s) not decoded: %s\n", description.describe().c_str(), source.origin, image.message);
        return;
    }
    // The pixels are copied, so the decoded image can be freed right after, whether or not a
    // surface was made.
    adoptPixels(image.rgba, static_cast<int>(image.width), static_cast<int>(image.height));
    pngShimFree(&image);
}

void CBitmap::adoptPixels(const uint8_t* rgba, int w, int h)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        logError("Skin image %s: no memory for %d x %d pixels\n", description.describe().c_str(), w, h);
        return;
    }
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Surface rows are stride bytes apart, which may exceed the tightly packed w * 4 of the
        // input.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        const uint8_t* in = rgba + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, in += 4) {
            // cairo keeps premultiplied 0xAARRGGBB words.
            const uint32_t a = in[3];
            // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101.
            const uint32_t r = (in[0] * a + 127) / 255;
            const uint32_t g = (in[1] * a + 127) / 255;
            const uint32_t b = (in[2] * a + 127) / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    // Cairo must be told that its pixels were changed directly, or it may keep using stale cached
    // contents.
    cairo_surface_mark_dirty(s);
    surface = s;
    width = w;
    height = h;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (context)
        context->drawBitmap(this, rect, offset, alpha);
}

uint8_t CBitmap::getAlpha(int x, int y) const
{
    return getPixel(x, y).alpha;
}

CColor CBitmap::getPixel(int x, int y) const
{
    if (!surface || x < 0 || y < 0 || x >= width || y >= height)
        return kTransparentCColor;
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t word = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
    const uint32_t a = word >> 24;
    if (a == 0)
        return kTransparentCColor;
    // Reverses the premultiplying with rounding: 101 at alpha 128 gives 25819 / 128 = 201. Low
    // alphas lose precision, and alpha 0, which would divide by zero, has already returned.
    auto unpremultiply = [a](uint32_t c) { return static_cast<uint8_t>((c * 255 + a / 2) / a); };
    return {unpremultiply((word >> 16) & 0xff), unpremultiply((word >> 8) & 0xff), unpremultiply(word & 0xff),
            static_cast<uint8_t>(a)};
}

bool CBitmap::writePNG(const std::string& path) const
{
    std::string native;
    if (!surface || !toNativePath(path, native))
        return false;
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, native.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        logError("Could not write the picture '%s': %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace VSTGUI
