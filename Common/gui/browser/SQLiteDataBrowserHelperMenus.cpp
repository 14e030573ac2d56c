// The helper's two column menus: "Visible Filter Columns" and "Visible
// Result Columns".
#include <algorithm>

#include "gui/browser/BrowserPanelServices.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "provider/FilterColumn.h"
#include "provider/BrowserColumnLayout.h"
#include "provider/ResultColumn.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"

using namespace VSTGUI;

namespace {

// Result columns no menu lists: the two icon columns go by position, these by id.
bool isUnlistedResultColumn(int sortId)
{
    // 13 is the id that the result list code names kWebshop. The two icon columns pass this test,
    // so the caller has to skip them by position.
    return sortId == ResultColumn::kScoreSortId || sortId == 13;
}

// A column menu hung into the search options menu and, so that it can pop up
// on its own at a header, beside it in the view tree.
CIdMenu* makeColumnMenu(CControlListener* listener, int32_t tag, CIdMenu* options, const char* title)
{
    // The reference from new is the helper's own. It stays in filterMenu or resultMenu until
    // releaseColumnMenus gives it back.
    auto* menu = new CIdMenu(CRect(0, 0, 0, 0), listener, tag, nullptr, nullptr,
                             CIdMenu::kTracked | CIdMenu::kIndependent);
    // The menu is hung in here, at creation, and the update methods create each menu once. One
    // made without an options menu therefore stays on its own.
    if (options == nullptr)
        return menu;
    options->addSubMenu(menu, title, -100);
    if (CViewContainer* parent = options->getParentView())
    {
        // A VSTGUI container forgets a view when it drops it. Without this extra count that would
        // use up the helper's own reference, and the later forget would reach a deleted menu.
        menu->remember();   // the view tree's reference
        parent->addView(menu);
    }
    return menu;
}

// Ticks every entry whose title names a visible column.
template <typename Visible>
void tickVisible(CIdMenu* menu, Visible isVisible)
{
    // Titles are the key between menu and layout, so two columns with the same title would be
    // ticked together. The reset entry is a command and stays unticked even if a column bore its
    // title.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
    {
        CMenuItem* item = menu->getEntry(i);
        if (item == nullptr)
            continue;
        const std::string title = item->getTitle();
        item->setChecked(title != SQLiteDataBrowserHelper::kResetToDefault && isVisible(title));
    }
}

}  // namespace

// Creates the menu on first use and afterwards refills the same object, so pointers to it held
// elsewhere stay good. Entries and ticks are made anew from columnLayout on each call.
void SQLiteDataBrowserHelper::updateFilterColumnsMenu()
{
    if (filterMenu == nullptr)
    {
        filterMenu = makeColumnMenu(browser != nullptr ? browser->getMenuListener() : nullptr, kFilterMenuTag,
                                    browser != nullptr ? browser->getSearchOptionsMenu() : nullptr,
                                    "Visible Filter Columns");
    }
    filterMenu->removeAllEntry();
    for (const auto& column : columnLayout->getAllFilterColumns())
        filterMenu->addEntry(column->title().c_str());
    filterMenu->addSeparator();
    filterMenu->addEntry(kResetToDefault);
    // This has to come after the entries are added, since it ticks what the menu holds at that
    // moment.
    tickVisible(filterMenu, [this](const std::string& title) {
        const auto& visible = columnLayout->getVisibleFilterColumns();
        return std::any_of(visible.begin(), visible.end(), [&](const FilterColumn* c) { return c->title() == title; });
    });
}

void SQLiteDataBrowserHelper::updateResultColumnsMenu()
{
    if (resultMenu == nullptr)
    {
        resultMenu = makeColumnMenu(browser != nullptr ? browser->getMenuListener() : nullptr, kResultMenuTag,
                                    browser != nullptr ? browser->getSearchOptionsMenu() : nullptr,
                                    "Visible Result Columns");
    }
    resultMenu->removeAllEntry();
    const auto& all = columnLayout->getAllResultColumns();
    // With ten columns in all, positions 2 to 9 are looked at, and the score and id 13 are dropped
    // from these.
    for (size_t i = 2; i < all.size(); ++i)
        if (!isUnlistedResultColumn(all[i]->sortId))
            resultMenu->addEntry(all[i]->title.c_str());
    resultMenu->addSeparator();
    resultMenu->addEntry(kResetToDefault);
    tickVisible(resultMenu, [this](const std::string& title) {
        const auto& visible = columnLayout->getVisibleResultColumns();
        return std::any_of(visible.begin(), visible.end(), [&](const ResultColumn* c) { return c->title == title; });
    });
}

