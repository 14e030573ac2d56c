// Small helpers the editor's views share.
#pragma once

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/view/CView.h"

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

// The size of one state of a multi-state image, at (left, top).
inline VSTGUI::CRect stateRect(VSTGUI::CBitmap* image, int left, int top, int states)
{
    const int width = image ? image->getWidth() : 0;
    const int height = image ? image->getHeight() / std::max(1, states) : 0;
    return VSTGUI::CRect(left, top, left + width, top + height);
}

}  // namespace editorviews
