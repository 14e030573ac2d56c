// The editor's buttons: kick (momentary) and on/off (toggle) buttons drawn
// from skin images whose looks are frames stacked vertically, in variants
// that differ in when they report, which looks they show (hover, pressed,
// on, disabled), whether they carry a caption and how they are hit; and
// CHitPad, an invisible click area over pictures.
#pragma once

#include <cstdint>
#include <string>

#include "gui/widgets/AlphaHitControl.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/draw/DrawTypes.h"

// Reports 1 at the press and 0 at the release, wherever the release happens;
// no edit gesture.
class CDelKickButton : public VSTGUI::CKickButton
{
public:
    using CKickButton::CKickButton;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CDelKickButton, CKickButton)
};

// As CDelKickButton for the press and the release, but moves are taken and
// ignored and leaving is the kit's. Its type test names the kit's kick button
// as its base.
class CMouseDownKickButton : public CDelKickButton
{
public:
    using CDelKickButton::CDelKickButton;

    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CMouseDownKickButton, CKickButton)
};

// Three looks: 0 normal, 1 hovered, 2 pressed; hovered wins over pressed.
class CDelHoverKickButton : public CDelKickButton
{
public:
    using CDelKickButton::CDelKickButton;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool isHovered() const { return hovered; }

    CLASS_METHODS(CDelHoverKickButton, CDelKickButton)

protected:
    bool hovered = false;
};

class CHoverKickButton : public AlphaHitControl<VSTGUI::CKickButton>
{
public:
    using AlphaHitControl<VSTGUI::CKickButton>::AlphaHitControl;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool isHovered() const { return hovered; }

    CLASS_METHODS(CHoverKickButton, CKickButton)

protected:
    bool hovered = false;
};

// The caption of the text buttons: at most 255 bytes, set once per change.
class ButtonCaption
{
public:
    static constexpr size_t kMaxBytes = 255;
    // Answers whether the caption changed.
    bool set(const char* text);
    const std::string& text() const { return caption; }

private:
    std::string caption;
};

// A button with a caption drawn over its image: text, font (retained),
// colour, alignment, insets and ellipsis mode.
template <class Base>
class WithCaption : public Base
{
public:
    using Base::Base;
    WithCaption(const WithCaption& other)
        : Base(other), caption(other.caption), textColor(other.textColor), alignment(other.alignment),
          insetLeft(other.insetLeft), insetTop(other.insetTop), insetRight(other.insetRight),
          insetBottom(other.insetBottom), ellipsis(other.ellipsis)
    {
        setFont(other.font);
    }
    ~WithCaption() override { setFont(nullptr); }

    void setText(const char* text)
    {
        if (caption.set(text))
            this->setDirty(true);
    }
    const char* getText() const { return caption.text().c_str(); }
    void setFont(VSTGUI::CFontRef newFont)
    {
        if (newFont == font)
            return;
        if (newFont)
            newFont->remember();
        if (font)
            font->forget();
        font = newFont;
        this->setDirty(true);
    }
    void setTextColor(const VSTGUI::CColor& color)
    {
        if (color != textColor) {
            textColor = color;
            this->setDirty(true);
        }
    }
    void setAlignment(VSTGUI::CHoriTxtAlign align)
    {
        alignment = align;
        this->setDirty(true);
    }
    void setTextInsets(int left, int top, int right, int bottom)
    {
        insetLeft = left;
        insetTop = top;
        insetRight = right;
        insetBottom = bottom;
        this->setDirty(true);
    }
    void setEllipsis(bool on) { ellipsis = on; }

protected:
    // The caption (when there is one) in the view less the insets.
    void drawCaption(VSTGUI::CDrawContext* context) const;

    ButtonCaption caption;
    VSTGUI::CFontRef font = nullptr;   // retained; none: the context's font
    VSTGUI::CColor textColor = VSTGUI::kBlackCColor;
    VSTGUI::CHoriTxtAlign alignment = VSTGUI::kCenterText;
    int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
    bool ellipsis = false;
};

// A kick button whose image is a bare face and whose caption is its own
// (one image serves buttons that say different things): the caption in the
// skin's light ink, a pixel lower while the face is pressed in.
class CKickButtonWithText : public WithCaption<VSTGUI::CKickButton>
{
public:
    CKickButtonWithText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                        VSTGUI::CBitmap* background, const char* caption);
    CKickButtonWithText(const CKickButtonWithText& other) = default;

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CKickButtonWithText, CKickButton)
};

class CHoverKickButtonWithText : public WithCaption<CHoverKickButton>
{
public:
    CHoverKickButtonWithText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                             VSTGUI::CBitmap* background, const char* caption);
    CHoverKickButtonWithText(const CHoverKickButtonWithText& other) = default;

    void setShowAlways(bool on) { showAlways = on; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CHoverKickButtonWithText, CHoverKickButton)

private:
    bool showAlways = false;
    bool notHovered = true;
    bool pressed = false;
};

