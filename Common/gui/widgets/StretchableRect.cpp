/*
 * Paints bars of variable width from small images and turns mouse input into listener calls or
 * slider values. StretchableRect picks one of three ways to draw on each call, from the images it
 * holds and its current size, then lays the selection overlay on top; its mouse handlers only pass
 * events on. The text variant resizes itself in setText and draws its text over the bar.
 * DoubleSlider converts between pixels and values with handleX and valueAt, and a drag runs from
 * onMouseDown, which notes the grabbed handle, through onMouseMoved to onMouseUp.
 */
#include "gui/widgets/StretchableRect.h"

#include <algorithm>
#include <cmath>

#include "gui/widgets/BitmapRefs.h"
#include "gui/widgets/LoopRectListener.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/SkinDrawing.h"

using namespace VSTGUI;

namespace {

// Gives back one reference; null stands for an image that was not supplied.
void release(CBitmap* image)
{
    if (image)
        image->forget();
}

}  // namespace

StretchableRect::StretchableRect(const CRect& size, CBitmap* left, CBitmap* middle, CBitmap* right, CBitmap* selection)
    : CControl(size, nullptr, 0, nullptr), leftImage(left), middleImage(middle), rightImage(right),
      overlayImage(selection)
{
    bitmaprefs::retain(leftImage);
    bitmaprefs::retain(middleImage);
    bitmaprefs::retain(rightImage);
    bitmaprefs::retain(overlayImage);
    // Without a middle or right image the left one is drawn by nine parts, which needs side
    // margins; the three-image strip does not use them.
    if (!middleImage || !rightImage)
        marginLeft = marginRight = 5;
}

// The copy takes its own reference to each image, because both destructors release theirs. The
// listener is shared as a plain pointer.
StretchableRect::StretchableRect(const StretchableRect& other)
    : CControl(other), leftImage(other.leftImage), middleImage(other.middleImage), rightImage(other.rightImage),
      overlayImage(other.overlayImage), rectListener(other.rectListener), selected(other.selected),
      marginLeft(other.marginLeft), marginTop(other.marginTop), marginRight(other.marginRight),
      marginBottom(other.marginBottom), gap(other.gap)
{
    bitmaprefs::retain(leftImage);
    bitmaprefs::retain(middleImage);
    bitmaprefs::retain(rightImage);
    bitmaprefs::retain(overlayImage);
}

StretchableRect::~StretchableRect()
{
    release(leftImage);
    release(middleImage);
    release(rightImage);
    release(overlayImage);
}

// The margins do not follow the images: a bar built from three images has side margins of 0 until
// setMargins is called, which matters when it is switched to one framed image.
void StretchableRect::setImages(CBitmap* left, CBitmap* middle, CBitmap* right, CBitmap* overlay)
{
    replaceShared(leftImage, left);
    replaceShared(middleImage, middle);
    replaceShared(rightImage, right);
    replaceShared(overlayImage, overlay);
    invalid();
}

void StretchableRect::setMargins(int left, int top, int right, int bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    setDirty(true);
}

void StretchableRect::setSelected(bool on)
{
    selected = on ? 1 : 0;
    invalid();
}

void StretchableRect::drawPiece(CDrawContext* context, CBitmap* image, const CRect& rect, const CPoint& offset,
                                const CRect& clip)
{
    if (!image || rect.isEmpty() || !rect.rectOverlap(clip))
        return;
    // Rounds the opacity to a step of 1/255, the same steps the nine-part branch of draw passes as
    // a byte: 0.5 becomes 128/255.
    const float alpha = transparent ? float(int(alphaValue * 255.f + 0.5f)) / 255.f : 1.f;
    image->draw(context, rect, offset, alpha);
}

