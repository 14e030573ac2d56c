// A position marker along a strip: a horizontal slider with a skin-image
// handle that the mouse cannot move; the owner sets its value (0 … 1).
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CSlider.h"

class CPosView : public VSTGUI::CHorizontalSlider
{
public:
    // The handle is the built-in image of that number.
    CPosView(const VSTGUI::CRect& size, int32_t imageNumber);
    // The handle is the image (a reference is kept).
    CPosView(const VSTGUI::CRect& size, VSTGUI::CBitmap* image);

    CLASS_METHODS(CPosView, CHorizontalSlider)
};
