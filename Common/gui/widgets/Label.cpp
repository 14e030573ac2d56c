#include "gui/widgets/Label.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LabelStyle.h"

using namespace VSTGUI;

namespace {

char* copyOf(const char* text, size_t length)
{
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

Label::Label(const CRect& size, const char* initial, CHoriTxtAlign alignment, CBitmap* background)
    : CParamDisplay(size, background, 0)
{
    setHoriAlign(alignment);
    if (!background)
        setTransparency(true);
    if (initial) {
        const size_t length = std::strlen(initial);
        text = copyOf(initial, length);
        capacity = text ? uint32_t(length) : 0;
    }
}

Label::Label(const Label& other)
    : CParamDisplay(other), LabelText(), insetLeft(other.insetLeft), insetTop(other.insetTop),
      insetRight(other.insetRight), insetBottom(other.insetBottom), inverted(other.inverted),
      fillWhenInverted(other.fillWhenInverted)
{
    std::lock_guard<std::mutex> guard(other.textLock);
    if (other.text) {
        const size_t length = std::strlen(other.text);
        text = copyOf(other.text, length);
        capacity = text ? uint32_t(length) : 0;
    }
}

Label::~Label()
{
    std::free(text);
}

void Label::setText(const char* newText)
{
    {
        std::lock_guard<std::mutex> guard(textLock);
        if (!newText) {
            std::free(text);
            text = nullptr;
            capacity = 0;
        } else {
            const size_t length = std::strlen(newText);
            if (text && length <= capacity && length + kReuseSlack >= capacity) {
                std::memmove(text, newText, length + 1);
            } else {
                char* copy = copyOf(newText, length);
                std::free(text);
                text = copy;
                capacity = copy ? uint32_t(length) : 0;
            }
        }
    }
    CFrame* frame = getFrame();
    if (!frame || frame->isGUIThread())
        invalid();
    else
        setDirty(true);
}

void Label::setTextInsets(int left, int top, int right, int bottom)
{
    insetLeft = left;
    insetTop = top;
    insetRight = right;
    insetBottom = bottom;
    setDirty(true);
}

void Label::setInverted(bool state)
{
    if (inverted != state) {
        inverted = state;
        setDirty(true);
    }
}

CRect Label::stringRect() const
{
    CRect area(size.left + insetLeft, size.top + insetTop, size.right + insetRight, size.bottom + insetBottom);
    if (area.height() % 2 != 0)
        area.top -= 1;
    return area;
}

void Label::draw(CDrawContext* context)
{
    std::lock_guard<std::mutex> guard(textLock);
    drawLocked(context);
}

void Label::drawLocked(CDrawContext* context)
{
    if (!context)
        return;
    const bool savedEllipsis = context->getEllipsisMode();
    context->setEllipsisMode(ellipsis);
    const std::string_view shown = text ? std::string_view(text) : std::string_view();
    const bool insets = insetLeft || insetTop || insetRight || insetBottom;
    CRect area = stringRect();
    if (inverted) {
        if (fillWhenInverted) {
            CRect fill(size.left + insetLeft, size.top + insetTop, size.right + insetRight, size.bottom + insetBottom);
            context->setFillColor(fontColor);
            context->fillRect(fill);
        }
        if (horiAlign == kLeftText)
            area.left += 1;
        context->setFont(font, 0, txtFace);
        context->setFontColor(backColor);
        context->drawString(shown, area, horiAlign, false);
    } else if ((transparent && !backgroundBitmap) || insets) {
        if (backgroundBitmap) {
            backgroundBitmap->draw(context, size, backOffset);
            // On its picture the text keeps the skin's padding.
            if (horiAlign == kLeftText)
                area.left = std::max(area.left, size.left + kTextPadding);
            else if (horiAlign == kRightText)
                area.right = std::min(area.right, size.right - kTextPadding);
        }
        context->setFont(font, 0, txtFace);
        if (style & kShadowText) {
            CRect shadow = area;
            shadow.offset(shadowOffset);
            context->setFontColor(shadowColor);
            context->drawString(shown, shadow, horiAlign, false);
        }
        context->setFontColor(fontColor);
        context->drawString(shown, area, horiAlign, false);
    } else {
        drawText(context, shown);
    }
    context->setEllipsisMode(savedEllipsis);
    setDirty(false);
}

void Label::drawFilled(CDrawContext* context)
{
    if (!context)
        return;
    context->setFillColor(backColor);
    context->fillRect(size);
    draw(context);
}

void Label::copyTextLook(const Label& from)
{
    setFontColor(from.getFontColor());
    setFont(from.getFont());
    setTxtFace(from.getTxtFace());
}

Label* addLabel(CViewContainer* container, const CRect& size, const char* text, const LabelStyle& style)
{
    if (!container)
        return nullptr;
    auto* label = new Label(size, text);
    LabelStyle::applyTo(style, label);
    container->addView(label);
    return label;
}

LabelText* addTextLabel(CViewContainer* container, const CRect& size, const char* text, const LabelStyle& style)
{
    return addLabel(container, size, text, style);
}
