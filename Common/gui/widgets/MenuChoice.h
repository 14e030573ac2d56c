// What a listener reads of a control that reported a choice, and the check
// marks it sets in it, when the control is a menu whose entries carry ids.
// Listeners that only handle the choice need not know the menu class
// (CIdMenu.h); the menu's source defines these.
#pragma once

#include <cstdint>
#include <optional>

namespace VSTGUI {
class CControl;
}

// The id that separators and headers carry (CIdMenu::kNoId).
inline constexpr int32_t kNoMenuId = -99999;

// The current entry's id (kNoMenuId when that is a separator or a header);
// none when the control is null or no such menu.
std::optional<int32_t> chosenMenuId(const VSTGUI::CControl* control);
// Sets the check mark of the entry with the id, when the control is such a
// menu and an entry has the id.
void checkMenuEntryById(VSTGUI::CControl* control, int32_t id, bool on);
// Makes the entry with the id the current one, every check mark cleared,
// when the control is such a menu.
void selectOnlyMenuEntryById(VSTGUI::CControl* control, int32_t id);
