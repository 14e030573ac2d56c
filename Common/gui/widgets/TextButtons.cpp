/*
 * Draws captions over four kinds of bitmap button. Each draw lets the button class paint its face
 * first, puts the caption on top through the shared drawCaption and then clears the dirty flag.
 * ButtonCaption holds the text and tells whether it changed; the hover kick button also tracks the
 * mouse, to hide its caption while hovered or pressed unless showAlways is set.
 */
#include "gui/widgets/TextButtons.h"

#include <string_view>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"

using namespace VSTGUI;

// Returns true only when the stored text changes. Null empties it.
bool ButtonCaption::set(const char* text)
{
    if (!text) {
        if (caption.empty())
            return false;
        caption.clear();
        return true;
    }
    std::string_view wanted(text);
    // Cut before comparing, so setting the same overlong text twice reports no change the second
    // time.
    if (wanted.size() > kMaxBytes)
        wanted = wanted.substr(0, kMaxBytes);
    if (wanted == caption)
        return false;
    caption.assign(wanted);
    return true;
}

template <class Base>
void WithCaption<Base>::drawCaption(CDrawContext* context) const
{
    if (caption.text().empty())
        return;
    const CRect& size = this->getViewSize();
    const CRect area(size.left + insetLeft, size.top + insetTop, size.right - insetRight, size.bottom - insetBottom);
    // The ellipsis mode belongs to the context, which other drawing uses too, so it is put back
    // after the caption. The font and colour are left set.
    const bool saved = context->getEllipsisMode();
    context->setEllipsisMode(ellipsis);
    if (font)
        context->setFont(font);
    context->setFontColor(textColor);
    context->drawString(caption.text(), area, alignment, false);
    context->setEllipsisMode(saved);
}

// The template's body is in this file, so its code is generated here for these four bases; another
// base needs its own line.
template class WithCaption<CKickButton>;
template class WithCaption<CHoverKickButton>;
template class WithCaption<CHoverOnOffButton>;
template class WithCaption<COnOffButton>;

CKickButtonWithText::CKickButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                         CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background)
{
    // As the skin's own button captions: Tahoma bold in the dim ink of a face
    // at rest, level with theirs (the face's shadow takes its lowest rows).
    setFont(getNamedFont("Tahoma", 10, kBoldFace));
    setTextColor(CColor{0xa7, 0xae, 0xb8, 255});
    setTextInsets(0, 4, 0, 0);
    caption.set(text);
}

void CKickButtonWithText::draw(CDrawContext* context)
{
    CKickButton::draw(context);
    const bool pressed = value != 0.f;
    // Lowers the top of the caption's area by one pixel for this draw only; taking it back keeps
    // repeated draws from adding up.
    if (pressed)
        insetTop += 1;
    drawCaption(context);
    if (pressed)
        insetTop -= 1;
    setDirty(false);
}

// One frame is a third of the bitmap's height, so a bitmap of 60 gives frames of 20; without a
// bitmap the control's own height is used.
CHoverKickButtonWithText::CHoverKickButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                                   CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background ? background->getHeight() / 3 : size.height(), background)
{
    setFont(kNormalFont);
    caption.set(text);
}

void CHoverKickButtonWithText::draw(CDrawContext* context)
{
    CHoverKickButton::draw(context);
    if (showAlways || (notHovered && !pressed))
        drawCaption(context);
    setDirty(false);
}

CMouseEventResult CHoverKickButtonWithText::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    // The flag changes before the base handler runs, so any drawing from there on sees the new
    // state; invalid() then has the caption hidden or shown. The other three handlers keep this
    // order.
    notHovered = false;
    const auto result = CHoverKickButton::onMouseEntered(where, buttons);
    invalid();
    return result;
}

CMouseEventResult CHoverKickButtonWithText::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    notHovered = true;
    const auto result = CHoverKickButton::onMouseExited(where, buttons);
    invalid();
    return result;
}

CMouseEventResult CHoverKickButtonWithText::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    pressed = true;
    const auto result = CHoverKickButton::onMouseDown(where, buttons);
    invalid();
    return result;
}

CMouseEventResult CHoverKickButtonWithText::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    pressed = false;
    const auto result = CHoverKickButton::onMouseUp(where, buttons);
    invalid();
    return result;
}

CHoverOnOffButtonWithText::CHoverOnOffButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                                     CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background)
{
    caption.set(text);
}

void CHoverOnOffButtonWithText::draw(CDrawContext* context)
{
    CHoverOnOffButton::draw(context);
    drawCaption(context);
    setDirty(false);
}

COnOffButtonWithText::COnOffButtonWithText(const CRect& size, CControlListener* listener, int32_t tag,
                                           CBitmap* background, const char* text)
    : WithCaption(size, listener, tag, background)
{
    setFont(kNormalFont);
    // Makes drawCaption turn the context's ellipsis mode on, so a caption too long for the button
    // is shortened with an ellipsis.
    ellipsis = true;
    caption.set(text);
}

void COnOffButtonWithText::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    drawCaption(context);
    setDirty(false);
}
