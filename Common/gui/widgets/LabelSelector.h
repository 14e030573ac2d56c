// The program's list: text rows in a scroll view with single or several
// selected rows, double clicks within 400 ms on the selected row, and a
// listener that learns what was chosen. Each row is an LSEntry whose view is
// an SLabel showing the list style's selected or unselected look.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/browser/CResizableScrollView.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelStyle.h"

namespace VSTGUI {
class IScrollbarDrawer;
}
class LSEntry;
class LabelSelector;
class StretchableRect;

// The look of one kind of list, shared by its rows.
struct ListStyle
{
    LabelStyle selected;
    LabelStyle unselected;
    int32_t invertWhenSelected = 0;
    int8_t rowMargin = 0;         // pixels left and right of each row's label
    int8_t scrollbarWidth = 0;    // pixels
    int8_t rowHeight = 16;        // pixels
    int8_t topMargin = 0;         // pixels above the first row
    int32_t backgroundImage = 0;  // a built-in image number, 0 for none
    VSTGUI::IScrollbarDrawer* scrollbarDrawer = nullptr;   // null: the kit's bar
    VSTGUI::CColor scrollbarColour;
    int32_t scrollbarSetting = 0; // passed to the kit's scroll bar unchanged

    // The style of entries that have none: white text on nothing, black when
    // selected and inverted, 16-px rows.
    static const ListStyle& defaultStyle();
};

class LSListener
{
public:
    virtual void entrySelected(LSEntry* entry) = 0;
    virtual void clicked(int32_t count) = 0;
    virtual void entryClickedAgain(LSEntry* entry) = 0;
    // Optional notifications.
    virtual void listMouseMoved(LabelSelector* /*list*/, const VSTGUI::CPoint& /*where*/) {}
    virtual void listMouseEntered(LabelSelector* /*list*/) {}
    virtual void listMouseExited(LabelSelector* /*list*/) {}
    virtual void listScrolled(LabelSelector* /*list*/) {}
    // The list's scroll view is about to scroll by the wheel.
    virtual void beforeWheelScroll(LabelSelector* /*list*/) {}
    // Called instead of the plain forms when the list has a listener id.
    virtual void entrySelected(int32_t /*id*/, LSEntry* /*entry*/) {}
    virtual void clicked(int32_t /*id*/, int32_t /*count*/) {}
    virtual void entryClickedAgain(int32_t /*id*/, LSEntry* /*entry*/) {}

protected:
    ~LSListener() = default;
};

// A label that reports itself once more when the mouse leaves it with the
// left button held after a press inside it (where its owner starts a drag).
class DragLabel : public Label
{
public:
    using Label::Label;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool isPressed() const { return pressed; }

    CLASS_METHODS(DragLabel, Label)

protected:
    // The mouse left with the button held after a press inside.
    virtual void dragOut();
    bool pressed = false;
};

// A list row's view.
class SLabel : public DragLabel
{
public:
    SLabel(const VSTGUI::CRect& size, const char* text, LSEntry* entry, const ListStyle* style, LabelSelector* list);

    virtual void applySelectedLook();
    virtual void applyUnselectedLook();
    virtual void select();
    virtual void deselect();
    bool showsSelected() const { return value == 1.f; }
    LSEntry* getEntry() const { return entry; }
    // The entry is gone: the row stays a plain label that reports nothing.
    void detach();

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(SLabel, DragLabel)

protected:
    void dragOut() override;

    LSEntry* entry;
    const ListStyle* style;
    LabelSelector* list;
};

class LSEntryBase
{
public:
    virtual ~LSEntryBase() = default;
};

class LSEntry : public LSEntryBase
{
public:
    explicit LSEntry(const char* text, const ListStyle* style = nullptr);
    ~LSEntry() override;
    LSEntry(const LSEntry&) = delete;
    LSEntry& operator=(const LSEntry&) = delete;

    virtual void restyle() {}
    virtual void select();
    virtual void deselect();
    virtual SLabel* createView(VSTGUI::CViewContainer* container, LabelSelector* listener, const VSTGUI::CRect& rect);
    virtual void resize(int width);

    void setText(const char* text) { this->text = text ? text : ""; }
    const std::string& getText() const { return text; }
    int32_t getIndex() const { return index; }
    void setIndex(int32_t i) { index = i; }
    const ListStyle& style() const { return listStyle ? *listStyle : ListStyle::defaultStyle(); }
    SLabel* getLabel() const { return label; }
    // The row's view went away (the list's view was removed or the entries deleted).
    void forgetLabel() { label = nullptr; }

protected:
    std::string text;
    int32_t index = 0;
    const ListStyle* listStyle;
    SLabel* label = nullptr;   // owned by the scroll view once built
};

