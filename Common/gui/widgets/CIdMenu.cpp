/*
 * Keeps a list of ids in step with the kit's entries and handles a choice in the menu before its
 * owner hears of it. The menu is its own listener in the kit's slot: a choice arrives at
 * valueChanged, which updates the marks, passes titles up the parent links and then tells the
 * owner. Methods that add or remove entries must change both lists, because lookups use one index
 * for both. The style bits decide how far marks and searches reach into sub-menus.
 */
#include "gui/widgets/CIdMenu.h"

#include "gui/widgets/IdMenuHandle.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CViewContainer.h"

using namespace VSTGUI;

namespace {

constexpr CColor kDisabledInk = MakeCColor(150, 150, 150);

// Gives null for a null pointer as well as for a plain kit menu, so callers test only the result.
CIdMenu* asIdMenu(COptionMenu* menu)
{
    return dynamic_cast<CIdMenu*>(menu);
}

}  // namespace

CIdMenu::CIdMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 CBitmap* backgroundWhenOpen, int32_t style)
    : COptionMenu(size, nullptr, tag, background, backgroundWhenOpen, style), owner(listener)
{
    // The call is qualified because this class's own setListener only replaces the owner and would
    // leave the kit's slot unset.
    COptionMenu::setListener(this);
}

CIdMenu::CIdMenu(const CIdMenu& other)
    : COptionMenu(other), CControlListener(), ids(other.ids), owner(other.owner), parent(nullptr),
      displayText(other.displayText), hasDisplayText(other.hasDisplayText)
{
    // Sends the copy's choices through its own valueChanged, not the original's. The copy starts
    // without a parent, so it passes nothing up until setParentMenu is called.
    COptionMenu::setListener(this);
}

CIdMenu::~CIdMenu() = default;

// --- entries ---------------------------------------------------------------------------------------

namespace {

// The position an entry went to (the kit appends for indexes out of range).
uint32_t placedAt(int32_t index, int32_t countBefore)
{
    // With 5 entries, indexes -1 and 7 both give 5, while 2 stays 2. The count must be the one
    // from before the addition.
    return index < 0 || index > countBefore ? uint32_t(countBefore) : uint32_t(index);
}

}  // namespace

CMenuItem* CIdMenu::addEntry(int32_t id, const char* title, int32_t index)
{
    const int32_t before = getNbEntries();
    CMenuItem* item = COptionMenu::addEntry(title, index);
    // An id is stored only when the kit returned an item; otherwise all later ids would be shifted
    // against their entries.
    if (item)
        ids.insertAt(placedAt(index, before), id);
    return item;
}

CMenuItem* CIdMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    const int32_t before = getNbEntries();
    CMenuItem* item = COptionMenu::addEntry(title, index, flags);
    // The id comes from the count, not the position: inserting at 0 into a menu of 3 gives the new
    // first entry id 4. The form without flags would give it 3.
    if (item)
        ids.insertAt(placedAt(index, before), item->isSeparator() || item->isTitle() ? kNoId : before + 1);
    return item;
}

CMenuItem* CIdMenu::addEntry(const char* title, int32_t index)
{
    const int32_t before = getNbEntries();
    CMenuItem* item = COptionMenu::addEntry(title, index);
    if (item)
        ids.insertAt(placedAt(index, before), item->isSeparator() || item->isTitle() ? kNoId : before);
    return item;
}

void CIdMenu::addEntries(const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        // An empty title makes a separator, and the other fields of that entry are ignored.
        if (entry.title.empty()) {
            addSeparator();
            continue;
        }
        // The caller's reference to a sub-menu is given up below even when no item comes back, so
        // ownership passes to this call either way.
        CMenuItem* item = entry.subMenu ? addSubMenu(entry.id, entry.subMenu, entry.title.c_str())
                                        : addEntry(entry.id, entry.title.c_str());
        if (entry.subMenu)
            entry.subMenu->forget();   // the entry keeps its own reference
        if (!item)
            continue;
        if (entry.icon)
            item->setIcon(entry.icon);
        if (!entry.enabled)
            item->setEnabled(false);
    }
}

CMenuItem* CIdMenu::addSubMenu(int32_t id, COptionMenu* subMenu, const char* title)
{
    CMenuItem* item = COptionMenu::addEntry(subMenu, title);
    if (item)
        ids.append(id);
    return item;
}

