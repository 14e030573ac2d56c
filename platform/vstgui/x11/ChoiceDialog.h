// A question in a top-level window of its own, drawn by the kit, for code
// that has no window to show it in (an instrument being created by its
// host): a line of text and a row of buttons, left to right. The answer is
// the number (from 1) of the button pressed, or typed by its key (a title's
// "&" marks it, as DialogButton shows); closing the window gives the
// caller's close answer. runChoiceDialog runs it in a loop of its own on the
// calling thread until then.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"

namespace VSTGUI::X11 {

class DialogButton;

class ChoiceDialog : public CViewContainer, public CControlListener
{
public:
    static constexpr int kMargin = 12;        // pixels around and between the parts
    static constexpr int kButtonHeight = 24;  // pixels
    static constexpr int kFontSize = 11;      // pixels: 8 points on a 96-dpi screen

    // Sized to its text and buttons, at the origin.
    ChoiceDialog(const std::string& text, const std::vector<std::string>& buttons);
    ~ChoiceDialog() override;

    // 0 until a button was chosen.
    int answer() const { return chosen; }
    int buttonCount() const { return static_cast<int>(buttonList.size()); }
    // Button `number` (from 1), in the dialog's coordinates; null beyond.
    DialogButton* button(int number) const;

    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void valueChanged(CControl* control) override;

    CLASS_METHODS_NOCOPY(ChoiceDialog, CViewContainer)

private:
    std::vector<DialogButton*> buttonList;
    int chosen = 0;
};

// Shows the question with that window title and waits for the answer:
// 1 to the number of buttons, closeAnswer when the window is closed, 0 when
// it cannot be shown (no display).
int runChoiceDialog(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                    int closeAnswer);

}  // namespace VSTGUI::X11
