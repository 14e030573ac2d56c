// The main editor's images and drawers that outlive the window: the bitmap
// cache, the note images and alert symbol, the scrollbar drawers, the drum
// option pictures, the learn preset menu and the layout rectangles taken
// from image sizes. Made at the first opening (a host that never opens the
// window decodes no image), kept across openings and released with the
// editor. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
class CBitmap;
class COptionMenu;
class IScrollbarDrawer;
}  // namespace VSTGUI

struct EditorImages
{
    // The first opening: the note images, the alert symbol and the layout
    // rectangles from the song area's and the browser's image sizes (once).
    void load(int noteImageCount);
    // The editor's destruction: every retained image and menu forgotten, the drawers deleted.
    void release();

    BitmapCache bitmapCache;
    std::vector<VSTGUI::CBitmap*> noteImages;          // one reference to "midi_blob.png" per MIDI note
    VSTGUI::CBitmap* alertSymbol = nullptr;            // retained
    VSTGUI::IScrollbarDrawer* listScrollbarDrawer = nullptr;  // owned
    VSTGUI::IScrollbarDrawer* scrollbarDrawer = nullptr;
    VSTGUI::IScrollbarDrawer* horizontalScrollbarDrawer = nullptr;
    // The groove browser's sideways bar: nothing drawn while every column is in view.
    VSTGUI::IScrollbarDrawer* browserColumnsScrollbarDrawer = nullptr;
    VSTGUI::CBitmap* drumOptionImage = nullptr;  // retained
    VSTGUI::CBitmap* padNotLoadedImage = nullptr;
    VSTGUI::CBitmap* drumOptionUnloadedImage = nullptr;
    VSTGUI::COptionMenu* learnPresets = nullptr;  // one reference
    uint8_t overlayGrey = 0;
    uint8_t overlayAlpha = 0;
    VSTGUI::CRect arrangerRect, arrangerRectClosed, browserRectFull, browserRectShort;
    VSTGUI::CRect userFileTreeRect;
};
