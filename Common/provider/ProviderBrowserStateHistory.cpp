// The browser state part's search history: a search captured as a snapshot,
// compared with the one on screen, its filter marks set again, and the
// count of active filters.
#include "provider/ProviderBrowserState.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "database/GrooveQuery.h"
#include "database/ResultSortOrder.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "provider/FilterColumn.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"

namespace {

bool sameIds(GrooveQuery::IdList a, GrooveQuery::IdList b)
{
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return a == b;
}

bool sameEvents(const MidiContainer& a, const MidiContainer& b)
{
    const MidiLoop* x = a.getLoop();
    const MidiLoop* y = b.getLoop();
    if (x == nullptr || y == nullptr)
        return x == y;
    if (x->events.size() != y->events.size())
        return false;
    for (size_t i = 0; i < x->events.size(); ++i)
    {
        const MidiMessage& e = x->events[i];
        const MidiMessage& f = y->events[i];
        if (e.time != f.time || e.status != f.status || e.data1 != f.data1)
            return false;
    }
    return true;
}

// The include and exclude lists of a filter kind.
std::pair<const GrooveQuery::IdList*, const GrooveQuery::IdList*> listsOfKind(const GrooveQuery& query, int kind)
{
    switch (kind)
    {
    case kFilterInstrument: return {&query.kitPieceIds, &query.excludedKitPieceIds};
    case kFilterSign: return {&query.timeSigIds, &query.excludedTimeSigIds};
    case kFilterResolution: return {&query.resolutionIds, &query.excludedResolutionIds};
    case kFilterLibrary: return {&query.libraryIds, &query.excludedLibraryIds};
    case kFilterTagGroup: return {&query.tagIds, &query.excludedTagIds};
    case kFilterPowerHand: return {&query.powerHandIds, &query.excludedPowerHandIds};
    case kFilterGenre: return {&query.genreIds, &query.excludedGenreIds};
    default: return {nullptr, nullptr};
    }
}

bool holds(const GrooveQuery::IdList& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::unique_ptr<MidiContainer> ProviderBrowserState::copyPattern(const MidiContainer& pattern)
{
    auto* loop = new MidiLoop(4, 4, 24, 8);
    if (const MidiLoop* source = pattern.getLoop())
        loop->copyFrom(*source);
    auto copy = std::make_unique<MidiContainer>(loop);
    copy->Name = pattern.Name;
    copy->browserPathParts = pattern.browserPathParts;
    return copy;
}

SearchSnapshot ProviderBrowserState::captureSearchState(GrooveQuery query, bool onlineSearchMode, int selectedRow,
                                                        const std::string& selectedEntityId,
                                                        const ResultSortOrder* userConnection) const
{
    SearchSnapshot snapshot;
    snapshot.query = std::move(query);
    snapshot.onlineSearchMode = onlineSearchMode;
    snapshot.searchOnlyOnline = resultList_.searchOnlyOnline;
    if (rhythmSearch_.knockseekPattern)
        snapshot.pattern = copyPattern(*rhythmSearch_.knockseekPattern);
    snapshot.selectedRow = selectedRow;
    snapshot.selectedEntityId = selectedEntityId;
    snapshot.favoritesOnly = filterModel_.favoritesOnly;
    if (userConnection != nullptr)
    {
        snapshot.sortColumn = userConnection->getSortColumn();
        snapshot.sortDescending = userConnection->getSortDescending();
    }
    snapshot.knockseekState = rhythmSearch_.knockseekState;
    snapshot.resultCount = static_cast<int32_t>(resultList_.results.size());
    return snapshot;
}

bool ProviderBrowserState::sameSearch(const SearchSnapshot& snapshot, const GrooveQuery& now, bool onlineSearchMode) const
{
    if (static_cast<bool>(snapshot.pattern) != static_cast<bool>(rhythmSearch_.knockseekPattern))
        return false;
    if (snapshot.pattern
        && (snapshot.pattern->browserPathParts.join('/') != rhythmSearch_.knockseekPattern->browserPathParts.join('/')
            || !sameEvents(*snapshot.pattern, *rhythmSearch_.knockseekPattern)))
        return false;
    // Lists compare as sets: the same number of entries is not the same filter.
    const GrooveQuery& then = snapshot.query;
    const GrooveQuery::IdList GrooveQuery::*lists[] = {
        &GrooveQuery::tagIds,        &GrooveQuery::excludedTagIds,        &GrooveQuery::libraryIds,
        &GrooveQuery::excludedLibraryIds, &GrooveQuery::kitPieceIds,   &GrooveQuery::excludedKitPieceIds,
        &GrooveQuery::genreIds,      &GrooveQuery::excludedGenreIds,      &GrooveQuery::timeSigIds,
        &GrooveQuery::excludedTimeSigIds, &GrooveQuery::resolutionIds, &GrooveQuery::excludedResolutionIds,
        &GrooveQuery::powerHandIds,  &GrooveQuery::excludedPowerHandIds};
    for (const auto list : lists)
    {
        if (!sameIds(then.*list, now.*list))
            return false;
    }
    return snapshot.searchOnlyOnline == resultList_.searchOnlyOnline && snapshot.onlineSearchMode == onlineSearchMode
           && snapshot.favoritesOnly == filterModel_.favoritesOnly;
}

int ProviderBrowserState::activeFilterCount(bool onlineActive) const
{
    int count = 0;
    for (const FilterColumn* column : filterModel_.visibleFilterColumns) {
        for (const auto& entry : column->entries)
            count += !entry->hidden && (entry->selected || entry->excluded) ? 1 : 0;
    }
    count += rhythmSearch_.knockseekPattern ? 1 : 0;
    count += filterModel_.favoritesOnly ? 1 : 0;
    count += resultList_.searchOnlyOnline && onlineActive ? 1 : 0;
    return count;
}

void ProviderBrowserState::markSnapshotFilters(const SearchSnapshot& snapshot)
{
    for (FilterColumn* column : filterModel_.visibleFilterColumns) {
        const auto [included, excluded] = listsOfKind(snapshot.query, column->kind());
        if (included == nullptr)
            continue;
        for (auto& entry : column->entries)
        {
            const std::string& id = entry->id(column->kind());
            if (holds(*included, id))
                entry->selected = true;
            else if (holds(*excluded, id))
                entry->excluded = true;
        }
    }
}
