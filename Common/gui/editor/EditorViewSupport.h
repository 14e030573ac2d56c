// Small helpers the editor's views share.
#pragma once

#include "CBitmap.h"
#include "CFrame.h"
#include "CView.h"

namespace editorviews {

// A skin image that failed to load comes back with no width.
inline bool hasWidth(const VSTGUI::CBitmap* image)
{
    return image && image->getWidth() > 0;
}

// A view not yet on a frame has no cursor to change.
inline void setFrameCursor(VSTGUI::CView* view, VSTGUI::CCursorType type)
{
    if (VSTGUI::CFrame* frame = view->getFrame())
        frame->setCursor(type);
}

}  // namespace editorviews
