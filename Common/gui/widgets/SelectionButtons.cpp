/*
 * Draws a segment meter and captioned toggles, and runs a group of buttons as a multiple-choice
 * list. A press on a group button toggles its value, records the mouse buttons and sets the static
 * paintValue, which buttons entered during a drag read. Its valueChanged call, at press or
 * release, then reaches SelectManager, which reads value, tag and recorded buttons back from the
 * button to update the rest of the group. The record must therefore be written before the report.
 * Fonts are held by reference through one helper.
 */
#include "gui/widgets/SelectionButtons.h"

#include <algorithm>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CParamDisplay.h"

using namespace VSTGUI;

namespace {

// Puts a font into an owning slot: references the new one, then releases the old one. Passing null
// just empties the slot, as the destructors do.
void retainFont(CFontRef& slot, CFontRef font)
{
    if (font == slot)
        return;
    if (font)
        font->remember();
    if (slot)
        slot->forget();
    slot = font;
}

}  // namespace

// --- CMyVuMeter ----------------------------------------------------------------------

CMyVuMeter::CMyVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t segments, int32_t style)
    : CVuMeter(size, onBitmap, offBitmap, segments, style)
{
}

void CMyVuMeter::setValue(float x)
{
    value = x;
    bounceValue();
    // The value is bounded first, so the count is taken from the bounded value. With 10 segments,
    // 0.27 gives 3 and 0.24 gives 2.
    lit = int32_t(float(nbLed) * value + 0.5f);
}

void CMyVuMeter::setDirty(bool state)
{
    CView::setDirty(state);
    // A count of 0 or more never equals -1, so the meter stays dirty until drawn. Clearing stores
    // the current count, and isDirty stays false until setValue changes it.
    drawn = state ? -1 : lit;
}

void CMyVuMeter::draw(CDrawContext* context)
{
    // Also keeps the divisions by nbLed below from dividing by zero. The dirty state is cleared so
    // that the meter doesn't keep asking for a redraw.
    if (!onBitmap || nbLed <= 0) {
        setDirty(false);
        return;
    }
    CRect unlitPart = size;
    CRect litPart = size;
    CPoint onOffset;
    if (style & kHorizontal) {
        // The lit part grows from the left: 3 of 10 segments on a width of 100 give k = 30. It
        // starts at the image's own left edge, so onOffset stays 0.
        const int k = int(float(size.width()) * float(lit) / float(nbLed) + 0.5f);
        litPart.right = litPart.left + k;
        unlitPart.left += k;
    } else {
        // Here k is the unlit height, measured from the top: 3 of 10 lit on a height of 100 give
        // 70. The on image is read from row 70 too, so its segments stay in place as the level
        // moves.
        const int k = int(float(size.height()) * float(nbLed - lit) / float(nbLed) + 0.5f);
        unlitPart.bottom = unlitPart.top + k;
        litPart.top += k;
        onOffset = CPoint(0, k);
    }
    const float alpha = 1.0f;
    // At full or zero level one of the two parts is empty and is skipped.
    if (offBitmap && unlitPart.height() > 0 && unlitPart.width() > 0)
        offBitmap->draw(context, unlitPart, CPoint(), alpha);
    if (litPart.height() > 0 && litPart.width() > 0)
        onBitmap->draw(context, litPart, onOffset, alpha);
    setDirty(false);
}

// --- CTextOnOffButton ---------------------------------------------------------------------

CTextOnOffButton::CTextOnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                   int32_t style)
    : COnOffButton(size, listener, tag, background, style), textRect(size), textOrigin(size.left, size.top)
{
    retainFont(font, kNormalFont);
}

CTextOnOffButton::CTextOnOffButton(const CTextOnOffButton& other)
    : COnOffButton(other)
    , text(other.text)
    , fontSize(other.fontSize)
    , textColour(other.textColour)
    , secondColour(other.secondColour)
    , hasSecondColour(other.hasSecondColour)
    , secondMarksOn(other.secondMarksOn)
    , alignment(other.alignment)
    , hMargin(other.hMargin)
    , textRect(other.textRect)
    , textOrigin(other.textOrigin)
{
    // The font is left out of the initialiser list because copying the pointer would take no
    // reference. The slot is still null here, so nothing is released.
    retainFont(font, other.font);
}

CTextOnOffButton::~CTextOnOffButton()
{
    retainFont(font, nullptr);
}

void CTextOnOffButton::setFont(CFontRef newFont)
{
    retainFont(font, newFont);
    // The caption is drawn in the font's own size (setFontSize may change it after).
    if (newFont)
        fontSize = newFont->getSize();
}

