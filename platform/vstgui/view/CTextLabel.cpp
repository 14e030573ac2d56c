/*
 * Keeps a label's own string and draws it; both setText forms end in the string_view one, which
 * ignores calls off the GUI thread and asks for no repaint when nothing changed.
 */
#include "platform/vstgui/view/CTextLabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(text ? text : "")
{
}

void CTextLabel::setText(const char* newText)
{
    setText(newText ? std::string_view(newText) : std::string_view());
}

void CTextLabel::setText(std::string_view newText)
{
    if (!checkGUIThread("setText") || newText == text)
        return;
    text.assign(newText.data(), newText.size());
    setDirty();
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text);
}

}  // namespace VSTGUI
