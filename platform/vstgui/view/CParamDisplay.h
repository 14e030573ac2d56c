// A control that shows its value as text: background picture or colour,
// frame, optional shadow, font, face, alignment and colours. The text comes
// from the value-to-text function when one is set, else the value with three
// decimals. In ellipsis mode a text too wide for the view ends with "...".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/draw/DrawTypes.h"

namespace VSTGUI {

class CParamDisplay : public CControl
{
public:
    // Fills text with the value's text; false: the default text is used.
    using ValueToStringFunction = std::function<bool(float value, std::string& text, CParamDisplay* display)>;
    // Reads a typed text into value; false when the text means no value.
    using StringToValueFunction = std::function<bool(std::string_view text, float& value, CParamDisplay* display)>;

    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void draw(CDrawContext* context) override;

    // --- looks ----------------------------------------------------------------
    // The display keeps a reference to the font (null: the kit's 12 px font).
    void setFont(CFontRef font);
    CFontRef getFont() const { return font; }
    void setTxtFace(int32_t face);
    int32_t getTxtFace() const { return txtFace; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setFontColor(const CColor& color);
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color);
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& color);
    CColor getShadowColor() const { return shadowColor; }
    void setShadowOffset(const CPoint& shadowOffset);
    CPoint getShadowOffset() const { return shadowOffset; }
    virtual void setStyle(int32_t newStyle);
    int32_t getStyle() const { return style; }
    // Shapes drawn with antialiasing (text always is).
    void setAntialias(bool state);
    bool getAntialias() const { return antialias; }
    void setEllipsis(bool state);
    bool getEllipsis() const { return ellipsis; }
    // Pixels kept free before the text (x from the left, y from the top).
    void setTextInset(const CPoint& inset) { textInset = inset; }
    CPoint getTextInset() const { return textInset; }
    // Pixels kept free after the text at the right (a menu's drop-down arrow).
    void setTextEndInset(int pixels) { textEndInset = pixels; }
    int getTextEndInset() const { return textEndInset; }
    // The skin's padding: a text laid left or right on a ground the display
    // draws itself (its picture or its back colour) stays this many pixels
    // inside that edge, or as far as the view's inset keeps it.
    static constexpr int kTextPadding = 4;
    // The rectangle the text is laid in inside area, with the insets and,
    // on a ground, the padding.
    CRect textArea(const CRect& area, bool onGround) const;
    // The display draws a ground under its text: a picture, or its filled
    // back colour.
    bool drawsGround(const CBitmap* picture = nullptr) const;
    // Draws the text over the background without filling its rectangle.
    void setTextTransparency(bool state);
    bool getTextTransparency() const { return textTransparent; }

    // --- conversions ----------------------------------------------------------
    void setValueToStringFunction(ValueToStringFunction function) { valueToString = std::move(function); }
    void setStringToValueFunction(StringToValueFunction function) { stringToValue = std::move(function); }
    // The text the display shows for a value.
    std::string textOfValue(float v);
    // The value of a text (the function, else a plain decimal number).
    bool valueOfText(std::string_view text, float& result);

    CLASS_METHODS(CParamDisplay, CControl)

protected:
    // Background, frame and text in the view's rectangle (with the given
    // picture, or the view's background).
    virtual void drawText(CDrawContext* context, std::string_view text, CBitmap* picture = nullptr);
    // Draws the text in rect with the display's font, face, colours, shadow and
    // ellipsis mode.
    void drawTextLine(CDrawContext* context, std::string_view text, const CRect& rect, bool onGround = false);

    CFontRef font = nullptr;
    int32_t txtFace = kNormalFace;
    CHoriTxtAlign horiAlign = kCenterText;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kBlackCColor;
    CPoint shadowOffset {1, 1};
    CPoint textInset;
    int textEndInset = 0;
    int32_t style;
    bool antialias = true;
    bool ellipsis = false;
    bool textTransparent = false;
    ValueToStringFunction valueToString;
    StringToValueFunction stringToValue;
};

}  // namespace VSTGUI
