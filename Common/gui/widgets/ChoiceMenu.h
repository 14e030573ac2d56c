// A drop-down menu that shows its current entry, made from the panel's list
// of entries at a place of the panel, with the closed and open looks of the
// skin. The panel chooses and reads entries by id through this handle, and
// adds, shows, opens and redraws the menu through it; the look of the
// kit's menu it sets through optionMenu(). The menu belongs to the view it
// is put in.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/IdMenuHandle.h"
#include "gui/widgets/MenuEntry.h"

class CIdMenu;

namespace VSTGUI {
class CBitmap;
class CControlListener;
class COptionMenu;
struct CRect;
}  // namespace VSTGUI

class ChoiceMenu : public IdMenuHandle
{
public:
    ChoiceMenu() = default;
    // A handle on a menu made elsewhere.
    explicit ChoiceMenu(CIdMenu* made) : IdMenuHandle(made) {}
    // A menu at the place, not yet in a view: the caller adds view() to its
    // parent.
    static ChoiceMenu make(const VSTGUI::CRect& place, VSTGUI::CControlListener* listener, int32_t tag,
                           const std::vector<MenuEntry>& entries, VSTGUI::CBitmap* background = nullptr,
                           VSTGUI::CBitmap* backgroundWhenOpen = nullptr, int32_t style = 0);

    // Makes the entry with the id current; its title, or null when no entry
    // (or no menu) has it.
    const char* select(int32_t id) const;
    // Makes the entry at the index current, separators counted; nothing
    // without a menu.
    void setCurrent(int32_t index) const;
    // Sets the check mark of the entry with the id; nothing when none has it.
    void checkEntry(int32_t id, bool on) const;

    VSTGUI::COptionMenu* optionMenu() const;
};
