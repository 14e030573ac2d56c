// Controls drawn from one picture that holds several looks (sub-pictures)
// stacked vertically, each of the same height.
#pragma once

#include <cstdint>

namespace VSTGUI {

class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(int height) { heightOfOneImage = height; }
    virtual int getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(int32_t count) { subPixmaps = count; }
    virtual int32_t getNumSubPixmaps() const { return subPixmaps; }
    // One look is as high as the view.
    virtual void autoComputeHeightOfOneImage() = 0;

protected:
    int heightOfOneImage = 0;   // pixels
    int32_t subPixmaps = 0;
};

}  // namespace VSTGUI
