/*
 * Shows a modal question with a row of buttons and waits for the answer. The constructor computes
 * the size from estimated text widths and lays out a label and the buttons, numbered from 1. A
 * click or a mnemonic key stores that number in the dialog, and the run loop polls it until it is
 * no longer 0. The caller then gets the number, the close answer if the loop ended without a
 * choice, or 0 if the dialog could not be shown.
 */
#include "platform/vstgui/x11/ChoiceDialog.h"

#include <algorithm>
#include <memory>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/x11/DialogButton.h"
#include "platform/vstgui/x11/RunLoop.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Frame.h"
#include "platform/vstgui/x11/X11Palette.h"
#include "platform/vst2/AEffEditor.h"

namespace VSTGUI::X11 {

namespace {

constexpr CColor kChoicePanel = {236, 236, 236, 255};
// Widths from the title's length: the dialog is sized before any context can
// measure text (Arial at 11 pixels averages under 6 pixels a character).
constexpr int kCharWidth = 6;
constexpr int kButtonPadding = 24;
constexpr int kMinButtonWidth = 64;

CFontRef choiceFont()
{
    return getNamedFont("Arial", ChoiceDialog::kFontSize);
}

// Marks are left out of the count: "&Yes" is 3 * 6 = 18 pixels, and with padding 42, so its button
// gets the minimum of 64. Length is in bytes, so UTF-8 text beyond ASCII is estimated wider.
int titleWidth(const std::string& title)
{
    const auto marks = std::count(title.begin(), title.end(), '&');
    return static_cast<int>(title.size() - size_t(marks)) * kCharWidth;
}

}  // namespace

ChoiceDialog::ChoiceDialog(const std::string& text, const std::vector<std::string>& buttons)
    : CViewContainer(CRect())
{
    std::vector<int> widths;
    int row = 0;
    for (const std::string& title : buttons) {
        widths.push_back(std::max(kMinButtonWidth, titleWidth(title) + kButtonPadding));
        row += widths.back();
    }
    // One gap between neighbours, none at the ends; the max keeps an empty button list from giving
    // a negative row.
    row += kMargin * std::max(0, static_cast<int>(buttons.size()) - 1);
    const int textWidth = titleWidth(text);
    // The wider of row and text sets the width, so the centred row starts no further left than the
    // margin.
    const int width = std::max(row, textWidth) + 2 * kMargin;
    const int textBottom = kMargin + kFontSize + 6;
    const int height = textBottom + kMargin + kButtonHeight + kMargin;
    setViewSize(CRect(0, 0, width, height), false);
    setMouseableArea(getViewSize());
    setBackgroundColor(kChoicePanel);
    setAutosizingEnabled(false);

    auto* label = new CTextLabel(CRect(kMargin, kMargin, width - kMargin, textBottom), text.c_str(), nullptr, kNoFrame);
    label->setFont(choiceFont());
    label->setFontColor(palette::kInk);
    label->setTransparency(true);
    label->setHoriAlign(kLeftText);
    addView(label);

    // The row is centred under the text.
    int left = (width - row) / 2;
    const int top = textBottom + kMargin;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The tag is the index plus 1, which keeps 0 free to mean that nothing is chosen yet.
        // valueChanged stores this tag as the answer.
        auto* b = new DialogButton(CRect(left, top, left + widths[i], top + kButtonHeight), this,
                                   static_cast<int32_t>(i + 1), buttons[i].c_str(), choiceFont());
        buttonList.push_back(b);
        addView(b);
        left += widths[i] + kMargin;
    }
}

ChoiceDialog::~ChoiceDialog() = default;

DialogButton* ChoiceDialog::button(int number) const
{
    // Counts from 1 like the tags; a number out of range gives null.
    return number >= 1 && number <= buttonCount() ? buttonList[size_t(number - 1)] : nullptr;
}

int32_t ChoiceDialog::onKeyDown(VstKeyCode& keyCode)
{
    // Folds A to Z to lower case before comparing with the mnemonics, so "Y" and "y" choose the
    // same button.
    const int32_t c = keyCode.character >= 'A' && keyCode.character <= 'Z' ? keyCode.character - 'A' + 'a'
                                                                            : keyCode.character;
    // A key with any modifier is left unhandled, Shift included.
    if (c == 0 || keyCode.modifier != 0)
        return -1;
    // With a shared mnemonic the first button wins.
    for (size_t i = 0; i < buttonList.size(); ++i)
        if (buttonList[i]->mnemonic() == c) {
            chosen = static_cast<int>(i + 1);
            return 1;
        }
    return -1;
}

void ChoiceDialog::valueChanged(CControl* control)
{
    chosen = static_cast<int>(control->getTag());
}

int runChoiceDialog(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                    int closeAnswer)
{
    // Held in a local so that the backend outlives the dialog, the frame and the loop below.
    const std::shared_ptr<Backend> backend = Backend::acquire();
    if (!backend)
        return 0;
    auto* dialog = new ChoiceDialog(text, buttons);
    auto* frame = new CFrame(dialog->getViewSize(), nullptr, nullptr);
    X11Frame* window = Backend::of(frame);
    if (window == nullptr) {
        // The frame has not taken the dialog yet, so both references are released here.
        dialog->forget();
        frame->forget();
        return 0;
    }
    window->setTitle(title);
    // The frame's modal view: it takes the mouse and the keys.
    if (!frame->setModalView(dialog)) {
        dialog->forget();
        frame->forget();
        return 0;
    }
    RunLoop loop;
    // The condition is asked for as long as the loop runs; it turns false once a button or key has
    // stored a number.
    loop.run(frame, [dialog] { return dialog->answer() == 0; });
    // Read before the references are given up, as the dialog may be destroyed by then.
    const int answer = dialog->answer() != 0 ? dialog->answer() : closeAnswer;
    frame->setModalView(nullptr);   // hands the frame's reference back
    dialog->forget();
    frame->forget();
    return answer;
}

}  // namespace VSTGUI::X11
