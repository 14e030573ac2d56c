// The listener of controls: told when a control's value changed and when the
// user starts and ends an edit.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {

class CControl;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // A click with modifier keys; non-zero when the listener took it (the
    // control then does nothing more with the click).
    virtual int32_t controlModifierClicked(CControl* /*control*/, CButtonState /*buttons*/) { return 0; }
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
};

}  // namespace VSTGUI
