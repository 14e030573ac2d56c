// The product skin's palette and drawing rules: a dark studio look of graphite
// panels with gentle gradients and bevels, one warm accent, and light text.
// Everything the skin and the kit picture draw takes its colours and
// measures from here (docs/skin.md describes how they are used).
#pragma once

#include <cstdint>

namespace skingen::palette {

// 0xRRGGBB colours.
inline constexpr uint32_t kBackdrop = 0x121417;      // behind everything: window, page backgrounds
inline constexpr uint32_t kPanel = 0x1c1f24;         // panels that hold controls
inline constexpr uint32_t kPanelRaised = 0x262a31;   // raised parts: buttons off, handles, tabs
inline constexpr uint32_t kPanelHover = 0x30353d;    // a raised part under the pointer
inline constexpr uint32_t kRecess = 0x0c0d10;        // wells: fader tracks, meter beds, text fields
inline constexpr uint32_t kSeparator = 0x33383f;     // lines between panels
inline constexpr uint32_t kBevelLight = 0x3b4149;    // top edge of raised parts
inline constexpr uint32_t kBevelDark = 0x08090b;     // bottom edge and outer stroke

inline constexpr uint32_t kText = 0xe8eaed;          // primary text and icons
inline constexpr uint32_t kTextDim = 0xa7aeb8;       // secondary text, inactive icons
inline constexpr uint32_t kTextDisabled = 0x5d646e;  // disabled captions

inline constexpr uint32_t kAccent = 0xf0a53c;        // the one accent: on states, selections, pointers
inline constexpr uint32_t kAccentDim = 0x8a5e22;     // the accent at rest (hover glows, tracks)
inline constexpr uint32_t kAccentText = 0x15171a;    // text on the accent

// Surfaces made for the dark texts that the views set themselves: the
// backlit displays (library and preset names, the tap grid) in the accent's
// warm light, and the cream scribble plates of mixer channel names.
inline constexpr uint32_t kDisplay = 0xdc9d48;       // backlit display: dark brown text (46, 23, 7) on it
inline constexpr uint32_t kDisplayText = 0x2e1707;   // the views' display text colour
inline constexpr uint32_t kPlate = 0xd9d5cc;         // scribble plate: near-black text on it
inline constexpr uint32_t kPlateText = 0x0a0a0a;
inline constexpr uint32_t kMenuInk = 0x2a2e35;       // icons of the pop-up menus, on their light paper
inline constexpr uint32_t kPaper = 0xdcd9d2;         // the body of the dialogs whose views write in dark grey ink

inline constexpr uint32_t kMeterLow = 0x4cc76a;      // meter segments: green over the lower 72 % of a meter,
inline constexpr uint32_t kMeterMid = 0xf2b33d;      // amber up to 90 %,
inline constexpr uint32_t kMeterHigh = 0xe5484d;     // red above
inline constexpr uint32_t kLedOn = 0x5be37c;         // activity lamps lit
inline constexpr uint32_t kLedOff = 0x1f3526;        // activity lamps dark
inline constexpr uint32_t kWarning = 0xe5484d;       // error signs, record

// Song part types, one colour each, by type: 0 Intro grey, 1 Verse blue,
// 2 Bridge green, 3 Pre Chorus yellow, 4 Chorus purple, 5 Outro dark blue,
// 6 Fill orange, 7 Ending red (the colours the song structures' icons name).
// Each is light enough that the views' dark grey labels (30, 30, 30) read at
// 4.5:1 on the block's header and foot.
// Song block image 600 + type + 8 x look takes its type's colour.
inline constexpr uint32_t kPartColours[8] = {
    0x8a929c, 0x4f8fd6, 0x53b37a, 0xd9c24a, 0x9a7fd1, 0x6f80dc, 0xe0894a, 0xd35f5f,
};

// Measures in pixels.
inline constexpr double kRadiusSmall = 3.0;   // buttons, handles, fields
inline constexpr double kRadiusPanel = 6.0;   // panels, dialogs, pop-ups
inline constexpr double kStroke = 1.0;        // outlines and separators
inline constexpr double kShadowBlur = 4.0;    // drop shadow of raised parts and pop-ups

}  // namespace skingen::palette
