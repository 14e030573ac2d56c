// The push button of the X11 layer's own dialogs (the file dialog, the choice
// dialog), drawn by the kit: a light face, an outline and a centred title. A
// "&" in the title marks the next character as the button's key: it is shown
// underlined, without the "&".
#pragma once

#include <string>

#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CControl.h"

namespace VSTGUI::X11 {

class DialogButton : public CControl
{
public:
    DialogButton(const CRect& size, CControlListener* listener, int32_t tag, const char* title,
                 CFontRef font = kNormalFont);

    // The title as shown, and its key in lower case (0 when none is marked).
    const std::string& shownTitle() const { return title; }
    char mnemonic() const { return key; }

    void draw(CDrawContext* context) override;
    // Reports on release inside.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CLASS_METHODS(DialogButton, CControl)

private:
    std::string title;
    CFontRef font;
    size_t keyAt = std::string::npos;   // index of the key in title
    char key = 0;
    bool pressed = false;
};

}  // namespace VSTGUI::X11
