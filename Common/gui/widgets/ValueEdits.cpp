/*
 * Keeps one bounded control value per field and converts between it and text, typed numbers,
 * drags, wheel steps and linked controls. User input writes the value and ends in commit, which
 * bounds it, updates the slider and reset button, then tells the owner. The field listens to both
 * its own text edit and its slider, so valueChanged has to tell the two apart, and the owner is
 * reached through ownerListener. setValue takes a shorter path that does not inform the owner. The
 * integer and decibel fields replace the conversions; the radio group is independent of them.
 */
#include "gui/widgets/ValueEdits.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Parse.h"
#include "gui/widgets/ValueFormats.h"

using namespace VSTGUI;

namespace {

// atof without the C locale: blanks and a "+" in front are skipped.
double parseDecimal(const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    return parseDouble(rest);
}

// A fine step: the value moves to the nearest multiple of the grid.
float snapToGrid(float value, float grid)
{
    // A grid of zero or less means no snapping and keeps the division below defined. Otherwise
    // 0.237 on a grid of 0.01 becomes 23.7 + 0.5, cut to 24, hence 0.24.
    if (grid <= 0.0f)
        return value;
    return std::trunc(value / grid + 0.5f) * grid;
}

}  // namespace

// --- CValEdit -----------------------------------------------------------------------

CValEdit::CValEdit(const CRect& size, CControlListener* owner, int32_t tag, CBitmap* background)
    : CTextEdit(size, nullptr, tag, nullptr, background), ownerListener(owner)
{
    // The base gets the field itself as listener, so finished typing arrives in valueChanged and
    // is converted before the owner hears of it.
    CTextEdit::setListener(this);
    previous = last = value;
    if (background)
        applyDefaultLook();
}

void CValEdit::applyDefaultLook()
{
    setBackColor(kWhiteCColor);
    setFontColor(kBlackCColor);
    setFont(kNormalFontSmaller);
    setTxtFace(kBoldFace);
    setHoriAlign(kCenterText);
}

// A text parser wins over stringToValue; plain decimal reading is the fallback when that callback
// is unset or refuses the text. Each route yields a number as shown, hence fromDisplay at the end.
float CValEdit::textToValue(const std::string& text)
{
    float number = 0.0f;
    if (textParser)
        number = textParser(text.c_str());
    else if (stringToValue && valueOfText(text, number))
        return fromDisplay(number);
    else
        number = float(parseDecimal(text));
    return fromDisplay(number);
}

std::string CValEdit::valueToText(float v)
{
    if (valueToString) {
        std::string text;
        if (valueToString(v, text, this))
            return text;
    }
    return valueformats::fixedText(toDisplay(v), 2);
}

int32_t CValEdit::getExternalInt() const
{
    // floor rounds negatives correctly too: -2.7 becomes floor(-2.2) = -3, where a bare cast would
    // give -2.
    return int32_t(std::floor(getExternalValue() + 0.5f));
}

// Null unlinks the slider. Tag 0 matters: valueChanged would treat a report from a slider with
// another tag as typed text.
void CValEdit::linkSlider(CControl* newSlider)
{
    slider = newSlider;
    if (!slider)
        return;
    slider->setListener(this);
    slider->setTag(0);
    slider->setWheelInc(getWheelInc());
    slider->setValue(getValue());
    slider->setDefaultValue(getDefaultValue());
}

void CValEdit::linkResetButton(CControl* button)
{
    reset = button;
    updateLinkedControls();
}

void CValEdit::updateLinkedControls()
{
    if (slider) {
        slider->setValue(value);
        if (slider->isDirty() && slider->getFrame())
            slider->invalid();
    }
    if (reset) {
        if (std::fabs(value - getDefaultValue()) < 1e-6f) {
            // The snap writes to the field's own value, so the reset button's off state and an
            // exact default go together.
            value = getDefaultValue();
            reset->setValue(0.0f);
        } else {
            reset->setValue(1.0f);
        }
        if (reset->isDirty() && reset->getFrame())
            reset->invalid();
    }
}

