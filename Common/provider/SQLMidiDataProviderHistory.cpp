// The browser's search history (back and forward through up to 100 recorded
// searches), the clearing of every filter, and the active-filter count.
#include <algorithm>

#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderWorkerSlots.h"

std::unique_ptr<MidiContainer> SQLMidiDataProvider::copyPattern(const MidiContainer& pattern) const
{
    return ProviderBrowserState::copyPattern(pattern);
}

void SQLMidiDataProvider::setKnockseekPattern(std::unique_ptr<MidiContainer> pattern)
{
    rhythmSearch->knockseekPattern = std::move(pattern);
}

void SQLMidiDataProvider::stopKnockseekExport()
{
    std::unique_ptr<Thread> ranking = workers->take(&ProviderWorkerSlots::knockseekExportThread);
    stopAndDelete(ranking);
}

void SQLMidiDataProvider::removeKnockseekPattern()
{
    if (!rhythmSearch->knockseekPattern)
        return;
    if (bridge != nullptr && (bridge->isPatternPreviewing() || bridge->isPreviewRunning()))
        bridge->stopPatternPreview();
    rhythmSearch->knockseekPattern.reset();
    rhythmSearch->knockseekState = kDefaultKnockseekState;
    if (bridge != nullptr)
        bridge->setKnockseekState(kDefaultKnockseekState);
    if (browser != nullptr)
        browser->updateKnockseekDropZone(false);
}

SearchSnapshot SQLMidiDataProvider::captureSearchState()
{
    return browserState->captureSearchState(currentQuery(), onlineSearchMode, selectedRow, selectedEntityId, userConnection.get());
}

void SQLMidiDataProvider::pushHistory()
{
    browserState->backHistory.push_back(std::move(browserState->currentSnapshot));
    if (browserState->backHistory.size() > kMaxHistory)
        browserState->backHistory.erase(browserState->backHistory.begin(),
                                        browserState->backHistory.end() - static_cast<std::ptrdiff_t>(kMaxHistory));
    browserState->forwardHistory.clear();
    browserState->currentSnapshot = captureSearchState();
    if (browser != nullptr)
        browser->updateHistoryButtons(!browserState->backHistory.empty(), !browserState->forwardHistory.empty());
}

void SQLMidiDataProvider::historyBack()
{
    if (browserState->backHistory.empty())
        return;
    browserState->forwardHistory.push_back(std::move(browserState->currentSnapshot));
    SearchSnapshot snapshot = std::move(browserState->backHistory.back());
    browserState->backHistory.pop_back();
    restoreSearchState(snapshot);
    browserState->currentSnapshot = std::move(snapshot);
    if (browser != nullptr)
        browser->updateHistoryButtons(!browserState->backHistory.empty(), !browserState->forwardHistory.empty());
}

void SQLMidiDataProvider::historyForward()
{
    if (browserState->forwardHistory.empty())
        return;
    browserState->backHistory.push_back(std::move(browserState->currentSnapshot));
    SearchSnapshot snapshot = std::move(browserState->forwardHistory.back());
    browserState->forwardHistory.pop_back();
    restoreSearchState(snapshot);
    browserState->currentSnapshot = std::move(snapshot);
    if (browser != nullptr)
        browser->updateHistoryButtons(!browserState->backHistory.empty(), !browserState->forwardHistory.empty());
}

bool SQLMidiDataProvider::sameSearch(const SearchSnapshot& snapshot)
{
    return browserState->sameSearch(snapshot, currentQuery(), onlineSearchMode);
}

