/*
 * Draws the background image, if there is one, and clears the dirty flag.
 */
#include "gui/widgets/CPictView.h"

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

void CPictView::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size, CPoint(), 1.f);
    setDirty(false);
}
