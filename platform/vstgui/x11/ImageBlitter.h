// Copies parts of a kit picture (a cairo ARGB32 surface) into an X window:
// through a shared-memory image (MIT-SHM) when the server offers it on this
// machine, else XPutImage. Pixels are converted to the window's visual by its
// colour masks and the server's byte order; translucent pixels show over
// black.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <vector>

namespace VSTGUI {
class CBitmap;
struct CRect;
}

namespace VSTGUI::X11 {

class Connection;

class ImageBlitter
{
public:
    ImageBlitter(Connection& connection, Window window, Visual* visual, int depth);
    ~ImageBlitter();
    ImageBlitter(const ImageBlitter&) = delete;
    ImageBlitter& operator=(const ImageBlitter&) = delete;

    // Copies the area (picture and window space alike) of the picture to the window.
    void put(const CBitmap& picture, const CRect& area);
    bool usesSharedMemory() const { return shared; }

private:
    bool ensureImage(int width, int height);
    void releaseImage();
    void convert(const CBitmap& picture, const CRect& area);

    Connection& connection;
    Window window;
    Visual* visual;
    int depth;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment {};
    bool shared = false;
    bool sharedRefused = false;    // the server said no once: plain images from then on
    std::vector<char> plainPixels;
    int shiftRed = 0, shiftGreen = 0, shiftBlue = 0;
    int bitsRed = 8, bitsGreen = 8, bitsBlue = 8;
};

}  // namespace VSTGUI::X11