void CValEdit::commit()
{
    bounceValue();
    if (!isDirty())
        return;
    // This must precede the owner's call, since it may still snap the value to the default.
    updateLinkedControls();
    if (ownerListener)
        ownerListener->valueChanged(this);
    invalid();
}

void CValEdit::takeSliderValue(float sliderValue)
{
    if (sliderValue == value)
        return;
    const float increment = getWheelInc();
    // The move is measured in wheel increments, and r is 1 for one full or one fine step. With
    // increment 0.1 and fine factor 0.1, a move of 0.01 gives d = 0.1 and r = 1, so it snaps to
    // the 0.01 grid; a move of 0.034 gives r = 0.34 and stays as dragged. A zero increment gives r
    // = 0 and no snapping.
    const float d = increment != 0.0f ? std::fabs(sliderValue - value) / increment : 0.0f;
    const float r = d < 1.1f * fineFactor ? d / fineFactor : d;
    value = sliderValue;
    if (r > 0.999f && r < 1.001f)
        value = snapToGrid(value, fineFactor * increment);
}

void CValEdit::valueChanged(CControl* control)
{
    if (control && control == slider && control->getTag() == 0) {
        takeSliderValue(control->getValue());
    } else {
        value = textToValue(getText());
        // Forces commit past its dirty check: retyping the same value must still redraw, or the
        // raw typed text would stay.
        setDirty(true);
    }
    commit();
}

void CValEdit::draw(CDrawContext* context)
{
    // The text is rebuilt from the value at drawing time, except while the user types or when
    // fixed text was requested.
    if (!isOpenForTyping() && !editingText && !fixedText)
        text = valueToText(value);
    CTextEdit::draw(context);
}

CMouseEventResult CValEdit::pressBeforeTyping(CPoint& where, const CButtonState& buttons)
{
    anchor = where;
    dragging = false;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (editOnDoubleClickOnly && !(buttons & kDoubleClick))
        return kMouseEventNotHandled;
    // The comparison is exact, so a double click or a press with a modifier falls through to
    // typing even when dragging is enabled.
    if (dragEnabled && buttons == kLButton) {
        dragging = true;
        return kMouseEventHandled;
    }
    return kMouseEventNotImplemented;
}

CMouseEventResult CValEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = pressBeforeTyping(where, buttons);
    if (result != kMouseEventNotImplemented)
        return result;
    return CTextEdit::onMouseDown(where, buttons);
}

CMouseEventResult CValEdit::onMouseUp(CPoint&, const CButtonState&)
{
    dragging = false;
    return kMouseEventHandled;
}

CMouseEventResult CValEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventHandled;
    float change = float(dragDistance(where, anchor)) / pixelsPerUnit;
    if (buttons & kShift)
        change *= 0.1f;
    if (change != 0.0f) {
        // The anchor follows the mouse so that each move adds just its own distance: 25 pixels up
        // at 100 per unit add 0.25, or 0.025 with shift. It also lets a drag past a limit respond
        // at once when it turns back.
        anchor = where;
        value += change;
        commit();
    }
    return kMouseEventHandled;
}

bool CValEdit::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || !wheelEnabled)
        return false;
    if (distance == 0.0f)
        return true;
    const float increment = getWheelInc();
    const float step = (buttons & kShift) ? increment * fineFactor : increment;
    const float sign = distance > 0.0f ? 1.0f : -1.0f;
    // Just the sign of the distance counts. With increment 0.1 and fine factor 0.1, a notch up
    // from 0.537 gives 0.637, which snaps to 0.64.
    value = snapToGrid(value + sign * step, increment * fineFactor);
    commit();
    return true;
}

bool CValEdit::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons)
{
    if (axis != kMouseWheelAxisY && !(buttons & 0x1000))
        return false;
    return onWheel(where, distance, buttons);
}

void CValEdit::takeFocus()
{
    editingText = 1;
    CTextEdit::takeFocus();
}

