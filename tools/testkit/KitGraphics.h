// The kit picture of a test kit: a "GraphicsV2" folder with a "KitLayout"
// text and pad pictures drawn by the skin generator in its test colours.
// Hits are decided by alpha shapes: discs and rings with transparent margins.
//
// Every position P (index p) is 80 x 80 px at x = 20 + 100 (p mod 4),
// y = 20 + 100 (p / 4), and has:
//   P-hilite.png      a disc of radius 36 (the pad's size and main hit area)
//   P.png             a film strip of 3 frames, each a disc of radius 30
//   P-select.png      a disc of radius 38
//   unloaded picture  a disc of radius 34: "-unloaded.png" when p mod 3 is 0,
//                     else "-grey.png"
//   inactive picture  a disc of radius 32: "-black.png" when p mod 3 is 1,
//                     else "-inactive.png"
//   P-Hit.png         a disc of radius 24 (articulation "Hit")
//   P-Rim.png         a ring of outer radius 34, 8 px wide (articulation "Rim")
// and, when p mod 3 is 2 (a hi-hat), two pedal positions P-animation1.png and
// P-animation2.png (3-frame strips) with the region P-animation1-hilite.png
// (a disc of radius 20); P-animation4.png exists too, past the gap at 3.
// The first position animates as a pedal (AnimOnTop); the second draws its
// selection on top (SelectionOnTop). The text also sets Velocity of the
// first position's "Rim" to 0.5, PropCoords and SignCoords of the first
// position, versioncolor and HihatSliderCoords.
#pragma once

#include <string>
#include <vector>

namespace testkit {

inline constexpr int kPadSide = 80;        // pixels
inline constexpr int kPadStripFrames = 3;

// Where position p's pad stands in the kit picture.
inline int padLeft(int p) { return 20 + 100 * (p % 4); }
inline int padTop(int p) { return 20 + 100 * (p / 4); }

// Writes kitFolder/GraphicsV2 for the positions; false (and a message) on failure.
bool writeKitGraphics(const std::string& kitFolder, const std::vector<std::string>& positions,
                      std::string* error = nullptr);

}  // namespace testkit
