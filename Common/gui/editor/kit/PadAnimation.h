// A film strip of a kit pad: a vertical strip of equally high frames, of which
// the value picks one (0 the first, 1 the last). It keeps the hit areas of its
// own drum position, one per articulation (entries may be empty).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/IMultiBitmapControl.h"

class HitArea;

class PadAnimation : public VSTGUI::CControl, public VSTGUI::IMultiBitmapControl
{
public:
    PadAnimation(const VSTGUI::CRect& size, VSTGUI::CBitmap* strip, int frameHeight);

    // The frame that value shows: trunc(frames × value − 0.5) kept inside the
    // strip; 0 for a negative value or an empty strip.
    static int frameFor(float value, int frames);
    int frameCount() const;
    int currentFrame() const;

    void draw(VSTGUI::CDrawContext* context) override;
    void autoComputeHeightOfOneImage() override { heightOfOneImage = size.height(); }

    // Hit areas of this position, by articulation; not owned (the pad owns them).
    std::vector<HitArea*>& hitAreas() { return areas; }
    const std::vector<HitArea*>& hitAreas() const { return areas; }

    CLASS_METHODS(PadAnimation, CControl)

private:
    std::vector<HitArea*> areas;
};