class LabelSelectorScrollView : public VSTGUI::CResizableScrollView
{
public:
    LabelSelectorScrollView(const VSTGUI::CRect& size, const VSTGUI::CRect& containerSize, int32_t style,
                            int32_t scrollbarWidth, VSTGUI::CBitmap* background, int rowHeight, LabelSelector* list);
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    int getRowHeight() const { return rowHeight; }

    CLASS_METHODS_NOCOPY(LabelSelectorScrollView, CResizableScrollView)

protected:
    int rowHeight;
    LabelSelector* list;
};

// Its content starts with a stretched background picture that grows with it.
class LabelSelectorStretchScrollView : public LabelSelectorScrollView
{
public:
    LabelSelectorStretchScrollView(const VSTGUI::CRect& size, const VSTGUI::CRect& containerSize, int32_t style,
                                   int32_t scrollbarWidth, VSTGUI::CBitmap* image, int rowHeight, LabelSelector* list);
    StretchableRect* getStretchBackground() const { return stretchBackground; }

    CLASS_METHODS_NOCOPY(LabelSelectorStretchScrollView, LabelSelectorScrollView)

private:
    StretchableRect* stretchBackground = nullptr;
};

class LabelSelector
{
public:
    // A second click on the selected row within this time is a double click (ms).
    static constexpr uint32_t kDoubleClickMs = 400;

    explicit LabelSelector(const ListStyle& style, LSListener* listener = nullptr, int32_t listenerId = 0);
    ~LabelSelector();
    LabelSelector(const LabelSelector&) = delete;
    LabelSelector& operator=(const LabelSelector&) = delete;

    // Entries: the list owns them.
    LSEntry* addEntry(std::unique_ptr<LSEntry> entry);
    LSEntry* addEntry(const char* text);
    size_t entryCount() const { return entries.size(); }
    LSEntry* entryAt(size_t i) const { return i < entries.size() ? entries[i].get() : nullptr; }
    void deleteEntries();

    void attachView(VSTGUI::CViewContainer* container, const VSTGUI::CRect& rect);
    void removeView();
    // The scroll view was released with its container: forget it without touching it.
    void forgetScrollView()
    {
        for (auto& entry : entries)
            entry->forgetLabel();
        scrollView = nullptr;
        container = nullptr;
    }
    LabelSelectorScrollView* getScrollView() const { return scrollView; }
    // A point in its rows' space (scrolled content), in the space its scroll
    // view is placed in; unchanged while it has none.
    VSTGUI::CPoint rowPointToPlacement(const VSTGUI::CPoint& where) const;

    void select(LSEntry* entry);
    void selectByIndex(size_t n);
    void selectUnlessSelected(LSEntry* entry);
    void deselectAll();
    int32_t selectedCount() const;
    LSEntry* firstSelected() const;
    LSEntry* getCurrent() const { return current; }

    void setHeight(int h);
    void setWidth(int w);
    float getScrollValue() const;
    void setScrollValue(float v);

    void setMulti(bool state) { multi = state; }
    void setStretchBackground(bool state) { stretch = state; }
    void setClearAllOnSelect(bool state) { clearAllOnSelect = state; }
    void setListener(LSListener* newListener, int32_t id = 0)
    {
        listener = newListener;
        listenerId = id;
    }
    LSListener* getListener() const { return listener; }
    const ListStyle& getStyle() const { return style; }
    int32_t getClickCount() const { return clickCount; }

    // --- from the rows -----------------------------------------------------------
    // row null: the selected row was pressed again. modified: not a plain left press.
    void rowClicked(SLabel* row, bool modified, VSTGUI::CButtonState buttons);
    // A row was left with the button held after a press: a click on the current row.
    void rowDraggedOut(SLabel* row);
    void mouseMovedOverList(const VSTGUI::CPoint& where);
    void wheelAboutToScroll();

private:
    uint32_t now() const;
    void reportSelected(LSEntry* entry);
    void reportClicked(int32_t count);
    void reportClickedAgain(LSEntry* entry);
    void modifierClick(SLabel* row, VSTGUI::CButtonState buttons);
    VSTGUI::CRect rowRect(size_t i, int contentWidth) const;

    std::vector<std::unique_ptr<LSEntry>> entries;
    LSListener* listener;
    int32_t listenerId;
    LabelSelectorScrollView* scrollView = nullptr;
    VSTGUI::CViewContainer* container = nullptr;
    LSEntry* current = nullptr;
    int32_t clickCount = 0;
    uint32_t lastClickTime = 0;
    ListStyle style;
    bool multi = false;
    bool stretch = false;
    bool clearAllOnSelect = false;
};
