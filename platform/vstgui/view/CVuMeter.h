// A level meter of nbLed segments: the off picture with as much of the on
// picture over it as the value lights (from the bottom, or from the left
// with kHorizontal). The shown level falls by the decrease step per drawing
// when the value drops, so peaks fade instead of vanishing.
#pragma once

#include "platform/vstgui/view/CControl.h"

namespace VSTGUI {

class CVuMeter : public CControl
{
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;
    // Fall per drawing, in value units.
    void setDecreaseStepValue(float step) { decreaseValue = step; }
    float getDecreaseStepValue() const { return decreaseValue; }
    void setNbLed(int32_t count) { nbLed = count; }
    int32_t getNbLed() const { return nbLed; }
    // The level the last drawing showed.
    float getShownValue() const { return shownValue; }

    CLASS_METHODS(CVuMeter, CControl)

protected:
    CBitmap* onBitmap = nullptr;
    CBitmap* offBitmap = nullptr;
    int32_t nbLed;
    int32_t style;
    float decreaseValue = 0.1f;
    float shownValue = 0.f;
};

}  // namespace VSTGUI
