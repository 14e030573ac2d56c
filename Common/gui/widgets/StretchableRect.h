// A bar of any width drawn from a few small images: a left end, a middle
// piece repeated and a right end, or one framed image stretched by nine
// parts; it reports the mouse to a LoopRectListener and can show a
// selection overlay. StretchableRectWithText sizes itself to its text;
// DoubleSlider is a two-handle range slider.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/draw/DrawTypes.h"

class LoopRectListener;

// Holds a reference to each image but only a plain pointer to its listener, which must outlive the
// bar or be cleared with setListener(nullptr). A middle and a right image together select the
// strip; otherwise the left image is the whole picture.
class StretchableRect : public VSTGUI::CControl
{
public:
    StretchableRect(const VSTGUI::CRect& size, VSTGUI::CBitmap* left, VSTGUI::CBitmap* middle = nullptr,
                    VSTGUI::CBitmap* right = nullptr, VSTGUI::CBitmap* selection = nullptr);
    StretchableRect(const StretchableRect& other);
    ~StretchableRect() override;

    void setListener(LoopRectListener* newListener) { rectListener = newListener; }
    virtual void setSelected(bool on);
    bool isSelected() const { return selected != 0; }
    void setImages(VSTGUI::CBitmap* left, VSTGUI::CBitmap* middle, VSTGUI::CBitmap* right, VSTGUI::CBitmap* overlay);
    void setMargins(int left, int top, int right, int bottom);
    // Pixels kept free between the left and right margins when the bar is too narrow for both.
    // Requests no redraw, so it shows at the next one.
    void setGap(int pixels) { gap = pixels; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(StretchableRect, CControl)

protected:
    // offset is the point of the image that appears at the rectangle's top left corner.
    void drawPiece(VSTGUI::CDrawContext* context, VSTGUI::CBitmap* image, const VSTGUI::CRect& rect,
                   const VSTGUI::CPoint& offset, const VSTGUI::CRect& clip);

    VSTGUI::CBitmap* leftImage = nullptr;
    VSTGUI::CBitmap* middleImage = nullptr;
    VSTGUI::CBitmap* rightImage = nullptr;
    VSTGUI::CBitmap* overlayImage = nullptr;
    LoopRectListener* rectListener = nullptr;
    int32_t selected = 0;
    // Top and bottom start at 5 for every bar; the constructor raises left and right to 5 when the
    // middle or right image is missing.
    int marginLeft = 0, marginTop = 5, marginRight = 0, marginBottom = 5;
    int gap = 0;
};

// Left edge and width come from setText, while top and bottom stay as constructed. The image is
// drawn as a single framed picture.
class StretchableRectWithText : public StretchableRect
{
public:
    // Counts bytes, not characters.
    static constexpr size_t kMaxBytes = 255;
    // The total for both sides: centred text has 6 px on its left and 6 on its right.
    static constexpr int kPadding = 12;   // px around the text

    StretchableRectWithText(const VSTGUI::CRect& size, VSTGUI::CBitmap* image);

    void setText(const char* text);
    const std::string& getText() const { return text; }
    // x is the text box's left edge, or its middle when centred. Nothing moves until the next
    // setText, so call this first.
    void setAnchor(int x, bool centred) { anchorX = x; centring = centred; }
    void setTextColor(const VSTGUI::CColor& color) { textColor = color; setDirty(true); }
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(StretchableRectWithText, StretchableRect)

private:
    std::string text;
    // Used both to measure and to draw; the two must agree or the text would not fit its box.
    VSTGUI::CFontRef font;
    VSTGUI::CColor textColor = VSTGUI::MakeCColor(0, 0, 0);
    VSTGUI::CHoriTxtAlign alignment = VSTGUI::kCenterText;
    bool centring = false;
    int anchorX = 0;
};

// Two handles on one bar: the low value is the control's value.
class DoubleSlider : public VSTGUI::CHorizontalSlider
{
public:
    // rangeHandle goes to the base slider only; the handles here travel over pixelRange.
    DoubleSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, int rangeHandle,
                 VSTGUI::CBitmap* handle, VSTGUI::CBitmap* secondHandle, VSTGUI::CBitmap* bar,
                 VSTGUI::CBitmap* background);
    DoubleSlider(const DoubleSlider& other);
    ~DoubleSlider() override;

    float getHighValue() const { return highValue; }
    // Stored as given, with no clamping and no notice to the listener: the caller keeps it within
    // the range and not below the low value.
    void setHighValue(float v) { highValue = v; setDirty(true); }
    // When on, a press grabs the nearer handle wherever it lands; when off, only a press within
    // the low handle's rectangle is taken.
    void setTakeClicksAnywhere(bool on) { anywhere = on; }
    // 0 the low handle, 1 the high one (-1 none).
    int getGrabbed() const { return grabbed; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(DoubleSlider, CHorizontalSlider)

private:
    // Pixel x of a value's handle (left edge).
    int handleX(float v) const;
    float valueAt(int x) const;
    float minimumDistance() const;

    float highValue = 1.f;
    VSTGUI::CBitmap* secondHandle;   // retained
    VSTGUI::CBitmap* bar;            // retained
    // Width of the low handle, 0 without an image.
    int handleWidth;
    // Travel of a handle's left edge: a slider 120 wide with a handle of 20 has 100. At least 1,
    // because it is used as a divisor.
    int pixelRange;
    int grabbed = -1;
    // Mouse x and the held handle's value at the press; each move is worked out from these two,
    // and they mean something only while grabbed is not -1.
    int grabX = 0;
    float grabValue = 0.f;
    bool anywhere = false;
};
