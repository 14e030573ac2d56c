// The colours the X11 layer's own windows (popup menus, the file dialog) share.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/palette/SkinPalette.h"

namespace VSTGUI::X11::palette {

// A colour of the product skin's palette (0xRRGGBB), opaque.
constexpr CColor skinColour(uint32_t rgb)
{
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

inline constexpr CColor kEdge = {110, 110, 110, 255};   // outlines
inline constexpr CColor kInk = {0, 0, 0, 255};          // text
// The highlighted entry or the chosen row: the skin's one accent, with the
// skin's ink for text on it.
inline constexpr CColor kLit = skinColour(skingen::palette::kAccent);
inline constexpr CColor kLitInk = skinColour(skingen::palette::kAccentText);

}  // namespace VSTGUI::X11::palette