CMenuItem* CIdMenu::addSubMenu(COptionMenu* subMenu, const char* title, int32_t id)
{
    // In a menu of 4 entries, -100 becomes 4, while -99 is kept as the id.
    return addSubMenu(id < -99 ? getNbEntries() : id, subMenu, title);
}

CMenuItem* CIdMenu::addTitle(const char* title)
{
    CMenuItem* item = COptionMenu::addEntry(new CMenuItem(title, CMenuItem::kTitle));
    if (item)
        ids.append(kNoId);
    return item;
}

CMenuItem* CIdMenu::addSeparator()
{
    CMenuItem* item = COptionMenu::addSeparator();
    if (item)
        ids.append(kNoId);
    return item;
}

CMenuItem* CIdMenu::insertSeparator(int32_t index)
{
    const int32_t before = getNbEntries();
    CMenuItem* item = COptionMenu::addSeparator(index);
    if (item)
        ids.insertAt(placedAt(index, before), kNoId);
    return item;
}

bool CIdMenu::removeEntry(int32_t index)
{
    if (!COptionMenu::removeEntry(index))
        return false;
    // The kit's entry goes first, so a refused removal leaves the ids untouched.
    if (uint32_t(index) < ids.size())
        ids.removeAt(uint32_t(index));
    return true;
}

bool CIdMenu::removeAllEntry()
{
    ids.clear();
    return COptionMenu::removeAllEntry();
}

int32_t CIdMenu::getId(int32_t index) const
{
    return index >= 0 && uint32_t(index) < ids.size() ? ids[uint32_t(index)] : -1;
}

int32_t CIdMenu::getCurrentId() const
{
    // Passing true counts separators, as the id list does. In a menu of A, separator, B with B
    // current, the index must be 2, not 1.
    return getId(getCurrentIndex(true));
}

int32_t CIdMenu::indexOfId(int32_t id) const
{
    // Headers and separators share this value, so it cannot name one entry.
    if (id == kNoId)
        return -1;
    for (int32_t i = 0; i < getNbIds() && i < getNbEntries(); ++i)
        if (ids[uint32_t(i)] == id && !getEntry(i)->isSeparator())
            return i;
    return -1;
}

CMenuItem* CIdMenu::entryById(int32_t id) const
{
    const int32_t index = indexOfId(id);
    return index >= 0 ? getEntry(index) : nullptr;
}

bool CIdMenu::enableEntryById(int32_t id, bool on)
{
    CMenuItem* item = entryById(id);
    if (item == nullptr)
        return false;
    item->setEnabled(on);
    return true;
}

int32_t CIdMenu::indexOfSubMenu(const COptionMenu* subMenu) const
{
    for (int32_t i = 0; i < getNbEntries(); ++i)
        if (getSubMenu(i) == subMenu)
            return i;
    return -1;
}

// --- choices ------------------------------------------------------------------------------------------

const char* CIdMenu::setCurrentById(int32_t id)
{
    // Looks through this menu's own entries first and searches sub-menus only when none matches. A
    // match in a sub-menu makes the entry that opens it current here, but the title returned is
    // the inner one.
    int32_t found = -1;
    const char* title = nullptr;
    for (uint32_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id) {
            found = int32_t(i);
            title = getEntry(found)->getTitle();
            break;
        }
    }
    if (found < 0 && (style & kSearched)) {
        for (int32_t i = 0; i < getNbEntries(); ++i) {
            CIdMenu* sub = asIdMenu(getSubMenu(i));
            // Only sub-menus that are both tracked and independent are searched.
            if (!sub || (sub->getStyle() & (kTracked | kIndependent)) != (kTracked | kIndependent))
                continue;
            if (sub->getStyle() & kCheckStyle)
                sub->checkEntry(sub->getCurrentIndex(true), false);
            // The loop runs on after a match so that the remaining sub-menus also lose the mark on
            // their current entry; only the first match counts.
            if (found < 0) {
                if (const char* inner = sub->setCurrentById(id)) {
                    found = i;
                    title = inner;
                }
            }
        }
    }
    if (found < 0)
        return nullptr;
    setCurrent(found, true);
    // Adds a mark without removing others at this level. Callers that want a single mark clear the
    // old ones first.
    if (style & kCheckStyle)
        checkEntry(found, true);
    setDirty();
    return title;
}

