/*
 * Turns a control's value into text and paints it over a picture, a filled ground or nothing, with
 * an optional shadow and bevel. draw() gets the text from textOfValue() and hands it to
 * drawText(), which paints from back to front and leaves the text to drawTextLine() and
 * textArea(). A derived display can call drawText() with its own text and picture. The font is
 * held by a counted reference.
 */
#include "platform/vstgui/view/CParamDisplay.h"

#include <algorithm>
#include <charconv>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style(style)
{
    setFont(kNormalFont);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other)
    , font(other.font)
    , txtFace(other.txtFace)
    , horiAlign(other.horiAlign)
    , fontColor(other.fontColor)
    , backColor(other.backColor)
    , frameColor(other.frameColor)
    , shadowColor(other.shadowColor)
    , shadowOffset(other.shadowOffset)
    , textInset(other.textInset)
    , style(other.style)
    , antialias(other.antialias)
    , ellipsis(other.ellipsis)
    , textTransparent(other.textTransparent)
    , valueToString(other.valueToString)
    , stringToValue(other.stringToValue)
{
    // The initializer copied just the pointer, so the copy counts its own reference here; the
    // destructor gives it back.
    if (font)
        font->remember();
}

CParamDisplay::~CParamDisplay()
{
    if (font)
        font->forget();
}

void CParamDisplay::setFont(CFontRef newFont)
{
    // Null selects the normal font, so that drawTextLine() has a font to set.
    if (!newFont)
        newFont = kNormalFont;
    if (replaceShared(font, newFont))
        setDirty();
}

void CParamDisplay::setTxtFace(int32_t face)
{
    // Setting the same face again causes no redraw; the setters below follow this pattern.
    if (face != txtFace) {
        txtFace = face;
        setDirty();
    }
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    if (align != horiAlign) {
        horiAlign = align;
        setDirty();
    }
}

void CParamDisplay::setFontColor(const CColor& color)
{
    if (color != fontColor) {
        fontColor = color;
        setDirty();
    }
}

void CParamDisplay::setBackColor(const CColor& color)
{
    if (color != backColor) {
        backColor = color;
        setDirty();
    }
}

void CParamDisplay::setFrameColor(const CColor& color)
{
    if (color != frameColor) {
        frameColor = color;
        setDirty();
    }
}

void CParamDisplay::setShadowColor(const CColor& color)
{
    if (color != shadowColor) {
        shadowColor = color;
        setDirty();
    }
}

void CParamDisplay::setShadowOffset(const CPoint& newOffset)
{
    if (newOffset != shadowOffset) {
        shadowOffset = newOffset;
        setDirty();
    }
}

void CParamDisplay::setStyle(int32_t newStyle)
{
    if (newStyle != style) {
        style = newStyle;
        setDirty();
    }
}

void CParamDisplay::setAntialias(bool state)
{
    if (state != antialias) {
        antialias = state;
        setDirty();
    }
}

void CParamDisplay::setEllipsis(bool state)
{
    if (state != ellipsis) {
        ellipsis = state;
        setDirty();
    }
}

void CParamDisplay::setTextTransparency(bool state)
{
    if (state != textTransparent) {
        textTransparent = state;
        setDirty();
    }
}

std::string CParamDisplay::textOfValue(float v)
{
    std::string text;
    // The converter has the first say. If it answers false, whatever it wrote is dropped and three
    // fixed decimals are used: 0.5 reads "0.500".
    if (valueToString && valueToString(v, text, this))
        return text;
    // The longest float in this form takes 44 characters: a sign, 39 digits, the point and 3
    // decimals.
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 3);
    return written.ec == std::errc() ? std::string(digits, written.ptr) : std::string();
}

bool CParamDisplay::valueOfText(std::string_view text, float& result)
{
    // A set converter decides alone: unlike in textOfValue(), its refusal does not lead to the
    // default conversion.
    if (stringToValue)
        return stringToValue(text, result, this);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float parsed = 0.f;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Reading stops where the number ends and the rest is ignored, so " +2.5 dB" gives 2.5. Text
    // without a number, or with one out of range, fails and leaves result as it was.
    if (read.ec != std::errc() || read.ptr == text.data())
        return false;
    result = parsed;
    return true;
}

