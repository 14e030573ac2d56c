// SQLMidiDataProvider's entry calls that its parts carry out: each forwards
// to the part whose data it works on.
#include "provider/SQLMidiDataProvider.h"

#include <string>

#include "provider/DatabaseStatus.h"
#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderResultList.h"
#include "foundation/Log.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/SQLMainPageBridge.h"

// Result columns ----------------------------------------------------------------

void SQLMidiDataProvider::buildResultColumns()
{
    resultList->buildResultColumns();
}

void SQLMidiDataProvider::resetResultColumnLayout()
{
    resultList->resetResultColumnLayout(rhythmSearch->knockseekPattern != nullptr, onlineSearchMode);
}

void SQLMidiDataProvider::hideResultColumn(const std::string& title)
{
    resultList->hideVisibleColumn(title);
}

void SQLMidiDataProvider::hideResultColumnById(int sortId)
{
    resultList->hideVisibleColumnById(sortId);
}

void SQLMidiDataProvider::showResultColumn(const std::string& title, int position)
{
    resultList->showResultColumn(title, position, isOnlineSearchActive());
}

void SQLMidiDataProvider::showResultColumnById(int sortId, int position)
{
    resultList->showResultColumnById(sortId, position, isOnlineSearchActive());
}

void SQLMidiDataProvider::setResultColumnWidth(int index, int width)
{
    resultList->setResultColumnWidth(index, width);
}

int SQLMidiDataProvider::getFixedResultColumnCount() const
{
    return resultList->fixedColumnCount(isOnlineSearchActive());
}

void SQLMidiDataProvider::moveResultColumn(int from, int to)
{
    resultList->moveVisibleColumn(from, to);
}

// Rhythm search ----------------------------------------------------------------

bool SQLMidiDataProvider::writeKnockseekPatternFile(const std::string& path)
{
    return rhythmSearch->writeKnockseekPatternFile(path, bridge != nullptr ? bridge->getCurrentTempo() : 120.0);
}

// Filter model ------------------------------------------------------------------

const std::vector<std::unique_ptr<FilterColumn>>& SQLMidiDataProvider::getAllFilterColumns() const
{
    return filterModel->allFilterColumns;
}

const std::vector<FilterColumn*>& SQLMidiDataProvider::getVisibleFilterColumns() const
{
    return filterModel->visibleFilterColumns;
}

const std::vector<MidiLibraryInfo>& SQLMidiDataProvider::getLibraryRows() const
{
    return filterModel->libraryRows;
}

const std::vector<IdNamePair>& SQLMidiDataProvider::getTimeSignatureRows() const
{
    return filterModel->timeSignatureRows;
}

const std::vector<IdNamePair>& SQLMidiDataProvider::getResolutionRows() const
{
    return filterModel->resolutionRows;
}

const FilterValueRanges& SQLMidiDataProvider::getValueRanges() const
{
    return filterModel->valueRanges;
}

bool SQLMidiDataProvider::isFavoritesOnly() const
{
    return filterModel->favoritesOnly;
}

void SQLMidiDataProvider::setFavoritesOnly(bool value)
{
    filterModel->favoritesOnly = value;
}

bool SQLMidiDataProvider::isAvailabilityReady() const
{
    return availabilityHandOver->availabilityReady.load(std::memory_order_acquire);
}

const std::vector<SQLMidiDataProvider::TagSelection>& SQLMidiDataProvider::getSelectedTags() const
{
    return filterModel->selectedTags;
}

std::vector<std::string>& SQLMidiDataProvider::getPendingAddTagIds()
{
    return filterModel->pendingAddTagIds;
}

std::vector<std::string>& SQLMidiDataProvider::getPendingRemoveTagIds()
{
    return filterModel->pendingRemoveTagIds;
}

bool SQLMidiDataProvider::hasTagSearchTempoRange() const
{
    return filterModel->tagSearchMinTempo > 0;
}

int SQLMidiDataProvider::getTagSearchMinTempo() const
{
    return filterModel->tagSearchMinTempo;
}

int SQLMidiDataProvider::getTagSearchMaxTempo() const
{
    return filterModel->tagSearchMaxTempo;
}

std::vector<MidiLibraryInfo> SQLMidiDataProvider::getInstalledLibraryRows() const
{
    return filterModel->getInstalledLibraryRows();
}

void SQLMidiDataProvider::buildFilterColumns()
{
    if (!filterModel->buildFilterColumns(activeConnection, userConnection.get()))
        return;
    databaseFailed.store(true, std::memory_order_release);
    setStatusIfClear(dbstatus::kNoDatabaseInstalled);
    setErrorText(dbstatus::kNoDatabaseInstalledText);
    logError("The groove database holds no library\n");
}

void SQLMidiDataProvider::resetVisibleFilterColumns()
{
    filterModel->resetVisibleFilterColumns();
}

GrooveQuery SQLMidiDataProvider::currentQuery()
{
    return filterModel->currentQuery();
}

bool SQLMidiDataProvider::markUnplayableKitPieces()
{
    return isDatabaseAvailable() && filterModel->markUnplayableKitPieces();
}

void SQLMidiDataProvider::loadValueRanges()
{
    filterModel->loadValueRanges(activeConnection);
}

bool SQLMidiDataProvider::toggleFilterEntryExcluded(int column, int row, bool requery)
{
    if (!filterModel->toggleFilterEntryExcluded(column, row))
        return false;
    if (requery)
        resetResultsAndRequery(true);
    return true;
}

void SQLMidiDataProvider::hideFilterColumn(const std::string& title, bool requery)
{
    if (filterModel->hideFilterColumn(title, requery) > 0)
    {
        startTagReader();
        refreshResults(false);
    }
}

void SQLMidiDataProvider::showFilterColumn(const std::string& title)
{
    filterModel->showFilterColumn(title);
}

void SQLMidiDataProvider::moveFilterColumn(int from, int to)
{
    filterModel->moveFilterColumn(from, to);
}
