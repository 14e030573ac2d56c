// The buttons that carry a caption drawn over their image: the kit's kick
// and on/off buttons and the hover variants, each with its text, font,
// colour, alignment and insets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/draw/DrawTypes.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"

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