void CValEdit::looseFocus()
{
    // The flag stays set until the base has closed the typing, so a draw during this call cannot
    // overwrite the typed text.
    CTextEdit::looseFocus();
    editingText = 0;
    setDirty(true);
}

void CValEdit::setValue(float x)
{
    value = x;
    bounceValue();
    updateLinkedControls();
}

void CValEdit::setDefaultValue(float x)
{
    CTextEdit::setDefaultValue(x);
    if (slider)
        slider->setDefaultValue(x);
    updateLinkedControls();
}

void CValEdit::bounceValue()
{
    // NaN fails both comparisons, so the self-comparison catches it and turns it into the minimum.
    if (value > maximum)
        value = maximum;
    else if (value < minimum || !(value == value))
        value = minimum;
    CTextEdit::bounceValue();
    // The history shifts on every call, changed value or not, so call this once per change if
    // previousValue is to mean the value before it.
    previous = last;
    last = value;
}

bool CValEdit::checkDefaultValue(CButtonState buttons)
{
    if (buttons != (kControl | kLButton))
        return false;
    value = getDefaultValue();
    commit();
    return true;
}

// --- CIntegerEdit -----------------------------------------------------------------------

CIntegerEdit::CIntegerEdit(int32_t multiplier, const CRect& size, CControlListener* owner, int32_t tag,
                           CBitmap* background)
    : CValEdit(size, owner, tag, background), multiplier(multiplier > 0 ? multiplier : 1)
{
    // The offset is still 0 here, so the increment is 1 / multiplier, such as 1/127 for 127.
    // Changing the offset later does not recompute it.
    setWheelInc(fromExternal(1.0f) - fromExternal(float(offset)));
    CValEdit::setDefaultValue(0.0f);
}

std::string CIntegerEdit::valueToText(float v)
{
    return valueformats::fixedText(toDisplay(v), 0);
}

// --- CdBEdit --------------------------------------------------------------------------------

float CdBEdit::toExternal(float v) const
{
    // With the default scale and offset, 0.5 is 0 dB and gain 1, while 0 is silence, or -24 dB
    // (gain about 0.063) when zero is a level.
    if (v == 0.0f && !zeroIsLevel)
        return 0.0f;
    return std::pow(10.0f, (v * scale - offset) / 20.0f);
}

float CdBEdit::fromExternal(float x) const
{
    // Gains of zero or less have no logarithm and map to the bottom. Gain 0.5 is about -6 dB,
    // giving 18 / 48 = 0.375.
    if (x <= 0.0f)
        return 0.0f;
    return (20.0f * std::log10(x) + offset) / scale;
}

float CdBEdit::textToValue(const std::string& text)
{
    // Typed numbers are decibels, not gains: "-6" gives 0.375. The text parser and stringToValue
    // are not consulted here.
    return fromDisplay(float(parseDecimal(text)));
}

std::string CdBEdit::valueToText(float v)
{
    if (v == 0.0f && (!zeroIsLevel || offAtZeroAlways))
        return "off";
    std::string text = valueformats::fixedText(toDisplay(v), 1);
    if (showUnit)
        text += "dB";
    return text;
}

// --- RadioButtons ---------------------------------------------------------------------------

void RadioButtons::add(CControl* button)
{
    if (!button)
        return;
    button->setListener(this);
    members.push_back(button);
}

void RadioButtons::valueChanged(CControl* button)
{
    if (button->getValue() < 0.5f) {
        // The active button was clicked off: it stays on, nothing is reported.
        button->setValue(1.0f);
        if (redraw)
            button->invalid();
        return;
    }
    // The others go off before the listener is called, so it finds the group settled. Buttons
    // already off are skipped to spare redraws.
    for (CControl* other : members) {
        if (other == button || other->getValue() <= 0.5f)
            continue;
        other->setValue(0.0f);
        if (redraw)
            other->invalid();
    }
    if (groupListener)
        groupListener->valueChanged(button);
}
