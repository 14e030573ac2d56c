// Value controllers in decibels and semitones, their knobs and sliders.
#include "gui/widgets/FloatControllers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ValueTooltip.h"

using namespace VSTGUI;

namespace {

std::string fixed(double x, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Below this many semitones a pitch prints with a minus sign.
constexpr double kPitchSignThreshold = -0.0096;

}  // namespace

// --- FloatController --------------------------------------------------------------------

FloatController::FloatController(ValueTooltip* editor, CControl* control, CControlListener* next)
    : editor(editor), control(control), nextListener(next)
{
}

std::string FloatController::valueToText(double real) const
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::general, 3);
    return " " + std::string(buffer, result.ptr) + " ";
}

double FloatController::getRealValue() const
{
    return control ? toReal(control->getValue()) : 0.0;
}

void FloatController::setRealValue(double real)
{
    if (control)
        control->setValue(static_cast<float>(fromReal(real)));
}

void FloatController::valueChanged(CControl* changed)
{
    CControl* c = changed ? changed : control;
    if (!c)
        return;
    const std::string text = valueToText(toReal(c->getValue()));
    if (!text.empty() && editor) {
        CViewContainer* reference = c->getParentView();
        for (int32_t level = 1; level < tooltipLevels && reference && reference->getParentView(); ++level)
            reference = reference->getParentView();
        editor->showTooltipAtView(c, text.c_str(), reference);
    }
    if (c->isDirty())
        c->invalid();
    if (nextListener)
        nextListener->valueChanged(c);
}

// --- FloatdB ----------------------------------------------------------------------------

FloatdB::FloatdB(float minDb, float maxDb, ValueTooltip* editor, CControl* control, CControlListener* next)
    : FloatController(editor, control, next), range(maxDb - minDb), offset(-minDb)
{
    step = static_cast<int>(range / 20.f);
    if (step == 0)
        step = 0.5;
    if (control && range > 0) {
        control->setWheelInc(static_cast<float>(step / range));
        control->setDefaultValue(offset / range);
    }
}

double FloatdB::toReal(double position) const
{
    if (position == 0 && !zeroIsMinimum)
        return 0;
    return std::pow(10.0, dB(position) / 20.0);
}

double FloatdB::fromReal(double gain) const
{
    if (gain <= 0 || range == 0)
        return 0;
    return (20.0 * std::log10(gain) + offset) / range;
}

std::string FloatdB::valueToText(double real) const
{
    if (real != 0 || (zeroIsMinimum && !offText)) {
        const std::string number = fixed(dB(fromReal(real)), 1);
        return showUnit ? number + " dB" : number;
    }
    return "off";
}

// --- FloatPitch ---------------------------------------------------------------------------

FloatPitch::FloatPitch(ValueTooltip* editor, CControl* knob, CControlListener* next)
    : FloatController(editor, knob, next)
{
    if (knob) {
        knob->setWheelInc(1.f / kRangeSemitones);
        knob->setDefaultValue(0.5f);
    }
}

double FloatPitch::toReal(double position) const
{
    return std::pow(2.0, (position - 0.5) * kRangeSemitones / 12.0);
}

double FloatPitch::fromReal(double ratio) const
{
    if (ratio <= 0)
        return 0;
    return std::log2(ratio) * 12.0 / kRangeSemitones + 0.5;
}

std::string FloatPitch::valueToText(double ratio) const
{
    const double s = (fromReal(ratio) - 0.5) * kRangeSemitones;
    const char sign = s < kPitchSignThreshold ? '-' : ' ';
    const double m = s < 0 && s >= kPitchSignThreshold ? s : std::fabs(s);
    const int whole = static_cast<int>(m + 0.01);
    const int tenth = static_cast<int>((m - whole) * 10 + 0.1);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%d.%.1d", sign, whole, std::max(0, tenth));
    return buffer;
}

// --- knobs ----------------------------------------------------------------------------------

CdBKnob::CdBKnob(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
                 ValueTooltip* editor, float minDb, float maxDb)
    : CAnimKnob(rect, nullptr, tag, background), FloatdB(minDb, maxDb, editor, nullptr, listener)
{
    setControl(this);
    setListener(static_cast<FloatdB*>(this));
    if (range > 0) {
        setWheelInc(static_cast<float>(step / range));
        setDefaultValue(FloatdB::offset / range);
    }
}

CPitchKnob::CPitchKnob(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
                       ValueTooltip* editor)
    : CAnimKnob(rect, nullptr, tag, background), FloatPitch(editor, nullptr, listener)
{
    setControl(this);
    setListener(static_cast<FloatPitch*>(this));
    setWheelInc(1.f / kRangeSemitones);
    setDefaultValue(0.5f);
}

// --- sliders ---------------------------------------------------------------------------------

CHoriBarSlider::CHoriBarSlider(const CRect& rect, CControlListener* listener, int32_t tag,
                               const CPoint& offsetHandle, int rangeHandle, CBitmap* handle, CBitmap* background,
                               CBitmap* bar, const CPoint& offset, int32_t style)
    : CHoriSlider(rect, listener, tag, offsetHandle, rangeHandle, handle, background, offset, style)
{
    replaceShared(barImage, bar);
    setWheelInc(0.04f);
}

CHoriBarSlider::~CHoriBarSlider()
{
    if (barImage)
        barImage->forget();
}

void CHoriBarSlider::draw(CDrawContext* context)
{
    if (CBitmap* back = getBackground()) {
        CRect centred(0, 0, back->getWidth(), back->getHeight());
        centred.offset((size.left + size.right - back->getWidth()) / 2, (size.top + size.bottom - back->getHeight()) / 2);
        back->draw(context, centred);
    }
    if (barImage) {
        const int length = static_cast<int>(getValueNormalized() * static_cast<float>(size.width()) + 0.5f);
        CRect bar(size.left, size.top, size.left + length, size.top + std::min(size.height(), barImage->getHeight()));
        // The kit's inverse styles count from the right.
        if (getStyle() & kRight)
            bar = CRect(size.right - length, bar.top, size.right, bar.bottom);
        barImage->draw(context, bar, CPoint(bar.left - size.left, 0));
    }
    setDirty(false);
}

CFloatSlider::CFloatSlider(const CRect& rect, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                           int rangeHandle, CBitmap* handle, CBitmap* background, ValueTooltip* editor,
                           const CPoint& offset, int32_t style)
    : CHoriSlider(rect, listener, tag, offsetHandle, rangeHandle, handle, background, offset, style),
      FloatController(editor, nullptr, listener)
{
    setControl(this);
    CControl::setListener(static_cast<FloatController*>(this));
    setWheelInc(0.05f);
    setDefaultValue(0.5f);
}

CdBSlider::CdBSlider(float minDb, float maxDb, const CRect& rect, CControlListener* listener, int32_t tag,
                     const CPoint& offsetHandle, int rangeHandle, CBitmap* handle, CBitmap* background, CBitmap* bar,
                     ValueTooltip* editor, const CPoint& offset, int32_t style)
    : CHoriSlider(rect, listener, tag, offsetHandle, rangeHandle, handle, background, offset, style),
      CFloatSlider(rect, listener, tag, offsetHandle, rangeHandle, handle, background, editor, offset, style),
      CHoriBarSlider(rect, listener, tag, offsetHandle, rangeHandle, handle, background, bar, offset, style),
      dBConversions(minDb, maxDb, nullptr, nullptr, nullptr)
{
    if (maxDb - minDb > 0) {
        setWheelInc(static_cast<float>(dBConversions.stepDb() / (maxDb - minDb)));
        setDefaultValue(-minDb / (maxDb - minDb));
    }
}
