// A momentary button: pressed while the left button is held over it. Its
// picture holds two looks stacked vertically, released (0) above pressed (1).
// A release over the button reports 1 and then 0; a release elsewhere only 0.
#pragma once

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/IMultiBitmapControl.h"

namespace VSTGUI {

class CKickButton : public CControl, public IMultiBitmapControl
{
public:
    // One look is as high as the view.
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint());
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    CKickButton(const CKickButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void autoComputeHeightOfOneImage() override { heightOfOneImage = size.height(); }

    CLASS_METHODS(CKickButton, CControl)

protected:
    CPoint offset;
    float entryState = 0.f;
};

}  // namespace VSTGUI
