// One file dragged out of the frame to another program over XDND (version
// 5): the pointer is grabbed and a nested loop follows it to the deepest
// XdndAware window under it (through XdndProxy), offering text/uri-list (the
// file's URI) and plain text (its path). It returns when the target finished
// the drop (its action: 1 copy, 2 move), or with 0 when the button was let go
// over no taker, Escape was pressed, or the target did not finish in time.
// Windows of this frame's own connection are no targets.
#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI::X11 {

class X11Frame;

// The frame answers the data requests (X11Frame::doDragFile sets the offer).
int32_t runFileDrag(X11Frame& frame, const std::string& path);

}  // namespace VSTGUI::X11
