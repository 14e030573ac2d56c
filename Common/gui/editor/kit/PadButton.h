// The kick button of a tonal pad: fills a rectangle with a colour, then draws
// as a kick button; reports presses with the left button and, while its
// release-notify flag is on, releases.
#pragma once

#include <cstdint>

#include "gui/widgets/CDelKickButton.h"
#include "platform/vstgui/draw/CColor.h"

class PadButton : public CDelKickButton
{
public:
    static constexpr int32_t kAlphaThreshold = 35;

    PadButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, VSTGUI::CBitmap* bitmap,
              const VSTGUI::CColor& fillColour, const VSTGUI::CRect& fillRect);

    void setReleaseNotify(bool state) { releaseNotify = state; }
    bool getReleaseNotify() const { return releaseNotify; }
    const VSTGUI::CColor& getFillColour() const { return fillColour; }
    const VSTGUI::CRect& getFillRect() const { return fillRect; }
    int32_t getAlphaThreshold() const { return alphaThreshold; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(PadButton, CDelKickButton)

private:
    VSTGUI::CColor fillColour;
    VSTGUI::CRect fillRect;
    bool releaseNotify = true;
    int32_t alphaThreshold = kAlphaThreshold;
};
