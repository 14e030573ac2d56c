// A knob drawn from a film strip: its picture holds subPixmaps frames of
// heightOfOneImage pixels stacked vertically, from the minimum (top) to the
// maximum; inverse style runs the strip the other way.
#pragma once

#include "platform/vstgui/view/CKnob.h"
#include "platform/vstgui/view/IMultiBitmapControl.h"

namespace VSTGUI {

class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps, int heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint());
    // Frames as high as the view, as many as the picture holds.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint());
    CAnimKnob(const CAnimKnob& other) = default;

    void draw(CDrawContext* context) override;
    void setInverseBitmap(bool state) { inverseBitmap = state; }
    bool getInverseBitmap() const { return inverseBitmap; }
    void autoComputeHeightOfOneImage() override { heightOfOneImage = size.height(); }
    // The frame the current value shows.
    int32_t currentFrame() const;

    CLASS_METHODS(CAnimKnob, CKnob)

protected:
    bool inverseBitmap = false;
};

}  // namespace VSTGUI