// What a tempo button asks of its editor.
class TempoControlTarget
{
public:
    virtual ~TempoControlTarget() = default;
    // kind 1 a click, 2 a double click.
    virtual void tempoClick(int32_t tag, int32_t kind) = 0;
    virtual void tempoWheel(int32_t tag, float distance) = 0;
};

class CTempoControlButton : public CHoverKickButton
{
public:
    CTempoControlButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                        VSTGUI::CBitmap* background, TempoControlTarget* editor);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CTempoControlButton, CHoverKickButton)

private:
    TempoControlTarget* editor;
};

// A control with a disabled look: the kit's background is the normal image
// while enabled and the disabled image while not.
template <class T>
class ControlWithDisable : public T
{
public:
    template <class... Args>
    ControlWithDisable(VSTGUI::CBitmap* disabledImage, Args&&... args) : T(std::forward<Args>(args)...)
    {
        normalImage = this->getBackground();
        if (normalImage)
            normalImage->remember();
        disabledBitmap = disabledImage;
        if (disabledBitmap)
            disabledBitmap->remember();
    }
    ControlWithDisable(const ControlWithDisable& other)
        : T(other), enabled(other.enabled), disabledBitmap(other.disabledBitmap), normalImage(other.normalImage)
    {
        if (disabledBitmap)
            disabledBitmap->remember();
        if (normalImage)
            normalImage->remember();
    }
    ~ControlWithDisable() override
    {
        // The kit releases whatever its background is: give it back its own.
        this->setBackground(normalImage);
        if (normalImage)
            normalImage->forget();
        if (disabledBitmap)
            disabledBitmap->forget();
    }

    void disable() { setEnabled(false); }
    // Takes the mouse only while enabled; the look follows at once.
    void setEnabled(bool on)
    {
        enabled = on;
        this->setMouseEnabled(on);
        this->setDirty(true);
    }
    bool isEnabled() const { return enabled; }

    void draw(VSTGUI::CDrawContext* context) override
    {
        VSTGUI::CBitmap* wanted = enabled ? normalImage : disabledBitmap;
        if (this->getBackground() != wanted)
            this->setBackground(wanted);
        if (!enabled && disabledBitmap && disabledBitmap->getHeight() <= this->getViewSize().getHeight()) {
            // A disabled picture of one look stands for every state: the
            // button keeps its value (on while its panel waits to come back).
            disabledBitmap->draw(context, this->getViewSize());
            this->setDirty(false);
            return;
        }
        T::draw(context);
    }

    VSTGUI::CBaseObject* newCopy() const override { return new ControlWithDisable(*this); }

private:
    bool enabled = true;
    VSTGUI::CBitmap* disabledBitmap = nullptr;   // retained
    VSTGUI::CBitmap* normalImage = nullptr;      // retained
};

using CKickButtonWithDisable = ControlWithDisable<VSTGUI::CKickButton>;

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

// Four looks of a quarter image each: 0 off, 1 off hovered, 2 on, 3 on hovered.
class CHoverOnOffButton : public VSTGUI::COnOffButton
{
public:
    using COnOffButton::COnOffButton;

    void setAlphaThreshold(uint8_t threshold) { alphaThreshold = threshold; }
    void setOnThreshold(float threshold) { onThreshold = threshold; }
    // The look shown now.
    int frameIndex() const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;

    CLASS_METHODS(CHoverOnOffButton, COnOffButton)

protected:
    bool hovered = false;
    uint8_t alphaThreshold = 0;
    float onThreshold = 0.f;
};

class CHoverOnOffButtonWithText : public WithCaption<CHoverOnOffButton>
{
public:
    CHoverOnOffButtonWithText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                              VSTGUI::CBitmap* background, const char* caption);

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CHoverOnOffButtonWithText, CHoverOnOffButton)
};

class COnOffButtonWithText : public WithCaption<VSTGUI::COnOffButton>
{
public:
    COnOffButtonWithText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                         VSTGUI::CBitmap* background, const char* caption);

    // Only the left and right insets.
    void setTextInsets(int left, int right) { WithCaption::setTextInsets(left, 0, right, 0); }
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(COnOffButtonWithText, COnOffButton)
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

// An invisible click area. Mode 0 leaves the value, 1 sets it from the
// vertical position, 2 from the horizontal one (vertical when 0 px wide).
class CHitPad : public VSTGUI::CControl
{
public:
    static constexpr int32_t kWheelUp = 0x40000000;     // last buttons after a wheel step up
    static constexpr int32_t kWheelDown = 0x20000000;

    CHitPad(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);
    CHitPad(const CHitPad& other) = default;

    void setPositionMode(int32_t mode) { positionMode = mode; }
    int32_t getPositionMode() const { return positionMode; }
    void setWheelEnabled(bool on) { wheel = on; }
    int32_t getLastButtons() const { return lastButtons; }
    int32_t spare = 0;

    void draw(VSTGUI::CDrawContext*) override { setDirty(false); }
    bool isDirty() const override { return false; }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventNotHandled;
    }
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CHitPad, CControl)

private:
    int32_t positionMode = 0;
    int32_t lastButtons = 0;
    bool wheel = false;
};
