/*
 * Draws skin bitmaps tiled or in nine parts, and text that is shortened when too wide. For nine
 * parts, the margins are first fitted to the target, then source and target are cut with the same
 * margins and the pieces are tiled into place. The callers' alpha of 0 to 255 becomes an opacity
 * of 0 to 1.
 */
#include "gui/widgets/SkinDrawing.h"
#include "platform/vstgui/draw/CDrawContext.h"

using namespace VSTGUI;

void drawBitmapTiled(CBitmap* bitmap, CDrawContext* context, const CRect& rect, uint8_t alpha)
{
    if (!bitmap || !context || bitmap->getWidth() == 0 || bitmap->getHeight() == 0)
        return;
    context->drawBitmapTiled(bitmap, CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()), rect, alpha / 255.f);
}

NinePartMargins fitNinePartMargins(const NinePartMargins& margins, int width, int height)
{
    NinePartMargins fitted = margins;
    if (width < margins.left + margins.right) {
        // Shrinks both margins in proportion: width 30 with margins 20 and 40 gives 10 and 20. The
        // right one is the remainder, so rounding can't leave a gap or overlap.
        fitted.left = static_cast<int>(float(width) * float(margins.left) / float(margins.left + margins.right) + 0.5f);
        fitted.right = width - fitted.left;
    }
    if (height < margins.top + margins.bottom) {
        fitted.top = static_cast<int>(float(height) * float(margins.top) / float(margins.top + margins.bottom) + 0.5f);
        fitted.bottom = height - fitted.top;
    }
    return fitted;
}

void drawBitmapNinePart(CBitmap* bitmap, CDrawContext* context, const CRect& rect, const NinePartMargins& margins,
                        uint8_t alpha)
{
    if (!bitmap || !context || bitmap->getWidth() < 1)
        return;
    const float opacity = alpha / 255.f;
    // At equal size no cutting is needed and one draw call does it.
    if (bitmap->getWidth() == rect.width() && bitmap->getHeight() == rect.height()) {
        bitmap->draw(context, rect, CPoint(), opacity);
        return;
    }
    const NinePartMargins fitted = fitNinePartMargins(margins, rect.width(), rect.height());
    CRect sourceParts[9];
    CRect destParts[9];
    ninePartRects(CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()), fitted, sourceParts);
    ninePartRects(rect, fitted, destParts);
    const CRect clip = context->getClipRect();
    for (int i = 0; i < 9; ++i) {
        // Parts outside the clip are skipped to save their drawing.
        if (destParts[i].rectOverlap(clip))
            context->drawBitmapTiled(bitmap, sourceParts[i], destParts[i], opacity);
    }
}

void drawStringFitted(CDrawContext* context, const char* text, const CRect& rect, CHoriTxtAlign alignment,
                      const CFontDesc* font, const CFontDesc* smallFont, const CColor& colour)
{
    if (!context || !text)
        return;
    context->setFont(font);
    // The width is measured once, with the normal font; the ellipsis mode stays on even if the
    // small font would fit.
    if (context->getStringWidth(text) > rect.width()) {
        if (smallFont)
            context->setFont(smallFont);
        context->setEllipsisMode(true);
    }
    context->setFontColor(colour);
    CRect textRect = rect;
    if (alignment == kLeftText)
        textRect.left += 1;
    context->drawString(text, textRect, alignment, false);
    // Resets the mode so that later strings on this context aren't shortened.
    context->setEllipsisMode(false);
}
