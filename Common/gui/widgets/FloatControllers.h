// Value controllers that translate a control's 0…1 position into decibels
// or a pitch ratio and show the value text above the control while it turns,
// with the knobs and sliders built on them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CSlider.h"

class ValueTooltip;

class FloatController : public VSTGUI::CControlListener
{
public:
    FloatController(ValueTooltip* editor, VSTGUI::CControl* control, VSTGUI::CControlListener* next);
    virtual ~FloatController() = default;

    void valueChanged(VSTGUI::CControl* control) override;

    // The text of a real value (empty: none); the base prints " %.3g ".
    virtual std::string valueToText(double real) const;
    virtual double toReal(double position) const { return position; }
    virtual double fromReal(double real) const { return real; }
    double getRealValue() const;
    void setRealValue(double real);
    void setTooltipLevels(int32_t count) { tooltipLevels = count; }
    void setNextListener(VSTGUI::CControlListener* next) { nextListener = next; }

protected:
    void setControl(VSTGUI::CControl* c) { control = c; }

    ValueTooltip* editor;
    VSTGUI::CControl* control;
    VSTGUI::CControlListener* nextListener;
    int32_t tooltipLevels = 1;
};

class FloatdB : public FloatController
{
public:
    FloatdB(float minDb, float maxDb, ValueTooltip* editor, VSTGUI::CControl* control,
            VSTGUI::CControlListener* next);

    std::string valueToText(double real) const override;
    double toReal(double position) const override;
    double fromReal(double real) const override;
    double dB(double position) const { return position * range - offset; }
    // The wheel step in dB: a twentieth of the range, at least 0.5 dB.
    double stepDb() const { return step; }

    void setShowUnit(bool state) { showUnit = state ? 1 : 0; }
    void setZeroIsMinimum(bool state) { zeroIsMinimum = state ? 1 : 0; }
    void setOffText(bool state) { offText = state ? 1 : 0; }

protected:
    int32_t showUnit = 1;
    float range;
    float offset;
    double step;
    uint8_t zeroIsMinimum = 0;
    uint8_t offText = 0;
};

class FloatPitch : public FloatController
{
public:
    static constexpr int32_t kRangeSemitones = 24;

    FloatPitch(ValueTooltip* editor, VSTGUI::CControl* knob, VSTGUI::CControlListener* next);

    std::string valueToText(double ratio) const override;
    double toReal(double position) const override;
    double fromReal(double ratio) const override;
};

// A film-strip knob in decibels; it is its own listener.
class CdBKnob : public VSTGUI::CAnimKnob, public FloatdB
{
public:
    CdBKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* background,
            ValueTooltip* editor, float minDb = -12.f, float maxDb = 12.f);
    CdBKnob(const CdBKnob&) = delete;

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "CdBKnob") == 0) || CAnimKnob::isTypeOf(className);
    }
    const char* getClassName() const override { return "CdBKnob"; }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
};

// A film-strip knob of ±12 semitones; it is its own listener.
class CPitchKnob : public VSTGUI::CAnimKnob, public FloatPitch
{
public:
    CPitchKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* background,
               ValueTooltip* editor);
    CPitchKnob(const CPitchKnob&) = delete;

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "CPitchKnob") == 0) || CAnimKnob::isTypeOf(className);
    }
    const char* getClassName() const override { return "CPitchKnob"; }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
};

class CHoriSlider : public VSTGUI::CHorizontalSlider
{
public:
    using CHorizontalSlider::CHorizontalSlider;
    virtual double getRealValue() const { return getValue(); }
    virtual void setRealValue(double real) { setValue(static_cast<float>(real)); }

    CLASS_METHODS(CHoriSlider, CHorizontalSlider)
};

// Draws its background centred and a bar image up to the value.
class CHoriBarSlider : public virtual CHoriSlider
{
public:
    CHoriBarSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                   const VSTGUI::CPoint& offsetHandle, int rangeHandle, VSTGUI::CBitmap* handle,
                   VSTGUI::CBitmap* background, VSTGUI::CBitmap* bar, const VSTGUI::CPoint& offset = VSTGUI::CPoint(),
                   int32_t style = VSTGUI::kLeft);
    ~CHoriBarSlider() override;
    CHoriBarSlider(const CHoriBarSlider&) = delete;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

protected:
    VSTGUI::CBitmap* barImage = nullptr;   // one reference
};

class CFloatSlider : public virtual CHoriSlider, public FloatController
{
public:
    CFloatSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                 const VSTGUI::CPoint& offsetHandle, int rangeHandle, VSTGUI::CBitmap* handle,
                 VSTGUI::CBitmap* background, ValueTooltip* editor, const VSTGUI::CPoint& offset = VSTGUI::CPoint(),
                 int32_t style = VSTGUI::kLeft);
    CFloatSlider(const CFloatSlider&) = delete;

    double getRealValue() const override { return toReal(getValue()); }
    void setRealValue(double real) override { setValue(static_cast<float>(fromReal(real))); }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
};

class CdBSlider : public CFloatSlider, public CHoriBarSlider
{
public:
    CdBSlider(float minDb, float maxDb, const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
              const VSTGUI::CPoint& offsetHandle, int rangeHandle, VSTGUI::CBitmap* handle,
              VSTGUI::CBitmap* background, VSTGUI::CBitmap* bar, ValueTooltip* editor,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(), int32_t style = VSTGUI::kLeft);
    CdBSlider(const CdBSlider&) = delete;

    std::string valueToText(double real) const override { return dBConversions.valueToText(real); }
    double toReal(double position) const override { return dBConversions.toReal(position); }
    double fromReal(double real) const override { return dBConversions.fromReal(real); }
    // The text of the slider's own value.
    std::string text() const { return valueToText(toReal(getValue())); }
    void draw(VSTGUI::CDrawContext* context) override { CHoriBarSlider::draw(context); }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    FloatdB dBConversions;
};
