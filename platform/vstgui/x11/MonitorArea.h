// The monitor a point of the screen lies on: pop-up windows fit the monitor
// they open on, not the whole screen area that several monitors make. The
// monitors come from RandR (1.5); a server without them is one monitor.
#pragma once

#include <X11/Xlib.h>

namespace VSTGUI {
struct CPoint;
struct CRect;
}

namespace VSTGUI::X11 {

// The rectangle (root space) of the monitor under the point; the nearest
// monitor when the point lies on none, the root window when there are none.
CRect monitorAt(Display* display, Window root, const CPoint& point);

}  // namespace VSTGUI::X11
