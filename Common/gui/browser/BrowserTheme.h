// The colours and fonts of the groove browser's columns.
#pragma once

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CFontDesc.h"

namespace browsertheme {

inline const VSTGUI::CColor kListBackground = VSTGUI::MakeCColor(38, 40, 44);
inline const VSTGUI::CColor kText = VSTGUI::MakeCColor(214, 214, 208);
inline const VSTGUI::CColor kSelectedText = VSTGUI::MakeCColor(255, 196, 64);
// Grooves not downloaded and power hands the kit lacks: dimmer than kText,
// yet 6:1 on the list and 5:1 on a lit row (WCAG AA), where (120, 120, 116) read at 3.3:1.
inline const VSTGUI::CColor kDimmedText = VSTGUI::MakeCColor(165, 166, 168);
inline const VSTGUI::CColor kShadow = VSTGUI::MakeCColor(0, 0, 0);
inline const VSTGUI::CColor kTitle = VSTGUI::MakeCColor(232, 232, 226);
inline const VSTGUI::CColor kSortedTitle = VSTGUI::MakeCColor(255, 214, 120);
inline const VSTGUI::CColor kBadgeText = VSTGUI::MakeCColor(20, 20, 20);

inline VSTGUI::CFontRef headerFont() { return VSTGUI::kNormalFontSmall; }
inline VSTGUI::CFontRef smallHeaderFont() { return VSTGUI::kNormalFontVerySmall; }
inline VSTGUI::CFontRef cellFont() { return VSTGUI::kNormalFont; }

}  // namespace browsertheme
