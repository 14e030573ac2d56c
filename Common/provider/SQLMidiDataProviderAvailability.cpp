// Which filter values still lead to a groove: computed on the tag reader's
// own connection, handed to the GUI thread as a new record swapped in under a
// lock, and applied to the entries' hidden flags in the idle step. And the
// rebuild of the filter columns when the active database changes, carrying
// the user's choices over by name.
#include <algorithm>

#include "foundation/Log.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderFilterModel.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderResultList.h"
#include "provider/ResultColumn.h"

namespace {

// The name a selection is carried over by.
const std::string& carriedName(const FilterEntry& entry, int kind)
{
    switch (kind)
    {
    case kFilterLibrary: return entry.library.name;
    case kFilterSign: return entry.timeSignature.second;
    case kFilterResolution: return entry.resolution.second;
    case kFilterTagGroup: return entry.tag.name;
    default: return entry.nameAndId.first;   // kit pieces, power hands, genres
    }
}

struct SavedColumnSelection
{
    size_t position = 0;
    bool found = false;
    int kind = 0;
    std::string title;
    std::vector<std::string> names;
};

}  // namespace

void SQLMidiDataProvider::readTags(SQLMidiConnection* connection)
{
    availabilityHandOver->readTags(connection);
}

FilterAvailability SQLMidiDataProvider::getFilterAvailability() const
{
    return availabilityHandOver->getFilterAvailability();
}

void SQLMidiDataProvider::applyFilterAvailability()
{
    const std::shared_ptr<const FilterAvailability> availability = availabilityHandOver->latestAvailability();
    if (!availability)
        return;
    filterModel->applyFilterAvailability(*availability);
    if (browserListener != nullptr)
        browserListener->setViewDirty();
}

void SQLMidiDataProvider::reloadFilterColumns(bool recordHistory)
{
    interruptQueries();
    if (userConnection)
        userConnection->setCancelled(false);

    ResultColumn* onlineColumn = nullptr;
    for (auto& column : resultList->allResultColumns)
    {
        if (column->sortId == ResultColumn::kOnlineSortId)
            onlineColumn = column.get();
    }
    const auto shownOnline =
        std::find(resultList->visibleResultColumns.begin(), resultList->visibleResultColumns.end(), onlineColumn);
    if (bridge != nullptr)
    {
        bridge->setMidiOutputAllowed(!onlineSearchMode);
        bridge->updateMidiOutputIndicator(bridge->isMidiOutputEnabled());
    }
    if (onlineSearchMode && onlineColumn != nullptr && shownOnline == resultList->visibleResultColumns.end())
        resultList->visibleResultColumns.insert(resultList->visibleResultColumns.begin(), onlineColumn);
    else if (!onlineSearchMode && shownOnline != resultList->visibleResultColumns.end())
        resultList->visibleResultColumns.erase(shownOnline);

    if (onlineSearchMode && !connections->onlineConnection)
        logError("No online catalogue database: the filters stay on the user database\n");
    setActiveConnection(onlineSearchMode && connections->onlineConnection);

    // The choices by name: ids differ between the databases.
    std::vector<SavedColumnSelection> saved;
    for (size_t position = 0; position < filterModel->visibleFilterColumns.size(); ++position) {
        const FilterColumn* column = filterModel->visibleFilterColumns[position];
        SavedColumnSelection selection;
        selection.position = position;
        selection.kind = column->kind();
        selection.title = column->title();
        for (const auto& entry : column->entries)
        {
            if (entry->selected && !entry->hidden)
                selection.names.push_back(carriedName(*entry, column->kind()));
        }
        saved.push_back(std::move(selection));
    }

    buildFilterColumns();
    loadValueRanges();

    std::vector<FilterColumn*> places(saved.size(), nullptr);
    bool usable = !saved.empty();
    for (const auto& column : filterModel->allFilterColumns) {
        const auto record = std::find_if(saved.begin(), saved.end(), [&](const SavedColumnSelection& s) {
            return !s.found && s.kind == column->kind() && s.title == column->title();
        });
        if (record == saved.end())
            continue;
        record->found = true;
        for (auto& entry : column->entries)
        {
            if (std::find(record->names.begin(), record->names.end(), carriedName(*entry, column->kind()))
                != record->names.end())
                entry->selected = true;
        }
        places[record->position] = column.get();
    }
    // A column the other database lacks leaves its place empty: the browser
    // gets the default columns rather than a hole.
    usable = usable && std::none_of(places.begin(), places.end(), [](const FilterColumn* c) { return c == nullptr; });
    if (usable)
        filterModel->visibleFilterColumns = places;
    else
        resetVisibleFilterColumns();

    bool anyLibrary = false;
    {
        std::lock_guard<std::mutex> guard(availabilityHandOver->availabilityLock_);
        anyLibrary =
            availabilityHandOver->filterAvailability_ && !availabilityHandOver->filterAvailability_->libraries.empty();
    }
    if (anyLibrary)
        applyFilterAvailability();
    if (activeConnection != nullptr)
        activeConnection->searchQueryStale = true;
    resetResultsAndRequery(recordHistory);
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
}
