// The position marker.
#include "gui/widgets/CPosView.h"

#include "platform/vstgui/draw/CBitmap.h"

using namespace VSTGUI;

namespace {

CBitmap* builtIn(int32_t number)
{
    return new CBitmap(CResourceDescription(number));
}

}  // namespace

CPosView::CPosView(const CRect& size, int32_t imageNumber) : CPosView(size, builtIn(imageNumber))
{
    // The image was made here: the slider's own reference is the only one.
    if (CBitmap* handle = getHandle())
        handle->forget();
}

CPosView::CPosView(const CRect& size, CBitmap* image)
    : CHorizontalSlider(size, nullptr, 0, CPoint(0, 0), static_cast<int>(size.width()), image, nullptr, CPoint(0, 0),
                        kLeft)
{
    setMouseEnabled(false);
}