void CTextOnOffButton::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    if (text.empty() || !context)
        return;
    context->setFont(font, fontSize);
    CRect rect = textRect;
    // Shifts the text rectangle by as much as the view has moved since construction: built at left
    // 10 and now at 50, it moves by 40.
    rect.offset(size.left - textOrigin.x, size.top - textOrigin.y);
    rect.left += hMargin;
    rect.right -= hMargin;
    // The second colour has two uses, chosen by secondMarksOn: a shadow one pixel down and right,
    // drawn first so the caption covers it, or the caption's own colour while the button is on.
    if (hasSecondColour && !secondMarksOn) {
        CRect shadow = rect;
        shadow.offset(1, 1);
        context->setFontColor(secondColour);
        context->drawString(text, shadow, alignment);
    }
    const bool second = hasSecondColour && secondMarksOn && value != 0.0f;
    context->setFontColor(second ? secondColour : textColour);
    context->drawString(text, rect, alignment);
    setDirty(false);
}

// --- CChooserButton -------------------------------------------------------------------------

float CChooserButton::paintValue = -1.0f;

CChooserButton::CChooserButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                               const char* caption)
    : COnOffButton(size, listener, tag, background), text(caption ? caption : "")
{
    retainFont(font, kNormalFont);
}

CChooserButton::CChooserButton(const CChooserButton& other)
    : COnOffButton(other)
    , text(other.text)
    , hasSecondColour(other.hasSecondColour)
    , secondMarksOn(other.secondMarksOn)
    , alignment(other.alignment)
    , fontStyle(other.fontStyle)
    , textColour(other.textColour)
    , secondColour(other.secondColour)
    , shadowOffset(other.shadowOffset)
    , buttonsOfPress(other.buttonsOfPress)
{
    retainFont(font, other.font);
}

CChooserButton::~CChooserButton()
{
    retainFont(font, nullptr);
}

void CChooserButton::setTextFont(CFontRef newFont)
{
    retainFont(font, newFont);
}

CRect CChooserButton::captionRect() const
{
    // The caption lies on the button's picture: the skin's padding.
    CRect area = size;
    // A centred caption keeps the full width; padding applies at the edge the text is aligned to.
    if (alignment == kLeftText)
        area.left += CParamDisplay::kTextPadding;
    else if (alignment == kRightText)
        area.right -= CParamDisplay::kTextPadding;
    return area;
}

void CChooserButton::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    if (text.empty() || !context)
        return;
    context->setFont(font, 0, fontStyle);
    if (hasSecondColour && !secondMarksOn) {
        CRect shadow = captionRect();
        shadow.offset(shadowOffset.x, shadowOffset.y);
        context->setFontColor(secondColour);
        context->drawString(text, shadow, alignment);
    }
    const bool second = hasSecondColour && secondMarksOn && value != 0.0f;
    context->setFontColor(second ? secondColour : textColour);
    context->drawString(text, captionRect(), alignment);
    setDirty(false);
}

void CChooserButton::togglePressed(const CButtonState& buttons)
{
    // Dropping the double-click bit lets the second press of a quick pair pass the exact
    // comparisons as an ordinary press.
    buttonsOfPress = int32_t(buttons) & ~int32_t(kDoubleClick);
    value = value == 0.0f ? 1.0f : 0.0f;
    // Buttons entered later in the drag take this new state, not the state before the press.
    paintValue = value;
}

void CChooserButton::redrawWhenDirty()
{
    if (isDirty())
        invalid();
}

CMouseEventResult CChooserButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    togglePressed(buttons);
    const int32_t b = buttonsOfPress;
    // The comparison is exact, so a left press with control, for instance, takes the immediate
    // path below.
    if (b == kLButton || b == (kLButton | kShift)) {
        redrawWhenDirty();
        // The group hears of a plain or shift click when it is released, so
        // that a drag over the row has painted the others first.
        reportAtRelease = true;
        return kMouseEventHandled;
    }
    // Ends painting before the report, so buttons entered afterwards keep their values.
    paintValue = -1.0f;
    redrawWhenDirty();
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CChooserButton::onMouseUp(CPoint&, const CButtonState&)
{
    if (reportAtRelease) {
        // Cleared before the call, so one press is reported once.
        reportAtRelease = false;
        valueChanged();
    }
    return kMouseEventHandled;
}

CMouseEventResult CChooserButton::onMouseEntered(CPoint&, const CButtonState& buttons)
{
    // Painting changes the value without calling valueChanged, and leaves the recorded buttons of
    // this button's last press alone.
    if ((buttons & kLButton) && paintValue != -1.0f) {
        value = paintValue;
        redrawWhenDirty();
    }
    return kMouseEventHandled;
}

// --- CSelectButton ----------------------------------------------------------------------------

CMouseEventResult CSelectButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    togglePressed(buttons);
    redrawWhenDirty();
    // These presses give the whole group one state through the manager, so there is nothing left
    // to paint. This override leaves reportAtRelease false, and the inherited release handler then
    // reports nothing.
    if (buttonsOfPress == kRButton || buttonsOfPress == (kLButton | kApple))
        paintValue = -1.0f;
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CDoubleClickSelectButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A double click with a modifier held fails this exact test and is handled as a normal press.
    if (int32_t(buttons) != (kLButton | kDoubleClick))
        return CSelectButton::onMouseDown(where, buttons);
    // togglePressed strips this bit, so recording it alone lets the manager tell this press from
    // the others.
    buttonsOfPress = kDoubleClick;
    value = 0.0f;
    redrawWhenDirty();
    paintValue = -1.0f;
    valueChanged();
    return kMouseEventHandled;
}

