/*
 * Creates a hidden CIdMenu from an entry list and later opens it at a point or changes single
 * entries by id. The handle keeps only a pointer, so it is of use only as long as the view that
 * took the menu keeps it.
 */
#include "gui/widgets/ContextMenu.h"

#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CViewContainer.h"

using namespace VSTGUI;

ContextMenu ContextMenu::make(CControlListener* listener, int32_t tag, const std::vector<MenuEntry>& entries,
                              int32_t style)
{
    // The rectangle is empty because the menu has no place of its own in the panel; openAt()
    // supplies the point.
    auto* menu = new CIdMenu(CRect(0, 0, 0, 0), listener, tag, nullptr, nullptr, style);
    menu->addEntries(entries);
    menu->setVisible(false);
    return ContextMenu(menu);
}

ContextMenu ContextMenu::addTo(CViewContainer& parent, CControlListener* listener, int32_t tag,
                               const std::vector<MenuEntry>& entries, int32_t style)
{
    ContextMenu made = make(listener, tag, entries, style);
    parent.addView(made.menu);
    return made;
}

void ContextMenu::openAt(const CPoint& inFrame) const
{
    popupMenuAt(menu, inFrame);
}

int32_t ContextMenu::entryCount() const
{
    return menu ? menu->getNbIds() : 0;
}

void ContextMenu::enableEntry(int32_t id, bool on) const
{
    if (menu)
        menu->enableEntryById(id, on);
}

void ContextMenu::setEntryTitle(int32_t id, const std::string& title) const
{
    // A handle without a menu and an unknown id both end as a null item, so one test covers the
    // two.
    if (CMenuItem* item = menu ? menu->entryById(id) : nullptr)
        item->setTitle(title.c_str());
}

void ContextMenu::setEntryIcon(int32_t id, CBitmap* icon) const
{
    if (CMenuItem* item = menu ? menu->entryById(id) : nullptr)
        item->setIcon(icon);
}
