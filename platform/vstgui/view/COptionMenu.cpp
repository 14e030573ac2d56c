/*
 * Keeps a list of owned entries, shows them through the platform frame's synchronous pop-up and
 * records what was chosen. A press moves the focus to the menu, taking the focus runs popup(), and
 * popup() checks the answer, makes the entry current in the menu it belongs to and tells the
 * listener. currentIndex and value change together, with -1 in both for no current entry. Items
 * are deleted by the menu, while sub-menus and pictures are shared by reference.
 */
#include "platform/vstgui/view/COptionMenu.h"

#include <algorithm>
#include <cstring>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "foundation/Log.h"

namespace VSTGUI {

// --- items --------------------------------------------------------------------------------

CMenuItem::CMenuItem(const char* title, int32_t flags, COptionMenu* submenu, CBitmap* icon)
    : title(title ? title : ""), flags(flags)
{
    setSubmenu(submenu);
    setIcon(icon);
}

CMenuItem::CMenuItem(const CMenuItem& other) : title(other.title), flags(other.flags)
{
    // The copy refers to the same sub-menu and icon as the original, so a later change inside the
    // sub-menu shows through both items.
    setSubmenu(other.submenu);
    setIcon(other.icon);
}

CMenuItem::~CMenuItem()
{
    // Setting null gives up the item's references.
    setSubmenu(nullptr);
    setIcon(nullptr);
}

void CMenuItem::setEnabled(bool state)
{
    flags = state ? flags & ~kDisabled : flags | kDisabled;
}

void CMenuItem::setChecked(bool state)
{
    flags = state ? flags | kChecked : flags & ~kChecked;
}

void CMenuItem::setIsTitle(bool state)
{
    flags = state ? flags | kTitle : flags & ~kTitle;
}

void CMenuItem::setSubmenu(COptionMenu* menu)
{
    replaceShared(submenu, menu);
}

void CMenuItem::setIcon(CBitmap* newIcon)
{
    replaceShared(icon, newIcon);
}

// --- the menu ------------------------------------------------------------------------------

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style)
{
    // The base constructor passes on no listener and tag 0, so both are set here.
    setListener(listener);
    setTag(tag);
    setBackgroundWhenOpen(bgWhenClick);
    value = -1.f;
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other), currentIndex(other.currentIndex), lastResult(other.lastResult)
{
    // Each menu deletes its own items, so they are cloned; sharing the pointers would delete them
    // twice.
    for (const CMenuItem* item : other.items)
        items.push_back(new CMenuItem(*item));
    setBackgroundWhenOpen(other.bgWhenClick);
}

COptionMenu::~COptionMenu()
{
    for (CMenuItem* item : items)
        delete item;
    items.clear();
    setBackgroundWhenOpen(nullptr);
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    if (index < 0 || index > getNbEntries())
        index = getNbEntries();
    items.insert(items.begin() + index, item);
    // An insertion at or before the current entry pushes it down, and the index follows: with
    // entry 2 current, inserting at 1 or 2 makes it 3, inserting at 3 leaves it. Without a current
    // entry (-1) the test fails and nothing moves.
    if (currentIndex >= index) {
        ++currentIndex;
        value = static_cast<float>(currentIndex);
    }
    setDirty();
    return item;
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t itemFlags)
{
    if (!title) {
        logDebug("COptionMenu: an entry without a title was not added\n");
        return nullptr;
    }
    // Only the exact text "-" is a separator, so "-6 dB" stays an ordinary entry. The "-T" prefix
    // is cut off: "-TFilters" becomes a title line reading "Filters".
    if (std::strcmp(title, "-") == 0)
        return addEntry(new CMenuItem("", itemFlags | CMenuItem::kSeparator), index);
    if (std::strncmp(title, "-T", 2) == 0)
        return addEntry(new CMenuItem(title + 2, itemFlags | CMenuItem::kTitle), index);
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    // A menu inside itself would hold a reference to its own owner, so it is refused.
    if (!submenu || submenu == this)
        return nullptr;
    return addEntry(new CMenuItem(title, CMenuItem::kNoFlags, submenu));
}

CMenuItem* COptionMenu::addSeparator(int32_t index)
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    delete items[static_cast<size_t>(index)];
    items.erase(items.begin() + index);
    // Keeps the selection on the same entry: with 3 current, removing 1 makes it 2, removing 3
    // leaves none (-1) and removing 5 changes nothing.
    if (currentIndex == index)
        currentIndex = -1;
    else if (currentIndex > index)
        --currentIndex;
    value = static_cast<float>(currentIndex);
    // The deleted item may have held the last reference to the menu of the last choice. lastMenu
    // holds none itself, so it is dropped once it can't be reached from here; ownsMenu() compares
    // the pointer without following it.
    if (lastMenu && !ownsMenu(lastMenu)) {
        lastMenu = nullptr;
        lastResult = -1;
    }
    setDirty();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    for (CMenuItem* item : items)
        delete item;
    items.clear();
    currentIndex = -1;
    value = -1.f;
    lastMenu = nullptr;
    lastResult = -1;
    setDirty();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? items[static_cast<size_t>(index)] : nullptr;
}

