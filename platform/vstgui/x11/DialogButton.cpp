/*
 * Parses a marked title once at construction, then paints from the result and turns a left press
 * and release into one listener call. The pressed flag links the two mouse handlers and picks the
 * face colour in the drawing. The key letter is stored for the dialog to match; no keys are
 * handled here.
 */
#include "platform/vstgui/x11/DialogButton.h"

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/x11/X11Palette.h"

namespace VSTGUI::X11 {

namespace {

constexpr CColor kButtonFace = {250, 250, 250, 255};
constexpr CColor kButtonPressed = {200, 200, 200, 255};

char lowerKey(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

DialogButton::DialogButton(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
                           CFontRef font)
    : CControl(size, listener, tag), font(font)
{
    // "&&" stands for a plain "&".
    for (const char* c = text; *c != 0; ++c) {
        // "&Save && Exit" becomes "Save & Exit" with keyAt 0 and key 's'. A later mark loses its
        // "&" but does not replace the first key, and a "&" at the very end stays as text.
        if (*c == '&' && c[1] != 0) {
            ++c;
            if (*c != '&' && keyAt == std::string::npos) {
                keyAt = title.size();
                key = lowerKey(*c);
            }
        }
        title.push_back(*c);
    }
}

void DialogButton::draw(CDrawContext* context)
{
    context->setFillColor(pressed ? kButtonPressed : kButtonFace);
    context->fillRect(size);
    context->setLineWidth(1);
    context->setFrameColor(palette::kEdge);
    context->drawRect(size);
    context->setFont(font);
    context->setFontColor(palette::kInk);
    context->drawString(title, size, kCenterText);
    if (keyAt != std::string::npos) {
        // The key's underline, under its character of the centred title.
        const int width = context->getStringWidth(title);
        const int before = context->getStringWidth(std::string_view(title).substr(0, keyAt));
        const int glyph = context->getStringWidth(std::string_view(title).substr(keyAt, 1));
        // Repeats the centring of drawString: left 10, button width 80, title width 40 and nothing
        // before the key give 10 + 20 + 0 = 30.
        const int left = size.left + (size.width() - width) / 2 + before;
        const int baseline = size.top + (size.height() + font->getSize()) / 2 + 1;
        context->setFrameColor(palette::kInk);
        context->drawLine(CPoint(left, baseline), CPoint(left + glyph - 1, baseline));
    }
    setDirty(false);
}

CMouseEventResult DialogButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    pressed = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult DialogButton::onMouseUp(CPoint& where, const CButtonState&)
{
    const bool inside = pressed && size.pointInside(where);
    pressed = false;
    invalid();
    // The flag is already cleared here, so the listener finds the button up; a release outside
    // only redraws.
    if (inside) {
        ViewCallGuard keep(this);
        if (listener)
            listener->valueChanged(this);
    }
    return kMouseEventHandled;
}

}  // namespace VSTGUI::X11
