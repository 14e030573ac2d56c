// A text field. It opens for typing when it takes the focus (a left press does
// that, also one sent by code); typing edits a copy of the text, with the
// caret moved by Home, End and the arrows; Return commits, Escape restores.
// Losing the focus commits: the text (and the value, with a text-to-value
// function) is taken, valueChanged reaches the listener, and the container
// (or the frame) gets the message "LooseFocus".
//
// The text holds at most kMaxTextBytes bytes of UTF-8, never cut inside a
// character.
#pragma once

#include <string>
#include <string_view>

#include "platform/vstgui/view/CParamDisplay.h"

namespace VSTGUI {

class CTextEdit : public CParamDisplay
{
public:
    static constexpr size_t kMaxTextBytes = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);
    // A copy is closed for typing.
    CTextEdit(const CTextEdit& other);

    // Null clears the text.
    virtual void setText(const char* newText);
    void setText(std::string_view newText);
    const char* getText() const { return text.c_str(); }
    // While open: the text as typed so far, and the caret (a byte offset).
    bool isOpenForTyping() const { return typing; }
    const std::string& getTypedText() const { return typedText; }
    size_t getCaret() const { return caret; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;

    CLASS_METHODS(CTextEdit, CParamDisplay)

protected:
    // Ends typing (by giving up the focus); cancel restores the old text.
    void finishTyping(bool cancel);
    // The x of the text's first pixel in the view (by the alignment).
    int textStart(CDrawContext* context, std::string_view shown) const;
    void insertText(std::string_view utf8);

    std::string text;
    std::string typedText;
    size_t caret = 0;
    bool typing = false;
    bool cancelled = false;
};

// The longest start of text of at most maxBytes bytes that ends at a
// character boundary of UTF-8.
std::string_view clipUtf8(std::string_view text, size_t maxBytes);

}  // namespace VSTGUI
