// What the browser's views and dialogs share: how they load their images,
// the dialogs' font and the look of the dialogs' scrolling lists.
#pragma once

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"

namespace browserlook {

// The dialogs' lists: the scroll view style and the scrollbar's width (pixels).
constexpr int kListStyle = 28;
constexpr int kListScrollbarWidth = 12;

// The caller owns the bitmap (forget() it when done).
inline VSTGUI::CBitmap* loadImage(const char* name)
{
    return new VSTGUI::CBitmap(VSTGUI::CResourceDescription(name));
}

inline VSTGUI::CFontRef dialogFont()
{
    return VSTGUI::getNamedFont("Tahoma", 11);
}

}  // namespace browserlook
