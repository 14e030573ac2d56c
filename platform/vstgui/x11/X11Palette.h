// The colours the X11 layer's own windows (popup menus, the file dialog) share.
#pragma once

#include "platform/vstgui/draw/CColor.h"

namespace VSTGUI::X11::palette {

inline constexpr CColor kEdge = {110, 110, 110, 255};   // outlines
inline constexpr CColor kInk = {0, 0, 0, 255};          // text
inline constexpr CColor kLit = {52, 101, 164, 255};     // the highlighted entry's background

}  // namespace VSTGUI::X11::palette
