// The kit's toggle in the variants the editor uses: one that toggles and
// reports at the press, with or without a hovered look; one that takes a
// control-click as the middle value; one that shows its image only while
// on; one drawn from an off and an on image; and the MIDI learn toggle with
// its mark.
#pragma once

#include "platform/vstgui/view/COnOffButton.h"

// Toggles at the press and reports, without an edit gesture.
class CDelOnOffButton : public VSTGUI::COnOffButton
{
public:
    using COnOffButton::COnOffButton;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CDelOnOffButton, COnOffButton)
};

// Two looks, each half the image: 0 normal, 1 hovered.
class CDelHoverOnOffButton : public CDelOnOffButton
{
public:
    using CDelOnOffButton::CDelOnOffButton;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CDelHoverOnOffButton, CDelOnOffButton)

protected:
    bool hovered = false;
};

// Control-click sets the middle value 0.5.
class CCtrlOnOffButton : public VSTGUI::COnOffButton
{
public:
    using COnOffButton::COnOffButton;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CCtrlOnOffButton, COnOffButton)
};

// Shows its image only while on.
class CNoBackgroundButton : public VSTGUI::COnOffButton
{
public:
    using COnOffButton::COnOffButton;

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CNoBackgroundButton, COnOffButton)
};

// An off and an on image of two looks each (normal, hovered).
class CFourWayButton : public VSTGUI::COnOffButton
{
public:
    CFourWayButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* offImage, VSTGUI::CBitmap* onImage);
    CFourWayButton(const CFourWayButton& other);
    ~CFourWayButton() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CFourWayButton, COnOffButton)

private:
    VSTGUI::CBitmap* offImage;   // retained
    VSTGUI::CBitmap* onImage;    // retained
    bool hovered = false;
};

// The kit's toggle with an overlay image (the learn mark) at its corner.
class CMidiLearnButton : public VSTGUI::COnOffButton
{
public:
    CMidiLearnButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                     VSTGUI::CBitmap* background, VSTGUI::CBitmap* overlay);
    CMidiLearnButton(const CMidiLearnButton& other);
    ~CMidiLearnButton() override;

    void setShowOverlay(bool on);
    bool getShowOverlay() const { return showOverlay; }
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CMidiLearnButton, COnOffButton)

private:
    VSTGUI::CBitmap* overlay;   // retained
    bool showOverlay = false;
};
