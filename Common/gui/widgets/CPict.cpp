/*
 * Draws a background image over the control's rectangle. CControlPict also reports a press through
 * valueChanged(); CPict replaces the drawing to work its own rounded alpha into the context, and
 * puts the context's alpha back afterwards.
 */
#include "gui/widgets/CPict.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"

using namespace VSTGUI;

CControlPict::CControlPict(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background)
{
}

void CControlPict::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size);
    setDirty(false);
}

CMouseEventResult CControlPict::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    valueChanged();
    return CControl::onMouseDown(where, buttons);
}

CPict::CPict(const CRect& size, CBitmap* background) : CControlPict(size, nullptr, 0, background)
{
    // draw() skips the picture at value 0, so it starts at 1 to be seen.
    value = 1.f;
    transparent = true;
    setMouseableArea(CRect());
}

void CPict::draw(CDrawContext* context)
{
    if (value != 0.f && backgroundBitmap) {
        // The context carries the parents' alpha times this view's: the
        // picture replaces its own share.
        const float own = getAlphaValue();
        const float applied = context->getGlobalAlpha();
        // With 0.4 applied and an own alpha of 0.5 the parents' share is 0.8; an own alpha of 0
        // cannot be divided out, so the applied value stands.
        const float parents = own > 0.f ? applied / own : applied;
        const float drawn = transparent ? float(int(own * 255.f + 0.5f)) / 255.f : 1.f;
        context->setGlobalAlpha(parents * drawn);
        backgroundBitmap->draw(context, size);
        context->setGlobalAlpha(applied);
    }
    setDirty(false);
}