// --- SelectManager ------------------------------------------------------------------------------

void SelectManager::add(CChooserButton* button)
{
    if (!button)
        return;
    button->setListener(this);
    // The mask limits the index to 0 to 127. Tag 6149 is 3 x 2048 + 5 and goes to slot 3.
    const size_t index = size_t((button->getTag() >> 11) & 127);
    // Slots skipped over are filled with null, which is why the loops over the group test for it.
    // A second button with the same index replaces the first.
    if (buttons.size() <= index)
        buttons.resize(index + 1, nullptr);
    buttons[index] = button;
}

void SelectManager::valueChanged(CControl* control)
{
    auto* clicked = dynamic_cast<CChooserButton*>(control);
    if (!clicked)
        return;
    const int32_t index = (clicked->getTag() >> 11) & 127;
    float v = clicked->getValue();
    const int32_t b = clicked->lastButtons();
    auto setButton = [](CChooserButton* button, float value) {
        if (!button || button->getValue() == value)
            return;
        button->setValue(value);
        if (button->isDirty())
            button->invalid();
    };
    // Reaches the next listener even when forwardAll is false, and leaves the anchor and the other
    // buttons unchanged.
    if (b == kDoubleClick) {
        if (nextListener)
            nextListener->valueChanged(control);
        return;
    }
    if ((b & kLButton) && (b & (kShift | kControl))) {
        CChooserButton* anchorButton = buttonAt(anchor);
        // The range is filled when the anchor already has the clicked button's new value. With
        // anchor 2 on, a shift-click that turns 5 on sets 2 to 5; with anchor 2 off, just 5
        // changes. An anchor of -1 yields null and no range.
        if ((b & kShift) && anchorButton && anchorButton->getValue() == v) {
            const int32_t low = std::min(anchor, index);
            const int32_t high = std::max(anchor, index);
            for (int32_t i = low; i <= high; ++i)
                setButton(buttonAt(i), v);
        }
        anchor = index;
    } else {
        // v keeps the clicked button's new state here, so the loop below copies it to the rest,
        // and no anchor remains for a later shift-click.
        if (b == kRButton || b == (kLButton | kApple)) {
            anchor = -1;
        } else {
            // The others go off while the clicked button keeps its toggled value, so a plain click
            // on the sole selected button leaves none selected.
            v = 0.0f;
            anchor = index;
        }
        for (CChooserButton* button : buttons)
            if (button != clicked)
                setButton(button, v);
    }
    if (forwardAll && nextListener)
        nextListener->valueChanged(control);
}

void SelectManager::setAll(float value)
{
    if (value < 0.0f) {
        // Null slots count as on, so gaps don't block the toggle. On, on, off gives 1 for the
        // group; calling again gives 0.
        const bool allOn =
            std::all_of(buttons.begin(), buttons.end(), [](CChooserButton* b) { return !b || b->getValue() != 0.0f; });
        value = allOn ? 0.0f : 1.0f;
    }
    for (CChooserButton* button : buttons) {
        if (!button || button->getValue() == value)
            continue;
        button->setValue(value);
        if (button->isDirty())
            button->invalid();
    }
}

void SelectManager::invertAll()
{
    for (CChooserButton* button : buttons) {
        if (!button)
            continue;
        button->setValue(button->getValue() == 0.0f ? 1.0f : 0.0f);
        button->invalid();
    }
}

// --- CSelectAllBox -------------------------------------------------------------------------------

namespace {

// Adds to the caller's counters, so the recursion sums over the levels. A hidden item drops its
// sub-items too, and a parent's own selected flag is ignored.
void countItems(const std::vector<CSelectAllBox::Item>& items, int& selected, int& total)
{
    for (const CSelectAllBox::Item& item : items) {
        if (item.hidden)
            continue;
        if (!item.subItems.empty()) {
            countItems(item.subItems, selected, total);
            continue;
        }
        ++total;
        if (item.selected)
            ++selected;
    }
}

}  // namespace

int32_t CSelectAllBox::frameIndex() const
{
    int selected = 0;
    int total = 0;
    if (items)
        countItems(*items, selected, total);
    // Tested first, so a null, empty or fully hidden list (0 of 0) shows the "all" frame. With 2
    // of 5 selected the result is 1.
    if (selected == total)
        return 0;
    return selected > 0 ? 1 : 2;
}

void CSelectAllBox::draw(CDrawContext* context)
{
    if (CBitmap* image = getBackground()) {
        int offset = frameIndex() * size.height();
        // Falls back when the image has too few frames: with frames 20 high and an image of 40,
        // frame 2 starts at 40, which is halved to 20. Integer halving reaches 0, so the loop
        // ends.
        while (offset > 0 && offset + size.height() > image->getHeight())
            offset /= 2;
        image->draw(context, size, CPoint(0, offset));
    }
    setDirty(false);
}
