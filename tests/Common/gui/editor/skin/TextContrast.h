// The contrast of the texts that views write against the picture behind
// them, measured on a rendered window: each text view is drawn once with its
// ink and once without (its font and shadow colours made transparent), the
// pixels that change are its glyphs, and the picture without the text under
// those pixels is what the text is read against.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"

namespace skintest {

struct TextOnPicture
{
    std::string text;            // what the view shows
    std::string where;           // the view's class and rectangle in the window
    VSTGUI::CColor ink;          // its font colour
    VSTGUI::CColor background;   // the median picture under its glyphs
    double ratio = 0;            // WCAG 2 contrast ratio
    int glyphPixels = 0;
};

// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const VSTGUI::CColor& a, const VSTGUI::CColor& b);

// Every text view drawn inside root (a page, a dialog, the whole frame) that
// shows ink on the rendered window of frame: visible itself and in all its
// containers, with a text.
std::vector<TextOnPicture> measureTexts(VSTGUI::CFrame* frame, VSTGUI::CViewContainer* root);

}  // namespace skintest