bool CIdMenu::groupAround(int32_t index, int32_t& from, int32_t& to) const
{
    const CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    // For A, B, separator, C, D and index 3 the group is [3, 5), that is C and D.
    from = index;
    while (from > 0 && !getEntry(from - 1)->isSeparator())
        --from;
    to = index + 1;
    while (to < getNbEntries() && !getEntry(to)->isSeparator())
        ++to;
    return true;
}

bool CIdMenu::checkEntryById(int32_t id, bool on)
{
    CMenuItem* item = entryById(id);
    if (item == nullptr)
        return false;
    item->setChecked(on);
    return true;
}

void CIdMenu::checkOnly(int32_t index)
{
    if (style & kTracked)
        checkAlone(index);
}

// With check marks, walks the entries and leaves one marked; without them, the current index plays
// the part of the mark. Leaving a sub-menu can also clear the marks inside it.
void CIdMenu::checkAlone(int32_t index)
{
    const bool searched = (style & kSearched) != 0;
    if (style & kCheckStyle) {
        int32_t from = 0;
        int32_t to = getNbEntries();
        if ((style & kSeparatorGroups) && !groupAround(index, from, to))
            return;
        for (int32_t n = from; n < to; ++n) {
            CMenuItem* item = getEntry(n);
            if (n == index) {
                checkEntry(n, true);
                continue;
            }
            COptionMenu* sub = item->getSubmenu();
            CIdMenu* idSub = asIdMenu(sub);
            // In a searched menu, the opener of a CIdMenu that is not independent keeps its mark;
            // other openers lose theirs.
            if (sub && (!searched || !idSub || (idSub->getStyle() & kIndependent))) {
                // The mark is read before it is cleared, because only a sub-menu whose opener was
                // marked has its own marks cleared.
                const bool was = item->isChecked();
                checkEntry(n, false);
                if (was && idSub)
                    idSub->checkOnly(-1);
            } else if (!sub) {
                checkEntry(n, false);
            }
        }
        setDirty();
        return;
    }
    const int32_t current = getCurrentIndex(true);
    // Choosing the same opener again must stop here, or the code below could clear the choice just
    // made in its sub-menu.
    if (index == current)
        return;
    if (CIdMenu* sub = asIdMenu(getSubMenu(current)); sub && (!searched || (sub->getStyle() & kIndependent)))
        sub->checkOnly(-1);
    setCurrent(index, true);
}

void CIdMenu::checkSubMenuEntry(COptionMenu* subMenu, bool state)
{
    const int32_t index = indexOfSubMenu(subMenu);
    if (index >= 0)
        checkEntry(index, state);
}

void CIdMenu::disableEntries(int32_t first, int32_t last)
{
    // Both ends are limited to the menu: first -2 and last 3 touch entries 0, 1 and 2.
    for (int32_t i = std::max(first, 0); i < last && i < getNbEntries(); ++i)
        getEntry(i)->setEnabled(false);
}

void CIdMenu::enableEntries(int32_t first, int32_t last)
{
    for (int32_t i = std::max(first, 0); i < last && i < getNbEntries(); ++i)
        getEntry(i)->setEnabled(true);
}

// Plain kit sub-menus keep their tag, and the walk does not go below them.
void CIdMenu::setTagAll(int32_t newTag)
{
    setTag(newTag);
    for (int32_t i = 0; i < getNbEntries(); ++i)
        if (CIdMenu* sub = asIdMenu(getSubMenu(i)))
            sub->setTagAll(newTag);
}

