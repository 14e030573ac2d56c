/*
 * Copies the set fields of a look onto a text view and leaves the others alone, so looks can be
 * applied in turn, a later one winning only where it sets something.
 */
#include "gui/widgets/LabelStyle.h"

#include "platform/vstgui/view/CParamDisplay.h"

using namespace VSTGUI;

CFontRef LabelStyle::fontOfSizeIndex(int sizeIndex)
{
    switch (sizeIndex) {
    case 1: return kNormalFontVerySmall;
    case 2: return kNormalFontSmaller;
    case 3: return kNormalFontSmall;
    case 4: return kNormalFont;
    case 5: return kNormalFontBig;
    default: return sizeIndex > 0 ? kNormalFontVeryBig : nullptr;
    }
}

void LabelStyle::applyTo(const LabelStyle& look, CParamDisplay* label)
{
    if (!label)
        return;
    if (look.antialias >= 0)
        label->setAntialias(look.antialias != 0);
    // With a null font, sizeIndex 7 gives kNormalFontVeryBig, while 0 gives null and the label
    // keeps its font.
    if (look.font)
        label->setFont(look.font);
    else if (CFontRef sized = fontOfSizeIndex(look.sizeIndex))
        label->setFont(sized);
    if (look.textFace >= 0)
        label->setTxtFace(look.textFace);
    if (look.alignment >= 0)
        label->setHoriAlign(CHoriTxtAlign(look.alignment));
    if (look.style >= 0)
        label->setStyle(look.style);
    // Alpha 0 means keep, so a look cannot turn an opaque colour fully transparent.
    if (look.fontColor.alpha != 0)
        label->setFontColor(look.fontColor);
    if (look.backColor.alpha != 0)
        label->setBackColor(look.backColor);
    if (look.shadowColor.alpha != 0)
        label->setShadowColor(look.shadowColor);
    if (look.ellipsis >= 0)
        label->setEllipsis(look.ellipsis != 0);
    if (look.mouseEnabled >= 0)
        label->setMouseEnabled(look.mouseEnabled != 0);
}
