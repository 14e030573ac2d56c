// The colours of the kit picture: the product skin's palette for the stage,
// its light, the accent and the lines, and the kit's own materials (an amber
// burst lacquer that takes up the skin's accent, chrome in the skin's greys,
// bronze, coated heads), with the small helpers that set them on cairo.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/vstgui/palette/SkinPalette.h"

namespace kitart::colours {

struct Colour
{
    double red, green, blue;
};

constexpr Colour rgb(uint32_t c)
{
    return {double((c >> 16) & 0xff) / 255.0, double((c >> 8) & 0xff) / 255.0, double(c & 0xff) / 255.0};
}

constexpr Colour mix(Colour a, Colour b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

inline void source(cairo_t* cr, Colour c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, alpha);
}

inline void stop(cairo_pattern_t* p, double offset, Colour c, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.red, c.green, c.blue, alpha);
}

namespace skin = skingen::palette;

inline constexpr Colour kBlack = rgb(0x000000);
inline constexpr Colour kWhite = rgb(0xffffff);

// From the skin.
inline constexpr Colour kBackdrop = rgb(skin::kBackdrop);
inline constexpr Colour kPanel = rgb(skin::kPanel);
inline constexpr Colour kPanelRaised = rgb(skin::kPanelRaised);
inline constexpr Colour kRecess = rgb(skin::kRecess);
inline constexpr Colour kSeparator = rgb(skin::kSeparator);
inline constexpr Colour kBevelLight = rgb(skin::kBevelLight);
inline constexpr Colour kOutline = rgb(skin::kBevelDark);
inline constexpr Colour kText = rgb(skin::kText);
inline constexpr Colour kTextDim = rgb(skin::kTextDim);
inline constexpr Colour kAccent = rgb(skin::kAccent);
inline constexpr Colour kAccentDim = rgb(skin::kAccentDim);
inline constexpr Colour kAccentLight = mix(rgb(skin::kAccent), rgb(0xffffff), 0.45);

// Chrome: the skin's greys from its darkest line to its text.
inline constexpr Colour kChromeShadow = rgb(skin::kBevelLight);
inline constexpr Colour kChromeDark = rgb(skin::kTextDisabled);
inline constexpr Colour kChromeMid = rgb(skin::kTextDim);
inline constexpr Colour kChromeLight = rgb(skin::kText);

// The shells' lacquer: a burst from a deep brown to the skin's accent.
inline constexpr Colour kLacquerShadow = rgb(0x1e0d06);
inline constexpr Colour kLacquerDeep = rgb(0x42190a);
inline constexpr Colour kLacquerMid = rgb(0x8e3b12);
inline constexpr Colour kLacquerBurst = mix(rgb(skin::kAccent), rgb(0xc2561a), 0.45);

// Cymbal bronze.
inline constexpr Colour kBronzeDeep = rgb(0x4d3212);
inline constexpr Colour kBronzeDark = rgb(0x8a6127);
inline constexpr Colour kBronzeMid = rgb(0xc49446);
inline constexpr Colour kBronzeLight = rgb(0xe9c983);
inline constexpr Colour kBronzeGlint = rgb(0xf7e2ae);

// Heads: coated batter heads, the kick's black resonant head.
inline constexpr Colour kHeadLight = rgb(0xf4efe4);
inline constexpr Colour kHeadMid = rgb(0xdcd5c6);
inline constexpr Colour kHeadEdge = rgb(0xa9a293);
inline constexpr Colour kResoLight = rgb(0x34373d);
inline constexpr Colour kResoDark = rgb(0x121316);

// Small parts.
inline constexpr Colour kFelt = rgb(0x6e2a22);
inline constexpr Colour kRubber = rgb(0x17181b);
inline constexpr Colour kGumRubber = rgb(0x4a4f57);
inline constexpr Colour kPedalLight = rgb(0x3a3e45);
inline constexpr Colour kPedalDark = rgb(0x1a1c20);
inline constexpr Colour kSatinDark = rgb(0x121316);
inline constexpr Colour kSatinMid = rgb(0x24262b);
inline constexpr Colour kSatinLight = rgb(0x4a4e56);
inline constexpr Colour kMapleLight = rgb(0xe3bd7d);
inline constexpr Colour kMapleDark = rgb(0xa4733a);

}  // namespace kitart::colours