void SQLiteDataBrowserHelper::popUpFilterColumnsMenu(const CPoint& where)
{
    // The refill also creates the menu if need be, so filterMenu is set for the next line and its
    // ticks match the layout.
    updateFilterColumnsMenu();
    popupMenuAt(filterMenu, where);
}

void SQLiteDataBrowserHelper::popUpResultColumnsMenu(const CPoint& where)
{
    updateResultColumnsMenu();
    popupMenuAt(resultMenu, where);
}

void SQLiteDataBrowserHelper::releaseColumnMenus()
{
    // Gives back the helper's reference and leaves the view tree's alone. A menu that was not
    // asked for yet is still null.
    if (filterMenu != nullptr)
        filterMenu->forget();
    if (resultMenu != nullptr)
        resultMenu->forget();
}

void SQLiteDataBrowserHelper::relayoutFilters()
{
    if (browser == nullptr)
        return;
    if (ColumnBrowser* filters = browser->getFilterBrowser())
    {
        // The new positions have to be known before the repaint is asked for.
        filters->layout();
        filters->invalid();
    }
    if (CViewContainer* holder = browser->getFilterHolder())
        holder->invalid();
}

void SQLiteDataBrowserHelper::relayoutResults()
{
    if (browser == nullptr)
        return;
    if (FadrelDataBrowser* results = browser->getResultBrowser())
    {
        results->layout(true);
        results->invalid();
    }
    if (CViewContainer* holder = browser->getResultHolder())
        holder->invalid();
}

void SQLiteDataBrowserHelper::onFilterColumnsMenuChoice(int32_t id)
{
    // A null item covers both a menu that isn't built yet and an id that is no entry of this menu.
    CMenuItem* item = filterMenu ? filterMenu->entryById(id) : nullptr;
    if (item == nullptr)
        return;
    // A copy, because the refill empties the menu and the item must not be used after that.
    const std::string title = item->getTitle();
    if (title == kResetToDefault)
    {
        columnLayout->resetVisibleFilterColumns();
        relayoutFilters();
        updateFilterColumnsMenu();
        return;
    }
    // A choice toggles the column. Its present state is looked up in the layout, not in the
    // entry's tick.
    const auto& visible = columnLayout->getVisibleFilterColumns();
    const bool shown = std::any_of(visible.begin(), visible.end(),
                                   [&](const FilterColumn* c) { return c->title() == title; });
    if (!shown)
    {
        columnLayout->showFilterColumn(title);
    }
    else if (visible.size() > 1)
    {
        // Reached with two or more visible columns, so at least one is left afterwards.
        columnLayout->hideFilterColumn(title, true);
    }
    // The last visible column stays, ticked.
    updateFilterColumnsMenu();
    relayoutFilters();
}

void SQLiteDataBrowserHelper::onResultColumnsMenuChoice(int32_t id)
{
    CMenuItem* item = resultMenu ? resultMenu->entryById(id) : nullptr;
    if (item == nullptr)
        return;
    const std::string title = item->getTitle();
    if (title == kResetToDefault)
    {
        columnLayout->resetResultColumnLayout();
        relayoutResults();
        updateResultColumnsMenu();
        return;
    }
    const auto& visible = columnLayout->getVisibleResultColumns();
    const bool shown = std::any_of(visible.begin(), visible.end(), [&](const ResultColumn* c) { return c->title == title; });
    if (!shown)
    {
        // headerMouseDown stores the pressed header column in resultInsertPosition, and that place
        // is passed on for the new column.
        columnLayout->showResultColumn(title, resultInsertPosition);
    }
    else
    {
        // The fixed columns, the column a rhythm search adds, and one more
        // always stay.
        const size_t minimum =
            static_cast<size_t>(columnLayout->getFixedResultColumnCount()) + 1 + (isKnockseekSearch() ? 1 : 0);
        // With two fixed columns the minimum is 3, or 4 during a rhythm search. Four visible
        // columns can thus drop to three in a plain search but not in a rhythm search.
        if (visible.size() > minimum)
            columnLayout->hideResultColumn(title);
    }
    // Runs even when nothing was hidden, so that the entry's tick shows the real state again.
    updateResultColumnsMenu();
    relayoutResults();
}
