// The X11 window tree, read over a connection of our own to the display that
// JUCE's windows live on ($DISPLAY). Kept apart from JUCE's headers, whose
// names Xlib's macros would clash with.
#pragma once

#include <cstdint>

namespace qz::x11 {

// Window ids; 0 is no window.
using WindowId = uint64_t;

// The last window below the root on the way up from the window; 0 for the
// root, for 0, for a window that does not exist, and without a display.
WindowId topLevelWindowOf(WindowId window);

// The window that the window manager names active (_NET_ACTIVE_WINDOW on the
// root window); 0 when none is named or there is no display.
WindowId activeWindow();

}  // namespace qz::x11
