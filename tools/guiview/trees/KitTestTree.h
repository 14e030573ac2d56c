// The widget kit's test tree ("kit"): every kind of thing a test of a window
// system backend pokes at, at known places. The background is the skin image
// kit_test_window.png, the kick button draws kit_test_kick.png (frame 1 while
// pressed), the label is black text on white, the two text fields take the
// focus in turn, the menu holds a sub-menu, a title, a disabled, a checked
// and an icon entry, and the list scrolls twelve coloured rows.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
struct CColor;
class CControlListener;
class CFrame;
}

namespace guiview::kittree {

inline constexpr const char* kName = "kit";
inline constexpr VSTGUI::CRect kSize(0, 0, 320, 240);

inline constexpr VSTGUI::CRect kKickRect(50, 20, 80, 40);
inline constexpr int32_t kKickTag = 7;
inline constexpr VSTGUI::CRect kLabelRect(50, 52, 185, 70);
inline constexpr const char* kLabelText = "Marovia kit test";
inline constexpr VSTGUI::CRect kFieldRect(50, 84, 185, 102);
inline constexpr int32_t kFieldTag = 8;
inline constexpr const char* kFieldText = "Kick 36";
inline constexpr VSTGUI::CRect kSecondFieldRect(50, 110, 185, 128);
inline constexpr int32_t kSecondFieldTag = 11;
inline constexpr VSTGUI::CRect kMenuRect(50, 142, 185, 160);
inline constexpr int32_t kMenuTag = 9;
// The menu's entries: 0 "Kick", 1 "Snare", 2 "Toms" (a sub-menu of "Tom 1"
// to "Tom 4"), 3 a separator, 4 the title "Cymbals", 5 "Ride" (disabled),
// 6 "Crash" (checked), 7 "Splash" (with an icon).
inline constexpr int32_t kTomsEntry = 2;
inline constexpr int32_t kTomCount = 4;
inline constexpr VSTGUI::CRect kListRect(200, 20, 300, 220);
inline constexpr int kListRows = 12;
inline constexpr int kListRowHeight = 20;   // pixels, also one wheel step
inline constexpr int kListWidth = 84;       // the rows; the scroll bar takes the rest
// A free point of the background, far from every view and from the
// background's index digit (a large "0" at 10..40, 10..60).
inline constexpr VSTGUI::CPoint kFreePoint(175, 225);

// The colour of list row i.
VSTGUI::CColor rowColour(int row);

void build(VSTGUI::CFrame* frame, VSTGUI::CControlListener* listener);

}  // namespace guiview::kittree