// Follows the choice down through tracked menus: the first checked entry with a sub-menu in check
// style, otherwise the current entry. The result can be null, so callers must test it.
CIdMenu* CIdMenu::innermostChoice()
{
    CIdMenu* menu = this;
    // The limit ends the walk even if menus refer to each other in a ring.
    for (int depth = 0; depth < 64; ++depth) {
        if (!(menu->getStyle() & kTracked))
            return menu;
        COptionMenu* sub = nullptr;
        if (menu->getStyle() & kCheckStyle) {
            for (int32_t i = 0; i < menu->getNbEntries() && !sub; ++i)
                if (menu->getEntry(i)->isChecked() && menu->getSubMenu(i))
                    sub = menu->getSubMenu(i);
        } else {
            sub = menu->getSubMenu(menu->getCurrentIndex(true));
            CIdMenu* idSub = asIdMenu(sub);
            // Null tells the caller that the choice leads into a sub-menu this menu does not
            // follow, unlike a plain entry, which returns the menu itself.
            if (idSub && ((idSub->getStyle() & kIndependent) || !(menu->getStyle() & kSearched)))
                return nullptr;
        }
        CIdMenu* next = asIdMenu(sub);
        if (!next)
            return menu;
        menu = next;
    }
    return menu;
}

void CIdMenu::setDisplayText(const char* text)
{
    hasDisplayText = text != nullptr;
    displayText = text ? text : "";
    setDirty();
}

void CIdMenu::valueChanged(CControl* control)
{
    auto* reporting = dynamic_cast<COptionMenu*>(control);
    if (!reporting)
        return;
    // Clearing comes before passChoiceUp, which can set this text again when this menu is a parent
    // of the reporting one.
    if (!(reporting->getStyle() & kNoTextStyle))
        setDisplayText(nullptr);
    if (CIdMenu* idMenu = asIdMenu(reporting);
        idMenu && ((idMenu->getStyle() & (kIndependent | kSearched)) || idMenu->parent)) {
        // Marks and parent titles are settled before the owner is told, so it reads the finished
        // state.
        idMenu->checkOnly(idMenu->getCurrentIndex(true));
        if (idMenu->parent)
            idMenu->passChoiceUp();
    }
    CControlListener* target = owner;
    if (CIdMenu* other = asIdMenu(reporting); other && other != this && other->owner && other->owner != owner)
        target = other->owner;
    // The owner receives the menu that reported, which can be another than this one, so it should
    // read the id from the argument.
    if (target)
        target->valueChanged(reporting);
}

// Climbs the parent links; each upper menu shows the current title of the menu directly below it
// and marks the entry that opens that menu.
void CIdMenu::passChoiceUp()
{
    CIdMenu* sub = this;
    for (int depth = 0; sub->parent && depth < 64; ++depth) {
        CIdMenu* upper = sub->parent;
        const CMenuItem* current = sub->getCurrent();
        upper->setDisplayText(current ? current->getTitle() : "");
        const int32_t opener = upper->indexOfSubMenu(sub);
        // Uses checkAlone so that parents without the tracked style follow too. It must run before
        // the climb goes on, since the next round reads this menu's current entry.
        if (opener >= 0)
            upper->checkAlone(opener);
        sub = upper;
    }
    if (!(sub->getStyle() & kNoTextStyle))
        sub->invalid();
}

// --- drawing ----------------------------------------------------------------------------------------------

void CIdMenu::draw(CDrawContext* context)
{
    if (style & kNoDrawStyle) {
        setDirty(false);
        return;
    }
    // The kit's draw uses fontColor as well, so the grey for a disabled choice is set on the
    // member and put back at the end.
    const CColor saved = fontColor;
    if (const CMenuItem* current = getCurrent(); current && !current->isEnabled())
        fontColor = kDisabledInk;
    if (hasDisplayText) {
        CFrame* frame = getFrame();
        const bool focused = frame && frame->getFocusView() == this;
        drawText(context, displayText, focused && bgWhenClick ? bgWhenClick : nullptr);
    } else {
        COptionMenu::draw(context);
    }
    fontColor = saved;
}

// --- one-shot, scroll, opener ---------------------------------------------------------------------------------

COneShotIdMenu::COneShotIdMenu(const CRect& size, CControlListener* listener, int32_t tag, int32_t closingTag,
                               int32_t style)
    : CIdMenu(size, listener, tag, nullptr, nullptr, style), closingTag(closingTag)
{
}

void COneShotIdMenu::takeFocus()
{
    if (!getFrame())
        return;
    ViewCallGuard keep(this);
    CIdMenu::takeFocus();
    // The tag changes only after the base call, so a choice made in the menu is reported under the
    // first tag. It is not put back: to open the menu again, set the tag first.
    setTag(closingTag);
    // getListener returns the owner, so the closing report bypasses this menu's own valueChanged
    // and changes no marks.
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
}

