// A pop-up menu that stays hidden in its panel until the panel opens it at a
// point, made from the panel's list of entries. Its choice reaches the
// listener with the menu's tag. The menu is a child of the view it was put
// in (or of the entry that opens it), which owns it; this is the panel's
// handle on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/IdMenuHandle.h"
#include "gui/widgets/MenuEntry.h"

namespace VSTGUI {
class CBitmap;
class CControlListener;
struct CPoint;
class CViewContainer;
}  // namespace VSTGUI

class ContextMenu : public IdMenuHandle
{
public:
    ContextMenu() = default;
    // A hidden menu with the entries and the menu style, not yet in a view:
    // the caller holds its one reference until a view or an entry takes it.
    static ContextMenu make(VSTGUI::CControlListener* listener, int32_t tag, const std::vector<MenuEntry>& entries,
                            int32_t style = 0);
    // The same, added to the parent.
    static ContextMenu addTo(VSTGUI::CViewContainer& parent, VSTGUI::CControlListener* listener, int32_t tag,
                             const std::vector<MenuEntry>& entries, int32_t style = 0);

    // Opens the menu at a point of the frame.
    void openAt(const VSTGUI::CPoint& inFrame) const;
    // The number of entries, separators among them.
    int32_t entryCount() const;
    // Change the entry with the id; nothing when no entry has it.
    void enableEntry(int32_t id, bool on) const;
    void setEntryTitle(int32_t id, const std::string& title) const;
    void setEntryIcon(int32_t id, VSTGUI::CBitmap* icon) const;

private:
    explicit ContextMenu(CIdMenu* made) : IdMenuHandle(made) {}
};
