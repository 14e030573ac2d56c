// The pop-up menus of the GUI: every entry carries an id beside its title,
// so owners work with ids whatever separators and headers the menu shows.
// Tracked menus keep check marks consistent across sub-menus; a parent can
// show the title chosen in a sub-menu; a display text can stand in for the
// current entry. COneShotIdMenu reports once more when it closes;
// CScrollMenu steps with the wheel; popupMenuAt opens a menu at a point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "gui/widgets/MenuChoice.h"
#include "gui/widgets/MenuEntry.h"
#include "gui/widgets/MenuStyles.h"
#include "foundation/PodArray.h"

class CRedirectPad;

class CIdMenu : public VSTGUI::COptionMenu, public VSTGUI::CControlListener
{
public:
    static constexpr int32_t kNoId = kNoMenuId;            // separators and headers
    static constexpr int32_t kTracked = kTrackedMenuStyle;
    static constexpr int32_t kSeparatorGroups = kSeparatorGroupsMenuStyle;
    static constexpr int32_t kIndependent = kIndependentMenuStyle;
    static constexpr int32_t kSearched = kSearchedMenuStyle;

    CIdMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
            VSTGUI::CBitmap* background = nullptr, VSTGUI::CBitmap* backgroundWhenOpen = nullptr, int32_t style = 0);
    CIdMenu(const CIdMenu& other);
    ~CIdMenu() override;

    // --- entries: ids stay aligned with the kit's entries ----------------------------
    VSTGUI::CMenuItem* addEntry(int32_t id, const char* title, int32_t index = -1);
    // The kit's form: the id is the number of entries after the addition.
    VSTGUI::CMenuItem* addEntry(const char* title, int32_t index, int32_t flags);
    // Without id: the number of entries before the addition.
    VSTGUI::CMenuItem* addEntry(const char* title, int32_t index = -1);
    VSTGUI::CMenuItem* addSubMenu(int32_t id, COptionMenu* subMenu, const char* title);
    // An id below -99 stands for the number of entries before the addition.
    VSTGUI::CMenuItem* addSubMenu(COptionMenu* subMenu, const char* title, int32_t id);
    // The listed entries appended, each with its id, icon, state and sub-menu.
    void addEntries(const std::vector<MenuEntry>& entries);
    VSTGUI::CMenuItem* addTitle(const char* title);
    VSTGUI::CMenuItem* addSeparator();
    VSTGUI::CMenuItem* insertSeparator(int32_t index);
    bool removeEntry(int32_t index);
    bool removeAllEntry();

    int32_t getId(int32_t index) const;
    int32_t getNbIds() const { return int32_t(ids.size()); }
    int32_t getCurrentId() const;
    // The first entry carrying the id: its index (-1) or item (null) when none
    // does. Headers carry none, and separators are never found.
    int32_t indexOfId(int32_t id) const;
    VSTGUI::CMenuItem* entryById(int32_t id) const;
    // Enables or disables the entry with that id; false when none has it.
    bool enableEntryById(int32_t id, bool on);
    // Makes the entry with the id current; its title, or null when no entry has it.
    const char* setCurrentById(int32_t id);
    // Checks the entry alone (in its group, with separator groups); -1 clears.
    void checkOnly(int32_t index);
    // Sets the check mark of the entry with that id; false when none has it.
    bool checkEntryById(int32_t id, bool on);
    void checkSubMenuEntry(COptionMenu* subMenu, bool state);
    // Entries first up to, not including, last.
    void disableEntries(int32_t first, int32_t last);
    void enableEntries(int32_t first, int32_t last);
    void setTagAll(int32_t tag);
    CIdMenu* innermostChoice();
    // A square click area right of the menu that opens it; added to the menu's parent.
    CRedirectPad* createOpener();

    void setParentMenu(CIdMenu* menu) { parent = menu; }
    CIdMenu* getParentMenu() const { return parent; }
    void setDisplayText(const char* text);
    const char* getDisplayText() const { return hasDisplayText ? displayText.c_str() : nullptr; }

    // The owner's listener (the kit's slot holds the menu itself).
    VSTGUI::CControlListener* getListener() const override { return owner; }
    void setListener(VSTGUI::CControlListener* newListener) override { owner = newListener; }
    void valueChanged(VSTGUI::CControl* control) override;
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CIdMenu, COptionMenu)

protected:
    void passChoiceUp();
    // checkOnly without the tracked test.
    void checkAlone(int32_t index);
    // Entries [from, to) of the separator group around index; false when it lies in none.
    bool groupAround(int32_t index, int32_t& from, int32_t& to) const;
    int32_t indexOfSubMenu(const COptionMenu* subMenu) const;

    PodArray<int32_t> ids;
    VSTGUI::CControlListener* owner = nullptr;
    CIdMenu* parent = nullptr;
    std::string displayText;
    bool hasDisplayText = false;
};

// A context menu that tells its owner once more when it closes, with its
// tag set to the closing tag.
class COneShotIdMenu : public CIdMenu
{
public:
    COneShotIdMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, int32_t closingTag,
                   int32_t style = 0);
    void takeFocus() override;
    int32_t getClosingTag() const { return closingTag; }

    CLASS_METHODS(COneShotIdMenu, CIdMenu)

private:
    int32_t closingTag;
};

// Steps its choice with the wheel, skipping what cannot be chosen.
class CScrollMenu : public CIdMenu
{
public:
    using CIdMenu::CIdMenu;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CScrollMenu, CIdMenu)
};

// A square that opens its menu when pressed.
class CRedirectPad : public VSTGUI::CControl
{
public:
    CRedirectPad(const VSTGUI::CRect& size, CIdMenu* menu);
    CIdMenu* getMenu() const { return menu; }
    void setMenu(CIdMenu* newMenu) { menu = newMenu; }
    void draw(VSTGUI::CDrawContext*) override { setDirty(false); }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CRedirectPad, CControl)

private:
    CIdMenu* menu;   // not owned
};

// Moves a menu's opener from its right side to its left side.
void moveOpenerToLeft(CIdMenu* menu, CRedirectPad* pad);

// Opens an option menu at a point of the frame.
void popupMenuAt(VSTGUI::COptionMenu* menu, const VSTGUI::CPoint& where);
