// The mixer strips' segment meter, on/off buttons that draw a caption over
// their image, and the group buttons that behave like a multiple-choice list
// (CChooserButton, CSelectButton) under a SelectManager: a plain click
// selects one, shift extends from the anchor, a right click gives the whole
// group the clicked button's new state, and a drag over a row paints the
// first button's state onto the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "platform/vstgui/draw/DrawTypes.h"

// Lit segments = integer part of (segments x value + 0.5); redrawn only when
// that count changes.
class CMyVuMeter : public VSTGUI::CVuMeter
{
public:
    CMyVuMeter(const VSTGUI::CRect& size, VSTGUI::CBitmap* onBitmap, VSTGUI::CBitmap* offBitmap, int32_t segments,
               int32_t style = VSTGUI::kVertical);
    CMyVuMeter(const CMyVuMeter& other) = default;

    void setValue(float x) override;
    bool isDirty() const override { return drawn != lit; }
    void setDirty(bool state = true) override;
    void draw(VSTGUI::CDrawContext* context) override;
    int32_t litSegments() const { return lit; }

    CLASS_METHODS(CMyVuMeter, CVuMeter)

private:
    int32_t lit = 0;
    int32_t drawn = -1;   // -1: the next idle redraws
    float falloff = 1.0f;
};

// A caption over an on/off image, drawn in a text rectangle that moves with
// the view. The button keeps its own copy of the caption.
class CTextOnOffButton : public VSTGUI::COnOffButton
{
public:
    CTextOnOffButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                     VSTGUI::CBitmap* background, int32_t style = 0);
    CTextOnOffButton(const CTextOnOffButton& other);
    ~CTextOnOffButton() override;

    void setText(const char* newText) { text = newText ? newText : ""; }
    const std::string& getText() const { return text; }
    // Retains the new font, releases the old one; the caption takes its size.
    void setFont(VSTGUI::CFontRef newFont);
    VSTGUI::CFontRef getFont() const { return font; }
    void setFontSize(int32_t size) { fontSize = size; }
    void setTextColor(const VSTGUI::CColor& colour) { textColour = colour; }
    void setSecondColor(const VSTGUI::CColor& colour)
    {
        secondColour = colour;
        hasSecondColour = true;
    }
    void setSecondColorMarksOn(bool state) { secondMarksOn = state; }
    void setAlignment(VSTGUI::CHoriTxtAlign align) { alignment = align; }
    void setHorizontalMargin(int margin) { hMargin = margin; }

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CTextOnOffButton, COnOffButton)

private:
    std::string text;
    VSTGUI::CFontRef font = nullptr;
    int32_t fontSize = 12;
    VSTGUI::CColor textColour{0, 0, 0, 255};
    VSTGUI::CColor secondColour{0, 0, 0, 0};
    bool hasSecondColour = false;
    bool secondMarksOn = false;
    VSTGUI::CHoriTxtAlign alignment = VSTGUI::kCenterText;
    int hMargin = 0;
    VSTGUI::CRect textRect;     // at construction
    VSTGUI::CPoint textOrigin;  // the view's top-left at construction
};

// A group button with a caption. The press toggles it and sets the group's
// paint value; with a held left button, entering another chooser button
// gives it that value.
class CChooserButton : public VSTGUI::COnOffButton
{
public:
    // The paint value of every chooser button of the process; -1: none.
    static float paintValue;

    CChooserButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* background, const char* caption = nullptr);
    CChooserButton(const CChooserButton& other);
    ~CChooserButton() override;

    void setText(const char* caption) { text = caption ? caption : ""; }
    const std::string& getText() const { return text; }
    // Releases the old font, keeps and references the new one.
    virtual void setTextFont(VSTGUI::CFontRef newFont);
    VSTGUI::CFontRef getTextFont() const { return font; }
    virtual void setTextColour(const VSTGUI::CColor& colour) { textColour = colour; }
    virtual void setSecondColour(const VSTGUI::CColor& colour)
    {
        secondColour = colour;
        hasSecondColour = true;
    }
    virtual void setFontStyle(int32_t style) { fontStyle = style; }
    void setSecondColourMarksOn(bool state) { secondMarksOn = state; }
    void setAlignment(VSTGUI::CHoriTxtAlign align) { alignment = align; }
    void setShadowOffset(const VSTGUI::CPoint& offset) { shadowOffset = offset; }
    // The buttons of the last press without the double-click bit.
    int32_t lastButtons() const { return buttonsOfPress; }
    void setLastButtons(int32_t buttons) { buttonsOfPress = buttons; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CChooserButton, COnOffButton)

protected:
    // Where the caption is laid: the button less the skin's padding at the
    // edge it is aligned to.
    VSTGUI::CRect captionRect() const;
    // Toggles, records the buttons and sets the paint value.
    void togglePressed(const VSTGUI::CButtonState& buttons);
    void redrawWhenDirty();

    std::string text;
    bool hasSecondColour = false;
    bool secondMarksOn = false;
    VSTGUI::CHoriTxtAlign alignment = VSTGUI::kCenterText;
    VSTGUI::CFontRef font = nullptr;
    int32_t fontStyle = 0;
    VSTGUI::CColor textColour{0, 0, 0, 255};
    VSTGUI::CColor secondColour{0, 0, 0, 0};
    VSTGUI::CPoint shadowOffset{1, 1};
    int32_t buttonsOfPress = 0;
    // A plain or shift left press reports at its release.
    bool reportAtRelease = false;
};

// A chooser button that always reports its press; a right click (or 130)
// ends the painting.
class CSelectButton : public CChooserButton
{
public:
    using CChooserButton::CChooserButton;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CSelectButton, CChooserButton)
};

// A select button whose left double click (recorded as 1024) switches it off
// and reaches only the group's next listener.
class CDoubleClickSelectButton : public CSelectButton
{
public:
    using CSelectButton::CSelectButton;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CDoubleClickSelectButton, CSelectButton)
};

// The group of chooser buttons and their listener; a button's index is bits
// 11 to 17 of its tag. The view that builds the group owns the buttons.
class SelectManager : public VSTGUI::CControlListener
{
public:
    explicit SelectManager(VSTGUI::CControlListener* next = nullptr, bool forwardAll = false)
        : nextListener(next), forwardAll(forwardAll)
    {
    }

    // The manager becomes the button's listener; the button goes to the slot of its index.
    void add(CChooserButton* button);
    void valueChanged(VSTGUI::CControl* button) override;
    // A negative value toggles: 0 when every button is on, else 1.
    void setAll(float value);
    void invertAll();
    int32_t anchorIndex() const { return anchor; }
    CChooserButton* buttonAt(int32_t index) const
    {
        return index >= 0 && size_t(index) < buttons.size() ? buttons[size_t(index)] : nullptr;
    }
    size_t count() const { return buttons.size(); }

private:
    std::vector<CChooserButton*> buttons;
    int32_t anchor = -1;
    VSTGUI::CControlListener* nextListener;
    bool forwardAll;
};

// A box that shows with one of three frames of its image whether all (0),
// some (1) or none (2) of a list's items are selected; hidden items are
// skipped, items with sub-items count by their sub-items.
class CSelectAllBox : public VSTGUI::CControl
{
public:
    struct Item
    {
        bool selected = false;
        bool hidden = false;
        std::vector<Item> subItems;
    };

    CSelectAllBox(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                  VSTGUI::CBitmap* background, const std::vector<Item>* items)
        : CControl(size, listener, tag, background), items(items)
    {
    }

    // 0 all, 1 some, 2 none.
    int32_t frameIndex() const;
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CSelectAllBox, CControl)

private:
    const std::vector<Item>* items;
};
