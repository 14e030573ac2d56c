// What the browser's views and dialogs share: how they load their images,
// the dialogs' font and the look of the dialogs' scrolling lists.
#pragma once

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CTextLabel.h"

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

// The title of a list dialog on "dialog_list_bg.png": light text on the dark header
// band at the card's top (y 204 to 240), centred in place.
inline VSTGUI::CTextLabel* makeDialogTitle(const VSTGUI::CRect& place, const char* text)
{
    auto* title = new VSTGUI::CTextLabel(place, text);
    title->setFont(VSTGUI::getNamedFont("Tahoma", 12));
    title->setFontColor(VSTGUI::CColor{232, 234, 237, 255});   // the skin's text colour (#e8eaed)
    title->setTransparency(true);
    title->setHoriAlign(VSTGUI::kCenterText);
    title->setMouseEnabled(false);
    return title;
}

}  // namespace browserlook
