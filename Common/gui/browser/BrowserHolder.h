// The container around each of the groove browser's two column browsers: it
// keeps its one held view the size of itself.
#pragma once

#include "platform/vstgui/view/CViewContainer.h"

namespace VSTGUI {
class CBaseObject;
}

class BrowserHolder : public VSTGUI::CViewContainer
{
public:
    // The held view is resized to the holder's size and becomes its only child.
    BrowserHolder(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CView* view);
    ~BrowserHolder() override;

    // Takes the rectangle without redrawing itself, resizes the held view to
    // it, and lets a visible parent redraw the old and the new rectangle.
    void setHolderRect(const VSTGUI::CRect& rect);
    // Optional decorations, released with the holder (the browser gives none).
    void setDecorations(VSTGUI::CBaseObject* first, VSTGUI::CBaseObject* second);
    VSTGUI::CView* getHeldView() const { return heldView; }

    CLASS_METHODS_NOCOPY(BrowserHolder, CViewContainer)

private:
    VSTGUI::CView* heldView;   // owned by the view tree
    VSTGUI::CBaseObject* decorations[2] = {nullptr, nullptr};
};
