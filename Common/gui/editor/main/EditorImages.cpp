/*
 * Fills the image and rectangle fields once and gives the references back at the end. load()
 * returns early while noteImages holds entries, and release() empties that list and forgets the
 * retained bitmaps and the menu.
 */
#include "gui/editor/main/EditorImages.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CScrollbar.h"

using namespace VSTGUI;

void EditorImages::load(int noteImageCount)
{
    if (!noteImages.empty())
        return;
    {
        BitmapCache sizes;
        CBitmap* arrangerTop = sizes.get("arranger_top.png");
        CBitmap* suggestions = sizes.get("suggestions_bg.png");
        CBitmap* browserBack = sizes.get("browser_bg.png");
        const int wa = arrangerTop->getWidth();
        const int ha = arrangerTop->getHeight();
        const int hs = suggestions->getHeight();
        const int wb = browserBack->getWidth();
        arrangerRect = CRect(6, 382, 6 + wa, 382 + ha + hs);
        arrangerRectClosed = arrangerRect;
        // Closed means zero height at the bottom edge, so only the top differs from the open
        // rectangle.
        arrangerRectClosed.top = arrangerRectClosed.bottom;
        browserRectFull = CRect(12, 44, 12 + wb, 496);
        browserRectShort = browserRectFull;
        // The short browser gives up exactly the song area's height: with ha 20 and hs 60 it ends
        // at 416, and arrangerRect spans 382 to 462.
        browserRectShort.bottom = 496 - (ha + hs);
    }

    CBitmap* blob = bitmapCache.get("midi_blob.png");
    noteImages.assign(size_t(noteImageCount), blob);
    alertSymbol = bitmapCache.get("exclamation_symbol.png");
    alertSymbol->remember();
}

void EditorImages::release()
{
    // These pointers are only dropped, because load() called remember() for the alert symbol
    // alone.
    noteImages.clear();
    if (alertSymbol)
        alertSymbol->forget();
    alertSymbol = nullptr;
    for (CBitmap** image : {&drumOptionImage, &padNotLoadedImage, &drumOptionUnloadedImage})
        if (*image) {
            (*image)->forget();
            *image = nullptr;
        }
    if (learnPresets)
        learnPresets->forget();
    learnPresets = nullptr;
    delete listScrollbarDrawer;
    delete scrollbarDrawer;
    delete horizontalScrollbarDrawer;
    delete browserColumnsScrollbarDrawer;
}
