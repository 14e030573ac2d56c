// One entry of a menu whose entries carry ids, as a panel lists it: the id,
// the title (a separator where it is empty), an icon, whether it can be
// chosen, and a sub-menu it opens. CIdMenu::addEntries turns a list of them
// into the menu's entries.
#pragma once

#include <cstdint>
#include <string>

class CIdMenu;

namespace VSTGUI {
class CBitmap;
}

struct MenuEntry
{
    int32_t id = 0;
    std::string title;   // empty: a separator
    VSTGUI::CBitmap* icon = nullptr;
    bool enabled = true;
    // A menu made for the entry: the entry takes over its one reference.
    CIdMenu* subMenu = nullptr;
};