void StretchableRect::draw(CDrawContext* context)
{
    // Without a usable left image nothing is painted, not even the overlay, but the dirty flag is
    // still cleared.
    if (!leftImage || leftImage->getWidth() == 0) {
        setDirty(false);
        return;
    }
    const CRect clip = context->getClipRect();
    const int W = size.width();
    const int L = size.left;
    const int T = size.top;
    const int R = size.right;
    if (middleImage && rightImage) {
        const int lw = leftImage->getWidth();
        const int mw = middleImage->getWidth();
        const int rw = rightImage->getWidth();
        const int h = leftImage->getHeight();
        // The right end has priority: with a width of 20, a left image of 16 and a right one of 8,
        // the left end is cut to 12. A negative width makes an empty rectangle, which drawPiece
        // skips.
        drawPiece(context, leftImage, CRect(L, T, L + std::min(W - rw, lw), T + h), CPoint(), clip);
        // A middle image of width 0 would never advance x, hence the check. With L = 0, W = 50,
        // both ends 10 wide and a middle of 16, the copies cover 10 to 26 and 26 to 40, the last
        // cut where the right end begins.
        if (lw + rw < W && mw > 0) {
            for (int x = L + lw; x < R - rw; x += mw)
                drawPiece(context, middleImage, CRect(x, T, std::min(x + mw, R - rw), T + h), CPoint(), clip);
        }
        // In a bar narrower than the right image its outer edge stays visible: at width 6 with an
        // image of 8, drawing starts at L with offset 2.
        const int from = std::max(L, R - rw);
        drawPiece(context, rightImage, CRect(from, T, R, T + h), CPoint(rw - (R - from), 0), clip);
    } else if (leftImage->getWidth() == W && leftImage->getHeight() == size.height()) {
        drawPiece(context, leftImage, size, CPoint(), clip);
    } else {
        // Works on a copy, so the stored margins apply again in full once the bar grows.
        NinePartMargins margins {marginLeft, marginTop, marginRight, marginBottom};
        const int H = size.height();
        // Shares the width less the gap in proportion to the margins. For W = 8, margins 5 and 5
        // and gap 2, left is int(6 x 5 / 10 + 0.5) = 3 and right 3, leaving 2 for the centre.
        if (W < marginLeft + marginRight && marginLeft + marginRight > 0) {
            margins.left = int(double(W - gap) * marginLeft / (marginLeft + marginRight) + 0.5);
            margins.right = W - gap - margins.left;
        }
        // The height has no gap: H = 7 with margins 5 and 5 gives top 4 and bottom 3.
        if (H < marginTop + marginBottom && marginTop + marginBottom > 0) {
            margins.top = int(double(marginTop) * H / (marginTop + marginBottom) + 0.5);
            margins.bottom = H - margins.top;
        }
        if (size.rectOverlap(clip)) {
            const float alpha = transparent ? float(int(alphaValue * 255.f + 0.5f)) : 255.f;
            drawBitmapNinePart(leftImage, context, size, margins, uint8_t(alpha));
        }
    }
    if (selected && overlayImage && overlayImage->getWidth() > 0) {
        const int sw = overlayImage->getWidth();
        const int sh = overlayImage->getHeight();
        // The overlay starts one pixel in. For W = 20 and an overlay of 8, whole copies go at 1
        // and 9, and the piece after the loop fills 17 to 20, never wider than one copy.
        int x = L + 1;
        while (x - L < W - sw) {
            drawPiece(context, overlayImage, CRect(x, T, x + sw, T + sh), CPoint(), clip);
            x += sw;
        }
        drawPiece(context, overlayImage, CRect(x, T, R, T + sh), CPoint(), clip);
    }
    setDirty(false);
}

CMouseEventResult StretchableRect::onMouseEntered(CPoint&, const CButtonState&)
{
    if (rectListener)
        rectListener->hover(true);
    return kMouseEventHandled;
}

CMouseEventResult StretchableRect::onMouseExited(CPoint&, const CButtonState&)
{
    if (rectListener)
        rectListener->hover(false);
    return kMouseEventHandled;
}

