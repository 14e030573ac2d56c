/*
 * Drives one top-level X11 window over a display connection that it opens and closes itself. open
 * creates the window and waits for it to be mapped; pump then drains queued events and keeps the
 * recorded size current. capture fetches the pixels from the server and converts them to packed
 * RGB, which screenshot hands to libpng. A null display means closed, and close, resize, pump and
 * capture check for it before they touch Xlib.
 */
#include "tools/testhost/EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace testhost {

namespace {

Display* dpy(void* display)
{
    return static_cast<Display*>(display);
}

// A channel of a pixel by its visual mask, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    // For the mask 0x00ff00 the shift is 8 and the width 8 bits, so the pixel 0x123456 gives 0x34.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    // Wide channels drop their low bits: 1023 of 10 bits becomes 255. Narrow ones are stretched so
    // that full scale stays full scale: of 5 bits, 31 becomes 255 and 16 becomes 131.
    return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

}  // namespace

EditorWindow::~EditorWindow()
{
    close();
}

bool EditorWindow::open(int width, int height, const std::string& title, std::string& error)
{
    close();
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        error = "editor size " + std::to_string(width) + " x " + std::to_string(height) + " is not usable";
        return false;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        error = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    // Stored before the window exists, so that close can release everything if the wait below
    // times out.
    display = d;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel(d, screen);
    // StructureNotifyMask brings both the MapNotify awaited below and the ConfigureNotify that
    // pump reads.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    window = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    windowWidth = width;
    windowHeight = height;
    XStoreName(d, window, title.c_str());
    XMapWindow(d, window);
    XFlush(d);
    // Wait until the server shows it: the editor's child is then viewable too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        XEvent event;
        // Does not block, and removes only the MapNotify; other events stay queued for pump.
        if (XCheckTypedWindowEvent(d, window, MapNotify, &event))
            break;
        if (std::chrono::steady_clock::now() > until) {
            error = "the editor window was not mapped";
            close();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void EditorWindow::close()
{
    if (!display)
        return;
    // The window goes first, as destroying it needs the open connection. Resetting the fields
    // afterwards makes a second close do nothing.
    if (window)
        XDestroyWindow(dpy(display), window);
    XCloseDisplay(dpy(display));
    display = nullptr;
    window = 0;
    windowWidth = windowHeight = 0;
}

bool EditorWindow::resize(int width, int height)
{
    if (!display || width < 1 || height < 1 || width > 16384 || height > 16384)
        return false;
    XResizeWindow(dpy(display), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits until the server has processed the resize, rather than leaving the request in Xlib's
    // buffer.
    XSync(dpy(display), False);
    windowWidth = width;
    windowHeight = height;
    return true;
}

void EditorWindow::pump()
{
    if (!display)
        return;
    // XNextEvent blocks on an empty queue, so it is called only while events are pending.
    while (XPending(dpy(display)) > 0) {
        XEvent event;
        XNextEvent(dpy(display), &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            windowWidth = event.xconfigure.width;
            windowHeight = event.xconfigure.height;
        }
    }
}

bool EditorWindow::capture(std::vector<uint8_t>& rgb, int& width, int& height, std::string& error)
{
    if (!display) {
        error = "no editor window";
        return false;
    }
    Display* d = dpy(display);
    XSync(d, False);
    XWindowAttributes attributes {};
    // Asks the server for the size instead of using the recorded one, which may lag behind:
    // XGetImage fails with an X error if the rectangle reaches outside the window.
    XGetWindowAttributes(d, window, &attributes);
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        error = "XGetImage failed";
        return false;
    }
    width = image->width;
    height = image->height;
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const Visual* visual = attributes.visual;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Rows are packed without padding: in an image 100 pixels wide, x = 2, y = 1 starts at
            // byte 306.
            uint8_t* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            out[0] = channel(pixel, visual->red_mask);
            out[1] = channel(pixel, visual->green_mask);
            out[2] = channel(pixel, visual->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}

bool EditorWindow::screenshot(const std::string& path, std::string& error)
{
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!capture(rgb, width, height, error))
        return false;
    png_image image;
    // libpng's simplified API expects a zeroed structure with the version set before the call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that rows follow each other without gaps, as capture lays
    // them out.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace testhost
