// A pop-up menu on the X server: each level is an override-redirect window
// drawn by the kit; the pointer and the keyboard are grabbed and a nested
// event loop runs until the user chooses or cancels (the synchronous contract
// of the kit's pop-up). The pointer opens sub-menus by resting on their
// entries; Up and Down move, Home, End, Page Up and Page Down jump, Right and
// Return open a sub-menu, Left closes one, Return chooses, Escape or a press
// outside every level cancels. Levels fit the monitor the menu opens on; a
// level taller than it scrolls: with the wheel, with the pointer resting on
// its scroll arrows, and to keep the highlighted entry in view. The
// release of the press that opened the menu chooses nothing unless the
// pointer went over an entry first (press, drag, release chooses).
#pragma once

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/IPlatformFrame.h"

namespace VSTGUI {
class COptionMenu;
}

namespace VSTGUI::X11 {

class X11Frame;

// Shows the menu with its top-left corner at `where` (frame space) and waits.
PopupChoice runPopupMenu(X11Frame& frame, COptionMenu* menu, const CPoint& where);

// The name the menu windows carry (tests and window managers see it).
inline constexpr const char* kPopupWindowName = "marovia-popup-menu";

}  // namespace VSTGUI::X11