CMouseEventResult StretchableRect::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (rectListener) {
        // Hover is reported again before each move, so the listener hears it even if no enter
        // event came first.
        rectListener->hover(true);
        rectListener->move(buttons, where, size);
    }
    return kMouseEventHandled;
}

CMouseEventResult StretchableRect::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The listener decides whether the press counts as handled; without one the bar swallows it.
    return rectListener ? rectListener->press(buttons, size, where) : kMouseEventHandled;
}

CMouseEventResult StretchableRect::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (rectListener)
        rectListener->release(buttons, size, where);
    return kMouseEventHandled;
}

// --- StretchableRectWithText ---------------------------------------------------------------------------

StretchableRectWithText::StretchableRectWithText(const CRect& size, CBitmap* image)
    : StretchableRect(size, image), font(kNormalFont)
{
}

// Cuts the text to kMaxBytes, null counting as empty, and fits the view to it. Centred on anchor
// 100, a text 40 px wide gives a width of 52 and a left edge of 74.
void StretchableRectWithText::setText(const char* newText)
{
    std::string_view wanted = newText ? newText : "";
    text.assign(wanted.substr(0, std::min(wanted.size(), kMaxBytes)));
    // A small offscreen context serves only to measure, as no drawing context is at hand here.
    COffscreenContext measure(10, 10);
    measure.setFont(font);
    const int t = measure.getStringWidth(text);
    int left = centring ? anchorX - (t + kPadding) / 2 : anchorX;
    const int width = t + kPadding;
    if (CViewContainer* parent = getParentView())
        left = std::min(left, parent->getWidth() - width);
    // Applied after the parent's right limit, so a text wider than the parent starts at 0 and runs
    // over on the right.
    left = std::max(left, 0);
    // Invalidated before and after the resize, so that both the old and the new area are
    // repainted.
    invalid();
    setViewSize(CRect(left, size.top, left + width, size.bottom));
    setMouseableArea(getViewSize());
    invalid();
}

void StretchableRectWithText::draw(CDrawContext* context)
{
    context->setFont(font);
    context->setFontColor(textColor);
    StretchableRect::draw(context);
    context->setFont(font);
    context->setFontColor(textColor);
    context->drawString(text, size, alignment, false);
    setDirty(false);
}

// --- DoubleSlider -----------------------------------------------------------------------------------------------

DoubleSlider::DoubleSlider(const CRect& size, CControlListener* listener, int32_t tag, int rangeHandle,
                           CBitmap* handle, CBitmap* secondHandle, CBitmap* bar, CBitmap* background)
    : CHorizontalSlider(size, listener, tag, CPoint(), rangeHandle, handle, background), secondHandle(secondHandle),
      bar(bar), handleWidth(handle ? handle->getWidth() : 0), pixelRange(std::max(1, size.width() - handleWidth))
{
    bitmaprefs::retain(secondHandle);
    bitmaprefs::retain(bar);
    value = 0.f;
}

// The grab state is not copied, so a copy starts with no handle held.
DoubleSlider::DoubleSlider(const DoubleSlider& other)
    : CHorizontalSlider(other), highValue(other.highValue), secondHandle(other.secondHandle), bar(other.bar),
      handleWidth(other.handleWidth), pixelRange(other.pixelRange), anywhere(other.anywhere)
{
    bitmaprefs::retain(secondHandle);
    bitmaprefs::retain(bar);
}

DoubleSlider::~DoubleSlider()
{
    release(secondHandle);
    release(bar);
}

// Adding 0.5 rounds to the nearest pixel: left 10, pixelRange 100 and a quarter of the range give
// 35. A range of 0 is replaced by 1 to avoid dividing by zero.
int DoubleSlider::handleX(float v) const
{
    const float range = getRange() != 0.f ? getRange() : 1.f;
    return size.left + int((v - vmin) / range * float(pixelRange) + 0.5f);
}

// Reverses handleX for a handle's centre: with a handle 20 wide in that example, x = 45 gives a
// quarter of the range. The result is not clamped.
float DoubleSlider::valueAt(int x) const
{
    return vmin + float(x - size.left - handleWidth / 2) / float(pixelRange) * getRange();
}

