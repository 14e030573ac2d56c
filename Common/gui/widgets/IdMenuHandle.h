// What a panel's handles on a menu whose entries carry ids share: the menu,
// its current entry's id, its entries replaced by a list, the menu as a view,
// and redrawing it. The menu's source (CIdMenu.cpp) defines the calls.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/MenuEntry.h"

class CIdMenu;

namespace VSTGUI {
class CView;
}

class IdMenuHandle
{
public:
    explicit operator bool() const { return menu != nullptr; }
    CIdMenu* idMenu() const { return menu; }
    // The current entry's id: the one chosen last; -1 without a menu.
    int32_t currentId() const;
    // The entries replaced by the list.
    void setEntries(const std::vector<MenuEntry>& entries) const;
    // The menu as a view: what a panel adds to its parent, shows, hides or
    // gives the focus; null without a menu.
    VSTGUI::CView* view() const;
    // Draws the menu again, as after its current entry changed; nothing
    // without a menu.
    void redraw() const;

protected:
    IdMenuHandle() = default;
    explicit IdMenuHandle(CIdMenu* handled) : menu(handled) {}

    CIdMenu* menu = nullptr;   // owned by its parent view or entry
};
