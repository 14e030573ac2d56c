// A block sign over the kit picture: the leading-instrument (power hand) sign
// or the accent (opening hit) sign. A movable container with its picture, a
// menu button and, on the accent sign, the opening-hit switch. It turns the
// mouse into calls of its host (the editor): a press takes the sign in hand,
// a release where it was pressed is a click (the sign snaps back), anywhere
// else a drop. Points handed to the host are in the sign's parent's
// coordinates (the drum chooser's).
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/widgets/MovableViews.h"

class HitCOnOffButton;
class LeadingInstrumentSign;

// What a sign asks of the editor.
class SignHost
{
public:
    virtual void onBlockSignPressed(LeadingInstrumentSign* sign, const VSTGUI::CPoint& where) = 0;
    virtual void onBlockSignDragged(LeadingInstrumentSign* sign, const VSTGUI::CPoint& where) = 0;
    virtual void onBlockSignDropped(LeadingInstrumentSign* sign, const VSTGUI::CPoint& where) = 0;
    // Released where pressed: the sign goes back over its piece.
    virtual void onBlockSignClicked(LeadingInstrumentSign* sign) = 0;
    virtual bool isInstrumentPopupVisible() const = 0;
    virtual void hideInstrumentPopups() = 0;
    // The picture is held: the editor's idle opens the popup after the hold time.
    virtual void startSignHold() = 0;
    virtual void onSignMenuButton(LeadingInstrumentSign* sign, bool pressed) = 0;
    virtual void onSignOpeningHit(LeadingInstrumentSign* sign, bool on) = 0;

protected:
    ~SignHost() = default;
};

// The sign's picture: drawn from its normal, inactive or hover image; hit
// where that image is opaque enough; it declines every mouse event so that
// the sign handles them.
class LeadingInstrumentControl : public VSTGUI::CControl
{
public:
    LeadingInstrumentControl(const VSTGUI::CRect& size, VSTGUI::CBitmap* normal, VSTGUI::CBitmap* inactive,
                             VSTGUI::CBitmap* hover, const VSTGUI::CRect& menuButtonRect);
    ~LeadingInstrumentControl() override;

    void setActive(bool on);
    bool isActive() const { return active; }
    void showNormalImage();
    VSTGUI::CBitmap* shownImage() const { return getBackground(); }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;

    CLASS_METHODS(LeadingInstrumentControl, CControl)

private:
    void show(VSTGUI::CBitmap* image);

    VSTGUI::CBitmap* normalImage;
    VSTGUI::CBitmap* inactiveImage;
    VSTGUI::CBitmap* hoverImage;
    VSTGUI::CRect menuButton;
    bool active = true;
};

// The sign's menu button: reports its press at once as well as its release.
class LeadingKickButt : public VSTGUI::CKickButton
{
public:
    LeadingKickButt(const VSTGUI::CRect& size, LeadingInstrumentSign* sign, int32_t tag, VSTGUI::CBitmap* image);
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    LeadingInstrumentSign* sign;
};

class LeadingInstrumentSign : public CMovableViewContainer, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kTagOpeningHit = 33;
    static constexpr int32_t kTagMenuButton = 34;
    // Pixels whose alpha is below this let the press through.
    static constexpr uint8_t kAlphaThreshold = 40;
    static constexpr int32_t kOpeningHitLeft = 16;
    static constexpr int32_t kOpeningHitTop = 19;

    LeadingInstrumentSign(const VSTGUI::CRect& size, VSTGUI::CViewContainer* parent, VSTGUI::CBitmap* normal,
                          VSTGUI::CBitmap* inactive, VSTGUI::CBitmap* hover, SignHost* host,
                          const VSTGUI::CPoint& menuButtonPoint, bool withOpeningHit,
                          VSTGUI::CBitmap* menuButtonImage, VSTGUI::CBitmap* openingHitImage);
    ~LeadingInstrumentSign() override;

    bool isAccentSign() const { return openingHit != nullptr; }
    void setAnchor(const VSTGUI::CPoint& point) { anchor = point; }
    const VSTGUI::CPoint& getAnchor() const { return anchor; }
    bool isInHand() const { return pressed; }
    void setInHand(bool on) { pressed = on; }
    // Mouse to anchor while the sign is dragged.
    const VSTGUI::CPoint& getAnchorOffset() const { return anchorOffset; }
    bool isBodyPressed() const { return bodyPressed; }
    void setMenuButtonState(bool on);
    int32_t getMenuButtonState() const;
    void setOpeningHit(bool on);
    bool getOpeningHit() const;
    void setGrabPoint(const VSTGUI::CPoint& point) { grab = point; }
    bool hasDragTarget() const;
    LeadingInstrumentControl* imageControl() const { return picture; }
    LeadingKickButt* menuButton() const { return menu; }
    HitCOnOffButton* openingHitButton() const { return openingHit; }
    SignHost* getHost() const { return host; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    void valueChanged(VSTGUI::CControl* control) override;

    CLASS_METHODS_NOCOPY(LeadingInstrumentSign, CMovableViewContainer)

private:
    bool onMenuButton(const VSTGUI::CPoint& local) const;

    SignHost* host;
    LeadingInstrumentControl* picture = nullptr;
    LeadingKickButt* menu = nullptr;
    HitCOnOffButton* openingHit = nullptr;
    VSTGUI::CPoint anchor;
    bool pressed = false;
    VSTGUI::CPoint pressPoint;
    VSTGUI::CPoint anchorOffset;
    bool bodyPressed = false;
};