COptionMenu* COptionMenu::getSubMenu(int32_t index) const
{
    const CMenuItem* item = getEntry(index);
    return item ? item->getSubmenu() : nullptr;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (countSeparator || currentIndex < 0)
        return currentIndex;
    int32_t position = 0;
    // Counts the non-separators before the current entry: for A, separator, B with B current, the
    // answer is 1 instead of 2.
    for (int32_t i = 0; i < currentIndex; ++i) {
        if (!items[static_cast<size_t>(i)]->isSeparator())
            ++position;
    }
    return position;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    if (!countSeparator) {
        int32_t position = -1;
        // The reverse of getCurrentIndex(false): in A, separator, B, position 1 gives index 2. A
        // negative or too large position matches nothing and is refused below.
        for (int32_t i = 0, seen = 0; i < getNbEntries(); ++i) {
            if (items[static_cast<size_t>(i)]->isSeparator())
                continue;
            if (seen++ == index) {
                position = i;
                break;
            }
        }
        index = position;
    }
    if (index < 0 || index >= getNbEntries())
        return false;
    // The listener isn't told here; popup() does that for a user's choice.
    currentIndex = index;
    value = static_cast<float>(index);
    setDirty();
    return true;
}

void COptionMenu::setValue(float newValue)
{
    if (!checkGUIThread("setValue"))
        return;
    const int32_t index = static_cast<int32_t>(newValue);
    // An index outside the list clears the selection, whereas setCurrent() refuses it and keeps
    // the old one.
    currentIndex = index >= 0 && index < getNbEntries() ? index : -1;
    value = static_cast<float>(currentIndex);
}

bool COptionMenu::checkEntry(int32_t index, bool state)
{
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t index)
{
    // Tested first so that a bad index leaves the existing check marks alone.
    if (!getEntry(index))
        return false;
    for (int32_t i = 0; i < getNbEntries(); ++i)
        items[static_cast<size_t>(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const
{
    const CMenuItem* item = getEntry(index);
    return item && (item->isChecked() || ((style & kCheckStyle) && index == currentIndex));
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& index) const
{
    index = lastMenu ? lastResult : -1;
    return lastMenu;
}

void COptionMenu::setBackgroundWhenOpen(CBitmap* picture)
{
    replaceShared(bgWhenClick, picture);
}

bool COptionMenu::ownsMenu(const COptionMenu* menu) const
{
    // Menus nest a handful of levels; a depth limit guards against a menu
    // that holds itself further down.
    struct Walk
    {
        static bool holds(const COptionMenu* in, const COptionMenu* wanted, int depth)
        {
            if (in == wanted)
                return true;
            if (depth > 32)
                return false;
            for (const CMenuItem* item : in->items) {
                if (item->getSubmenu() && holds(item->getSubmenu(), wanted, depth + 1))
                    return true;
            }
            return false;
        }
    };
    return menu && Walk::holds(this, menu, 0);
}

PopupChoice COptionMenu::popup()
{
    CFrame* frame = getFrame();
    if (!frame) {
        logDebug("COptionMenu: a menu in no frame cannot pop up\n");
        return {};
    }
    // Held until the return, because members are still used after the pop-up and the listener have
    // run.
    ViewCallGuard keepAlive(this);
    const CRect place = getFrameRect();
    open = true;
    // Asks for a redraw with open set, so that draw() can show the bgWhenClick picture; the second
    // one below brings the normal look back.
    invalid();
    const PopupChoice choice = frame->getPlatformFrame()->popupMenu(this, CPoint(place.left, place.bottom));
    open = false;
    invalid();
    if (!choice.menu)
        return {};
    // The menu is looked up in this menu's own tree before getEntry() is called on it, so an
    // unknown pointer isn't followed.
    const CMenuItem* item = ownsMenu(choice.menu) ? choice.menu->getEntry(choice.index) : nullptr;
    if (!item || !item->isSelectable()) {
        logError("COptionMenu: the pop-up answered entry %d, which cannot be chosen: ignored\n", choice.index);
        return {};
    }
    lastMenu = choice.menu;
    lastResult = choice.index;
    // After a choice in a sub-menu, this menu's own current entry and shown title stay as they
    // were.
    choice.menu->setCurrent(choice.index);
    beginEdit();
    // The listener is called directly because it must receive the menu holding the choice, which
    // may be a sub-menu; the edit around it is this menu's.
    if (listener)
        listener->valueChanged(choice.menu);
    endEdit();
    setDirty();
    return choice;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (style & kNoDrawStyle) {
        setDirty(false);
        return;
    }
    const CMenuItem* current = getCurrent();
    // A null picture makes drawText() fall back to the normal background.
    drawText(context, current ? current->getTitle() : "", open && bgWhenClick ? bgWhenClick : nullptr);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (!frame)
        return kMouseEventNotHandled;
    // Setting the focus opens the menu through takeFocus(). When the menu already has it, there is
    // no focus change to do so, and popup() is called directly.
    if (frame->getFocusView() == this)
        popup();
    else
        frame->setFocusView(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::takeFocus()
{
    popup();
    // The listener may have moved the focus during popup(), so it is cleared only if this menu
    // still has it.
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
}

void COptionMenu::looseFocus()
{
    setDirty();
}

}  // namespace VSTGUI
