// The text view of the whole GUI: a display with its own copy of a text,
// insets for the text, an inverted look for highlighted rows, and a text
// that other threads may change (drawing takes the label's text lock; off
// the frame's thread the label is only marked dirty for the next idle).
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/vstgui/view/CParamDisplay.h"
#include "gui/widgets/LabelText.h"

class Label : public VSTGUI::CParamDisplay, public LabelText
{
public:
    // A buffer is reused for a new text of capacity - kReuseSlack to capacity bytes.
    static constexpr uint32_t kReuseSlack = 32;

    Label(const VSTGUI::CRect& size, const char* text = nullptr, VSTGUI::CHoriTxtAlign alignment = VSTGUI::kCenterText,
          VSTGUI::CBitmap* background = nullptr);
    Label(const Label& other);
    ~Label() override;

    // Any thread. Null clears the text.
    void setText(const char* text) override;
    // GUI thread (the pointer is the label's buffer).
    const char* getText() const override { return text; }
    uint32_t getCapacity() const { return capacity; }

    void setTextInsets(int left, int top, int right, int bottom);
    VSTGUI::CRect getTextInsets() const { return VSTGUI::CRect(insetLeft, insetTop, insetRight, insetBottom); }
    void setInverted(bool state);
    bool isInverted() const { return inverted; }
    void setFillWhenInverted(bool state) { fillWhenInverted = state; }
    bool getFillWhenInverted() const { return fillWhenInverted; }
    // The rectangle the string is drawn in: the view with the insets added,
    // one pixel higher at the top when that is an odd number of pixels high.
    VSTGUI::CRect stringRect() const;

    void draw(VSTGUI::CDrawContext* context) override;
    // Fills the view with the back colour, then draws.
    void drawFilled(VSTGUI::CDrawContext* context);
    // Takes the font colour, font and face of another label.
    void copyTextLook(const Label& from);

    CLASS_METHODS(Label, CParamDisplay)

protected:
    // Draws the string (lock held).
    void drawLocked(VSTGUI::CDrawContext* context);

    char* text = nullptr;
    uint32_t capacity = 0;
    int insetLeft = 0;
    int insetTop = 0;
    int insetRight = 0;
    int insetBottom = 0;
    bool inverted = false;
    bool fillWhenInverted = true;
    mutable std::mutex textLock;
};
