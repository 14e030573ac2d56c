// A drop-down menu that shows its current entry, made from the panel's list
// of entries at a place of the panel, with the closed and open looks of the
// skin. The panel chooses and reads entries by id through this handle, sets
// the font, colour, alignment and end inset of the shown title, and adds,
// shows, opens and redraws the menu through it; what else of the kit's
// menu's look one panel sets it reaches through optionMenu(). The menu
// belongs to the view it is put in.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/IdMenuHandle.h"
#include "gui/widgets/MenuEntry.h"
#include "platform/vstgui/draw/DrawTypes.h"

class CIdMenu;

namespace VSTGUI {
class CBitmap;
struct CColor;
class CControlListener;
class CFontDesc;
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

    // The look of the shown title; nothing without a menu.
    void setFont(VSTGUI::CFontDesc* font) const;
    void setFontColor(const VSTGUI::CColor& color) const;
    void setHoriAlign(VSTGUI::CHoriTxtAlign align) const;
    // The pixels the title keeps clear at the right end (the arrow's room).
    void setTextEndInset(int pixels) const;

    VSTGUI::COptionMenu* optionMenu() const;
};
