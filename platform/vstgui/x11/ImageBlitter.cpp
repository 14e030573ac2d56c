/*
 * Keeps one X image as a staging buffer between a cairo picture and the window. Each put clips the
 * area, makes sure the image is large enough, converts just that area into it and sends the same
 * rectangle to the server. The image lives in shared memory or in plainPixels, and the shared flag
 * decides both how it is sent and how it is released. Shared memory is tried until it fails once;
 * after that this object stays with plain images.
 */
#include "platform/vstgui/x11/ImageBlitter.h"

#include <X11/Xutil.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI::X11 {

namespace {

// Expects the set bits of a mask to be contiguous, as in 0xF800, which gives shift 11 and 5 bits.
// A zero mask gives 0 bits, and place then contributes nothing.
void maskShape(unsigned long mask, int& shift, int& bits)
{
    shift = mask ? std::countr_zero(mask) : 0;
    bits = mask ? std::popcount(mask) : 0;
}

// An 8-bit channel scaled to `bits` bits at `shift`.
unsigned long place(uint32_t channel, int shift, int bits)
{
    if (bits <= 0)
        return 0;
    // With 5 bits at shift 11, 0xFF becomes 31 and then 0xF800; with 10 bits it becomes 0x3FC
    // before the shift.
    const uint32_t value = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return static_cast<unsigned long>(value) << shift;
}

}  // namespace

ImageBlitter::ImageBlitter(Connection& connection, Window window, Visual* visual, int depth)
    : connection(connection), window(window), visual(visual), depth(depth)
{
    gc = XCreateGC(connection.display(), window, 0, nullptr);
    maskShape(visual->red_mask, shiftRed, bitsRed);
    maskShape(visual->green_mask, shiftGreen, bitsGreen);
    maskShape(visual->blue_mask, shiftBlue, bitsBlue);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // This only tells whether the extension exists. Whether the server can reach our memory shows
    // when ensureImage attaches a segment.
    sharedRefused = !XShmQueryVersion(connection.display(), &major, &minor, &pixmaps);
}

ImageBlitter::~ImageBlitter()
{
    releaseImage();
    if (gc)
        XFreeGC(connection.display(), gc);
}

void ImageBlitter::releaseImage()
{
    if (!image)
        return;
    if (shared) {
        if (connection.alive()) {
            // The server is told to let go first and the sync waits until it has; on a dead
            // connection only our own mapping is undone.
            XShmDetach(connection.display(), &segment);
            XSync(connection.display(), False);
        }
        shmdt(segment.shmaddr);
        segment = {};
        image->data = nullptr;
    } else {
        image->data = nullptr;   // plainPixels owns the pixels
    }
    // XDestroyImage frees the pixel pointer of a plain image along with the structure. Ours points
    // into a vector, so it has to be null by now.
    XDestroyImage(image);
    image = nullptr;
    shared = false;
}

bool ImageBlitter::ensureImage(int width, int height)
{
    // A larger image is reused as it is. A new one takes exactly the requested size, not the
    // maximum of both: 100 x 50 followed by a request for 60 x 80 gives 60 x 80.
    if (image && image->width >= width && image->height >= height)
        return true;
    releaseImage();
    Display* display = connection.display();
    if (!sharedRefused) {
        image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image) {
            const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
            segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            bool attached = false;
            if (address != reinterpret_cast<void*>(-1)) {
                segment.shmaddr = image->data = static_cast<char*>(address);
                segment.readOnly = False;
                // A server that cannot attach, such as one on another machine, answers with an X
                // error rather than a return value, so the trap's result decides. Marking the
                // segment for removal has to come after this, as some systems refuse to attach a
                // segment already marked.
                connection.beginErrorTrap();
                XShmAttach(display, &segment);
                attached = connection.endErrorTrap() == 0;
            }
            // Marked for removal now: the segment goes when both sides detach,
            // however the program ends.
            if (segment.shmid >= 0)
                shmctl(segment.shmid, IPC_RMID, nullptr);
            if (attached) {
                shared = true;
                return true;
            }
            // Undo in reverse: unmap, take the pointer off the image, destroy it, and clear the
            // segment so that nothing refers to the old mapping.
            if (address != reinterpret_cast<void*>(-1))
                shmdt(address);
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
            segment = {};
        }
        logDebug("MIT-SHM is not usable on this display: plain images\n");
        sharedRefused = true;
    }
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image) {
        logError("Cannot make an X image of %d x %d\n", width, height);
        return false;
    }
    // Xlib worked out bytes_per_line from the width and the 32-bit padding, so the buffer can only
    // be sized once the image exists.
    plainPixels.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height), 0);
    image->data = plainPixels.data();
    return true;
}

// The area must lie inside both the picture and the image; put ensures this by clipping and by
// calling ensureImage first.
void ImageBlitter::convert(const CBitmap& picture, const CRect& area)
{
    cairo_surface_t* surface = picture.getSurface();
    // Cairo may still hold pending drawing, which has to reach the pixels before they are read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The common case: 32-bit pixels laid out as cairo's, in this machine's byte order.
    const bool native = image->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00
        && visual->blue_mask == 0xFF
        && image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        if (native) {
            std::memcpy(image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line)
                            + static_cast<size_t>(area.left) * 4,
                        row + area.left, static_cast<size_t>(area.width()) * 4);
            continue;
        }
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t argb = row[x];   // premultiplied: the colour over black
            // With 5-6-5 masks the orange 0xFFFF8000 becomes 0xF800 | 0x0400 | 0 = 0xFC00. Alpha
            // is left out; XPutPixel sees to the image's pixel size and byte order.
            const unsigned long pixel = place((argb >> 16) & 0xFF, shiftRed, bitsRed)
                | place((argb >> 8) & 0xFF, shiftGreen, bitsGreen) | place(argb & 0xFF, shiftBlue, bitsBlue);
            XPutPixel(image, x, y, pixel);
        }
    }
}

void ImageBlitter::put(const CBitmap& picture, const CRect& wanted)
{
    if (!connection.alive() || !picture.getSurface())
        return;
    CRect area = wanted;
    if (!area.intersect(CRect(0, 0, picture.getWidth(), picture.getHeight())) || area.isEmpty())
        return;
    if (!ensureImage(picture.getWidth(), picture.getHeight()))
        return;
    convert(picture, area);
    Display* display = connection.display();
    if (shared) {
        // The last argument asks for no completion event, so the sync that follows is what tells
        // us the segment may be written again.
        XShmPutImage(display, window, gc, image, area.left, area.top, area.left, area.top,
                     static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), False);
        // The server reads the segment later: the next conversion must wait for it.
        XSync(display, False);
    } else {
        XPutImage(display, window, gc, image, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
        // XPutImage has copied the pixels into the request, so sending it is enough and no round
        // trip is needed.
        XFlush(display);
    }
}

}  // namespace VSTGUI::X11