// Half of each handle's width, as a value: two handles of 20 px on 100 px of travel and a range of
// 1 give 0.2, where they just touch.
float DoubleSlider::minimumDistance() const
{
    const int second = secondHandle ? secondHandle->getWidth() : handleWidth;
    return (float(handleWidth) / 2.f + float(second) / 2.f) / float(pixelRange) * getRange();
}

CMouseEventResult DoubleSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    const int lowX = handleX(value);
    if (!anywhere && !(where.x >= lowX && where.x < lowX + handleWidth && size.pointInside(where)))
        return kMouseEventNotHandled;
    // Comes before any grab or beginEdit, because after this return no release is expected that
    // would end them.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    const float pressed = valueAt(where.x);
    // The nearer handle is taken, the low one on a tie: with 0.2 and 0.8, a press at 0.6 takes the
    // high one. The press itself moves nothing; only the starting point is noted.
    grabbed = std::fabs(pressed - value) <= std::fabs(pressed - highValue) ? 0 : 1;
    grabX = where.x;
    grabValue = grabbed == 0 ? value : highValue;
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult DoubleSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (grabbed < 0 || !(buttons & kLButton))
        return kMouseEventHandled;
    // Measured from the press, not from the last move, so rounding does not add up. On 100 px and
    // a range of 1, 30 px make 0.3, or 0.03 with Shift.
    float moved = float(where.x - grabX) / float(pixelRange) * getRange();
    if (buttons & kShift)
        moved /= 10.f;   // the kit's zoom factor
    float next = std::clamp(grabValue + moved, vmin, vmax);
    const float gapValue = minimumDistance();
    float& held = grabbed == 0 ? value : highValue;
    // Each handle stops short of the other, so they cannot swap: with high at 0.8 and a distance
    // of 0.2, low stops at 0.6.
    if (grabbed == 0)
        next = std::min(next, highValue - gapValue);
    else
        next = std::max(next, value + gapValue);
    if (next != held) {
        held = next;
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult DoubleSlider::onMouseUp(CPoint&, const CButtonState&)
{
    // The edit ends before grabbed is reset, so a listener told of the end can still ask
    // getGrabbed() which handle it was.
    if (grabbed >= 0)
        endEdit();
    grabbed = -1;
    return kMouseEventHandled;
}

bool DoubleSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    float stepSize = getWheelInc() * ((buttons & kShift) ? 0.1f : 1.f);
    float shift = distance > 0.f ? stepSize : distance < 0.f ? -stepSize : 0.f;
    // Both handles move by one amount, which keeps their distance: at 0.1 and 0.95 in a 0 to 1
    // range, a step of 0.1 shrinks to 0.05. std::clamp needs ordered limits, so value must be at
    // least vmin and highValue at most vmax.
    shift = std::clamp(shift, vmin - value, vmax - highValue);
    value += shift;
    highValue += shift;
    valueChanged();
    invalid();
    return true;
}

void DoubleSlider::draw(CDrawContext* context)
{
    if (backgroundBitmap)
        backgroundBitmap->draw(context, size);
    const int lowX = handleX(value);
    const int highX = handleX(highValue);
    // The bar joins the two handle positions, each moved right by half the low handle's width, and
    // is painted before the handles so they cover its ends.
    if (bar && highX > lowX + handleWidth / 2)
        bar->draw(context, CRect(lowX + handleWidth / 2, size.top, highX + handleWidth / 2, size.top + bar->getHeight()));
    if (CBitmap* low = getHandle())
        low->draw(context, CRect(lowX, size.top, lowX + handleWidth, size.top + low->getHeight()));
    if (secondHandle)
        secondHandle->draw(context, CRect(highX, size.top, highX + secondHandle->getWidth(),
                                          size.top + secondHandle->getHeight()));
    setDirty(false);
}