void CParamDisplay::draw(CDrawContext* context)
{
    drawText(context, textOfValue(value));
}

bool CParamDisplay::drawsGround(const CBitmap* picture) const
{
    // Mirrors the choice of ground in drawText(). The two must stay in step, or the text would be
    // padded for a ground that isn't painted.
    return picture || backgroundBitmap || (!transparent && !textTransparent);
}

CRect CParamDisplay::textArea(const CRect& area, bool onGround) const
{
    CRect rect = area;
    const int padding = onGround ? kTextPadding : 0;
    // Only the side the text is aligned to gets the padding, and as a minimum, not an addition: a
    // larger inset is used unchanged. Centred text takes the plain insets.
    rect.left += horiAlign == kLeftText ? std::max<int>(int(textInset.x), padding) : int(textInset.x);
    rect.top += textInset.y;
    rect.right -= horiAlign == kRightText ? std::max(textEndInset, padding) : textEndInset;
    return rect;
}

void CParamDisplay::drawTextLine(CDrawContext* context, std::string_view text, const CRect& area, bool onGround)
{
    const CRect rect = textArea(area, onGround);
    // The ellipsis mode is put back at the end so that it doesn't carry over to later drawing in
    // this context; the font and its colour stay as set here.
    const bool savedEllipsis = context->getEllipsisMode();
    context->setEllipsisMode(ellipsis);
    context->setFont(font, 0, txtFace);
    // The shadow goes first so that the text covers it where they overlap.
    if (style & kShadowText) {
        CRect shadowRect = rect;
        shadowRect.offset(shadowOffset);
        context->setFontColor(shadowColor);
        context->drawString(text, shadowRect, horiAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, rect, horiAlign);
    context->setEllipsisMode(savedEllipsis);
}

void CParamDisplay::drawText(CDrawContext* context, std::string_view text, CBitmap* picture)
{
    if (!context || (style & kNoDrawStyle)) {
        setDirty(false);
        return;
    }
    context->setDrawMode(antialias ? kAntialias : kAliasing);
    // The caller's picture comes before the background, and either one replaces the filled ground
    // and its frame.
    if (!picture)
        picture = backgroundBitmap;
    if (picture) {
        picture->draw(context, size, backOffset);
    } else if (!transparent && !textTransparent) {
        context->setFillColor(backColor);
        context->fillRect(size);
        // A bevel takes the place of the plain frame, so either 3D style leaves the frame out.
        if (!(style & (k3DIn | k3DOut | kNoFrame))) {
            context->setLineWidth(1);
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }
    if (style & (k3DIn | k3DOut)) {
        // A bevel: light on the raised edges, dark on the others.
        const CColor light = kWhiteCColor;
        const CColor dark = kGreyCColor;
        // k3DIn wins if both bits are set. It makes the left and top edges dark and the right and
        // bottom ones light; k3DOut alone swaps them.
        const bool in = (style & k3DIn) != 0;
        context->setLineWidth(1);
        context->setFrameColor(in ? dark : light);
        context->drawLine(CPoint(size.left, size.bottom - 1), CPoint(size.left, size.top));
        context->drawLine(CPoint(size.left, size.top), CPoint(size.right - 1, size.top));
        context->setFrameColor(in ? light : dark);
        context->drawLine(CPoint(size.right - 1, size.top + 1), CPoint(size.right - 1, size.bottom - 1));
        context->drawLine(CPoint(size.left + 1, size.bottom - 1), CPoint(size.right - 1, size.bottom - 1));
    }
    if (!(style & kNoTextStyle) && !text.empty())
        drawTextLine(context, text, size, drawsGround(picture));
    setDirty(false);
}

}  // namespace VSTGUI
