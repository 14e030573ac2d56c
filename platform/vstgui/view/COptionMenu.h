// A pop-up menu: a display of the current entry's title that opens its
// entries (and sub-menus) when pressed with the left or right button. The
// pop-up is synchronous: when it returns, the menu (or sub-menu) where the
// user chose has that entry as its current one, and this menu's listener gets
// valueChanged with it. Titles, separators, disabled entries and entries that
// open a sub-menu cannot be chosen.
//
// Entry titles: "-" is a separator, "-T" followed by text a title line.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/IPlatformFrame.h"

namespace VSTGUI {

class COptionMenu;

class CMenuItem
{
public:
    enum Flags : int32_t
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    // The item keeps references to the sub-menu and the icon.
    explicit CMenuItem(const char* title, int32_t flags = kNoFlags, COptionMenu* submenu = nullptr,
                       CBitmap* icon = nullptr);
    CMenuItem(const CMenuItem& other);
    CMenuItem& operator=(const CMenuItem&) = delete;
    ~CMenuItem();

    const char* getTitle() const { return title.c_str(); }
    void setTitle(const char* newTitle) { title = newTitle ? newTitle : ""; }
    int32_t getFlags() const { return flags; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isChecked() const { return (flags & kChecked) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    void setEnabled(bool state);
    void setChecked(bool state);
    void setIsTitle(bool state);
    COptionMenu* getSubmenu() const { return submenu; }
    void setSubmenu(COptionMenu* menu);
    CBitmap* getIcon() const { return icon; }
    void setIcon(CBitmap* newIcon);
    // Can the user choose it: enabled, not a title, separator or sub-menu.
    bool isSelectable() const { return !(flags & (kDisabled | kTitle | kSeparator)) && !submenu; }

private:
    std::string title;
    int32_t flags;
    COptionMenu* submenu = nullptr;
    CBitmap* icon = nullptr;
};

class COptionMenu : public CParamDisplay
{
public:
    // Style bits besides the display's (kNoTextStyle, kNoDrawStyle).
    static constexpr int32_t kCheckStyle = 1 << 0;   // the current entry shows a check mark

    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, int32_t style = 0);
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    // --- entries (indexes count separators and titles) ---------------------------
    // Adopts the item; a negative or too large index appends. Answers the item.
    CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t itemFlags = CMenuItem::kNoFlags);
    CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    CMenuItem* addSeparator(int32_t index = -1);
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(items.size()); }
    CMenuItem* getEntry(int32_t index) const;
    COptionMenu* getSubMenu(int32_t index) const;

    // countSeparator false: the index counts only entries that are not separators.
    int32_t getCurrentIndex(bool countSeparator = true) const;
    CMenuItem* getCurrent() const { return getEntry(currentIndex); }
    bool setCurrent(int32_t index, bool countSeparator = true);
    void setValue(float newValue) override;
    bool checkEntry(int32_t index, bool state);
    // Checks the entry and unchecks all others.
    bool checkEntryAlone(int32_t index);
    // Checked by its flag, or as the current entry with the check style.
    bool isCheckEntry(int32_t index) const;

    // The last choice: its index, and the (sub)menu it was made in.
    int32_t getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(int32_t& index) const;

    void setBackgroundWhenOpen(CBitmap* picture);
    CBitmap* getBackgroundWhenOpen() const { return bgWhenClick; }

    // Shows the menu below the view (frame space) and waits; the choice or none.
    virtual PopupChoice popup();

    void draw(CDrawContext* context) override;
    // The left or the right button opens the menu.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Opening is the menu taking the focus: it pops up, then gives it back.
    void takeFocus() override;
    void looseFocus() override;

    CLASS_METHODS(COptionMenu, CParamDisplay)

protected:
    bool ownsMenu(const COptionMenu* menu) const;

    std::vector<CMenuItem*> items;
    int32_t currentIndex = -1;
    int32_t lastResult = -1;
    COptionMenu* lastMenu = nullptr;
    CBitmap* bgWhenClick = nullptr;
    bool open = false;
};

}  // namespace VSTGUI
