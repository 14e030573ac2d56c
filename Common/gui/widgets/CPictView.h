// A view that draws only its background image, at full opacity.
#pragma once

#include "platform/vstgui/view/CView.h"

class CPictView : public VSTGUI::CView
{
public:
    using CView::CView;
    void draw(VSTGUI::CDrawContext* context) override;
    CLASS_METHODS(CPictView, CView)
};
