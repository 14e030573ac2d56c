/*
 * Sizes the label lazily: setText only clears the fitted flag, and the next draw runs fitToText,
 * which measures the text, keeps the label inside its parent and composes a background of that
 * width. The source picture is held apart from the view's own background, so each composition
 * starts from the original and not from an already stretched one.
 */
#include "gui/editor/OttTextLabel.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/CViewContainer.h"

using namespace VSTGUI;

namespace {
constexpr CColor kTooltipBack = colorFromWord(0xffbbffff);   // light yellow
constexpr CColor kTooltipInk = colorFromWord(0xff000000);
}  // namespace

OttTextLabel::OttTextLabel(int anchorX, const CRect& size, const char* text, CBitmap* background, int32_t style,
                           bool centred)
    : CTextLabel(size, text, nullptr, style), anchorX(anchorX), centred(centred), tooltipBackground(background)
{
    if (tooltipBackground)
        tooltipBackground->remember();
    setBackColor(kTooltipBack);
    setFontColor(kTooltipInk);
    setHoriAlign(kCenterText);
    setMouseableArea(CRect());
}

OttTextLabel::OttTextLabel(const OttTextLabel& other)
    : CTextLabel(other), anchorX(other.anchorX), fitted(false), centred(other.centred),
      tooltipBackground(other.tooltipBackground)
{
    // Each copy releases the picture in its destructor, so it needs a reference of its own; fitted
    // starts false so that the copy measures itself in its own parent.
    if (tooltipBackground)
        tooltipBackground->remember();
}

OttTextLabel::~OttTextLabel()
{
    if (tooltipBackground)
        tooltipBackground->forget();
}

void OttTextLabel::setText(const char* newText)
{
    CTextLabel::setText(newText);
    fitted = false;
}

CBitmap* composeThreeSlice(CBitmap* image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    COffscreenContext context(width, height);
    const int imageWidth = image->getWidth();
    // An image 40 wide stretched to 100 draws 32 px from the left, middle pieces of 24 up to 56
    // and 80, then the last 20 px of the image. Squeezed to 30, it draws 22 px and the 8 px right
    // cap.
    const int leftPart = imageWidth > width ? width - OttTextLabel::kCapWidth : imageWidth - OttTextLabel::kCapWidth;
    const int middle = imageWidth - 2 * OttTextLabel::kCapWidth;
    int x = 0;
    if (leftPart > 0) {
        context.drawBitmap(image, CRect(0, 0, leftPart, height));
        x = leftPart;
    }
    while (middle > 0 && width - x > imageWidth - OttTextLabel::kCapWidth) {
        const int piece = std::min(middle, width - x);
        context.drawBitmap(image, CRect(x, 0, x + piece, height), CPoint(OttTextLabel::kCapWidth, 0));
        x += piece;
    }
    if (x < width) {
        const int rest = width - x;
        context.drawBitmap(image, CRect(x, 0, width, height), CPoint(std::max(0, imageWidth - rest), 0));
    }
    CBitmap* composed = context.getBitmap();
    // The context gives up its bitmap on return, so this extra reference keeps it alive; the
    // caller must forget it.
    composed->remember();
    return composed;
}

void OttTextLabel::fitToText()
{
    if (text.empty())
        return;
    CViewContainer* parent = getParentView();
    if (!parent) {
        fitted = false;
        return;
    }
    COffscreenContext measure(10, 10);
    measure.setFont(getFont(), 0, getTxtFace());
    const int need = measure.getStringWidth(text) + kPadding;
    const int current = size.width();
    // Small text changes do not resize the label: at a width of 100, any need from 80 to 100 keeps
    // it.
    if (need <= current && need >= current - kKeepSlack) {
        fitted = true;
        return;
    }
    // The old, larger area is marked for redrawing before the label shrinks away from it.
    if (need < current - kKeepSlack)
        invalid();
    // Wider than the parent: the label keeps to the parent (the text ends in
    // "..."), never at a negative x.
    const int parentWidth = parent->getViewSize().width();
    const int width = std::min(need, std::max(parentWidth, 1));
    // Centring uses the full need, and the clamps then correct it: anchor 50 and need 80 in a
    // parent 70 wide give x = 10, then 70 - 70 = 0.
    int x = centred ? anchorX - need / 2 : anchorX;
    if (x + width > parentWidth)
        x = parentWidth - width;
    if (x < 0)
        x = 0;
    CRect placed(x, size.top, x + width, size.bottom);
    setViewSize(placed);
    setEllipsis(need > width);
    if (tooltipBackground) {
        CBitmap* composed = composeThreeSlice(tooltipBackground, width, placed.height());
        setBackground(composed);
        if (composed)
            composed->forget();
    }
    fitted = true;
    invalid();
}

void OttTextLabel::draw(CDrawContext* context)
{
    if (!fitted)
        fitToText();
    CTextLabel::draw(context);
}
