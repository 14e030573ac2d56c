// The look of a text view as one value, applied in one call, and the builder
// of a styled label.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"

class Label;
class LabelText;
namespace VSTGUI {
class CParamDisplay;
class CViewContainer;
struct CRect;
}

// A look applied to a label in one call; fields set to keep leave the
// label's value alone, colours with alpha 0 too.
struct LabelStyle
{
    VSTGUI::CFontRef font = nullptr;   // wins over sizeIndex
    int8_t sizeIndex = 0;              // <= 0 keep; 1 Arial 9, 2: 10, 3: 11, 4: 12, 5: 14, other: 18
    int8_t textFace = -1;              // < 0 keep; bold 1, italic 2, underline 4
    int8_t alignment = -1;             // < 0 keep; 0 left, 1 centre, 2 right
    int8_t style = -1;                 // < 0 keep; the display's style bits
    int8_t antialias = -1;             // < 0 keep
    int8_t ellipsis = -1;              // < 0 keep
    int8_t mouseEnabled = -1;          // < 0 keep; 0 takes no mouse
    VSTGUI::CColor fontColor = VSTGUI::kTransparentCColor;
    VSTGUI::CColor backColor = VSTGUI::kTransparentCColor;
    VSTGUI::CColor shadowColor = VSTGUI::kTransparentCColor;

    static void applyTo(const LabelStyle& style, VSTGUI::CParamDisplay* label);
    // The kit's font of a size index (null for keep).
    static VSTGUI::CFontRef fontOfSizeIndex(int sizeIndex);
};

// A label of text in size, styled (centred unless the style aligns it),
// added to container. Answers it; none without a container.
Label* addLabel(VSTGUI::CViewContainer* container, const VSTGUI::CRect& size, const char* text,
                const LabelStyle& style);
// The same label handed out as its text only, for callers that change
// nothing else on it once it is made.
LabelText* addTextLabel(VSTGUI::CViewContainer* container, const VSTGUI::CRect& size, const char* text,
                        const LabelStyle& style);