void SQLMidiDataProvider::restoreSearchState(SearchSnapshot& snapshot)
{
    // No row of the old search may arrive after the filters changed.
    if (searchFlag.load(std::memory_order_acquire))
    {
        if (activeConnection != nullptr)
            activeConnection->abortAndWait();
        stopKnockseekExport();
        if (userConnection)
            userConnection->setCancelled(false);
    }
    const bool changed = !sameSearch(snapshot);
    if (changed)
    {
        clearAllFilters(false);
        resultList->searchOnlyOnline = snapshot.searchOnlyOnline;
        if (snapshot.onlineSearchMode != onlineSearchMode)
        {
            onlineSearchMode = snapshot.onlineSearchMode;
            reloadFilterColumns(false);
        }
        filterModel->favoritesOnly = snapshot.favoritesOnly;
        rhythmSearch->knockseekPattern.reset();
        if (snapshot.pattern)
        {
            rhythmSearch->knockseekPattern = copyPattern(*snapshot.pattern);
            rhythmSearch->knockseekState = snapshot.knockseekState;
            if (bridge != nullptr)
                bridge->setKnockseekState(rhythmSearch->knockseekState);
            if (MidiLoop* loop = rhythmSearch->knockseekPattern->getLoop()) {
                const double grid = SQLMidiDataProvider::knockseekGridBeats(rhythmSearch->knockseekState);
                const int denominator = loop->denominator > 0 ? loop->denominator : 4;
                if (grid > 0.0)
                    loop->quantize(grid, 0, 127, -1, 8.0 * loop->numerator / denominator);
                loop->sortEvents();
                loop->removeDuplicateEvents();
            }
        }
        if (browser != nullptr)
            browser->updateKnockseekDropZone(static_cast<bool>(rhythmSearch->knockseekPattern));
        browserState->markSnapshotFilters(snapshot);
        if (browser != nullptr)
            browser->updateActiveFilterBadge(activeFilterCount());
        startTagReader();
    }
    for (auto& column : resultList->allResultColumns)
    {
        if (column->sortId == snapshot.sortColumn)
        {
            column->sorted = true;
            column->direction = snapshot.sortDescending;
            if (column->sortId == ResultColumn::kScoreSortId)
            {
                resultList->sortByScore = true;
                resultList->scoreDescending = snapshot.sortDescending != 0;
            }
        }
        else
        {
            column->sorted = false;
        }
    }
    refreshResults(!changed);
    if (selectedEntityId != snapshot.selectedEntityId)
    {
        selectedEntityId = snapshot.selectedEntityId;
        selectedRow = snapshot.selectedRow;
        catalogueState->downloadMessagePending.store(false, std::memory_order_release);
    }
    if (snapshot.resultCount > resultList->pageSize)
        resultList->restoreRowCount = snapshot.resultCount - resultList->pageSize;
    if (changed)
        return;   // the new search selects when it has loaded

    selectedRow = -1;
    for (size_t i = 0; i < resultList->results.size() && !selectedEntityId.empty(); ++i)
    {
        if (resultList->results[i].entityId == selectedEntityId)
        {
            selectedRow = static_cast<int>(i);
            catalogueState->downloadMessagePending.store(false, std::memory_order_release);
            break;
        }
    }
    if (selectedRow < 0)
        selectedEntityId.clear();
    if (selectedRow >= 0)
    {
        if (browser != nullptr)
            browser->scrollToRow(selectedRow, true);
        const bool previewing = bridge != nullptr && bridge->isPreviewRunning();
        if (onlineSearchMode && !resultList->results[static_cast<size_t>(selectedRow)].libraryInstalled && !previewing
            && !catalogueState->downloadingGroove)
            return;
        selectResult(true);
        return;
    }
    if (bridge != nullptr && bridge->isPreviewRunning())
    {
        bridge->haltPreview();
    } else if (catalogueState->downloadingGroove) {
        cancelGrooveDownload();
        catalogueState->cancelDownloadState();
    }
}

void SQLMidiDataProvider::clearAllFilters(bool refresh)
{
    for (auto& column : filterModel->allFilterColumns) {
        for (auto& entry : column->entries)
        {
            entry->selected = false;
            entry->excluded = false;
            entry->hidden = false;
        }
    }
    removeKnockseekPattern();
    resultList->sortByScore = false;
    resultList->scoreDescending = true;
    const int column = savedSortColumn.load(std::memory_order_acquire);
    const int descending = savedSortDescending.load(std::memory_order_acquire);
    if (activeConnection != nullptr)
        activeConnection->setSortOrder(column, descending);
    for (ResultColumn* visible : resultList->visibleResultColumns)
    {
        visible->sorted = visible->sortId == column;
        if (visible->sorted)
            visible->direction = descending;
    }
    filterModel->favoritesOnly = false;
    resultList->searchOnlyOnline = false;
    filterModel->selectedTags.clear();
    filterModel->tagSearchMinTempo = filterModel->tagSearchMaxTempo = 0;
    if (refresh)
    {
        startTagReader();
        refreshResults(false);
    }
}

int SQLMidiDataProvider::activeFilterCount() const
{
    return browserState->activeFilterCount(isOnlineSearchActive());
}