bool CScrollMenu::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons)
{
    if (axis != kMouseWheelAxisY && !(buttons & kWheelFromVertical))
        return false;
    if (!getMouseEnabled())
        return false;
    if (distance == 0.f)
        return true;
    const int32_t step = distance > 0.f ? -1 : 1;
    int32_t target = getCurrentIndex(true) + step;
    // Wheeling up from entry 0, or with no current entry, starts the search at 0.
    if (target < 0)
        target = 0;
    int32_t found = -1;
    // Continues in the wheel's direction: with A, separator, B and A current, a step down starts
    // at 1 and settles on 2.
    for (int32_t i = target; i >= 0 && i < getNbEntries(); i += step) {
        if (getEntry(i)->isSelectable()) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        setCurrent(found, true);
    setDirty();
    invalid();
    // Runs even when no entry was found, so a report does not prove that the choice moved.
    valueChanged(this);
    return true;
}

CRedirectPad::CRedirectPad(const CRect& size, CIdMenu* menu) : CControl(size, nullptr, 0, nullptr), menu(menu) {}

CMouseEventResult CRedirectPad::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!menu)
        return kMouseEventNotHandled;
    // The press lies in the pad, so the menu gets its own corner as the position instead. The pad
    // does not own the menu: call setMenu with null before the menu goes away.
    CPoint at = menu->getViewSize().getTopLeft();
    return menu->onMouseDown(at, buttons);
}

CRedirectPad* CIdMenu::createOpener()
{
    // A menu from x 10 to 110 and y 20 to 40 gets a pad from x 110 to 130. Without a parent view
    // the pad is not added anywhere and stays with the caller.
    const int side = size.height();
    auto* pad = new CRedirectPad(CRect(size.right, size.top, size.right + side, size.top + side), this);
    if (CViewContainer* container = getParentView())
        container->addView(pad);
    return pad;
}

void moveOpenerToLeft(CIdMenu* menu, CRedirectPad* pad)
{
    if (!menu || !pad)
        return;
    CRect moved = pad->getViewSize();
    // With a 100 px menu and a 20 px pad, the pad moves 120 px left and ends where the menu
    // begins. It must still be on the right side, since a second call moves it again.
    moved.offset(-(menu->getWidth() + pad->getWidth()), 0);
    pad->setViewSize(moved);
    pad->setMouseableArea(moved);
}

void popupMenuAt(COptionMenu* menu, const CPoint& where)
{
    if (!menu)
        return;
    CPoint local = where;
    menu->frameToLocal(local);
    // The menu becomes an empty rectangle at the point, so its former size is lost.
    menu->setViewSize(CRect(local.x, local.y, local.x, local.y));
    menu->setMouseableArea(CRect(local.x, local.y, local.x, local.y));
    CPoint at = local;
    menu->onMouseDown(at, kRButton);
}

std::optional<int32_t> chosenMenuId(const CControl* control)
{
    // No value means the control is not a CIdMenu; a CIdMenu without a current entry gives -1.
    if (const auto* menu = dynamic_cast<const CIdMenu*>(control))
        return menu->getCurrentId();
    return std::nullopt;
}

void checkMenuEntryById(CControl* control, int32_t id, bool on)
{
    if (auto* menu = dynamic_cast<CIdMenu*>(control))
        menu->checkEntryById(id, on);
}

void selectOnlyMenuEntryById(CControl* control, int32_t id)
{
    if (auto* menu = dynamic_cast<CIdMenu*>(control)) {
        // Clearing comes first because setCurrentById only adds a mark; afterwards it could remove
        // the new one.
        menu->checkOnly(-1);
        menu->setCurrentById(id);
    }
}

int32_t IdMenuHandle::currentId() const
{
    return menu ? menu->getCurrentId() : -1;
}

void IdMenuHandle::setEntries(const std::vector<MenuEntry>& entries) const
{
    if (!menu)
        return;
    // addEntries appends, so the old entries must go first. It also gives up the listed sub-menus'
    // references.
    menu->removeAllEntry();
    menu->addEntries(entries);
}

CView* IdMenuHandle::view() const
{
    return menu;
}

void IdMenuHandle::redraw() const
{
    if (menu)
        menu->invalid();
}
