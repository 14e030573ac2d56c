// SQLMidiDataProvider's entry calls that its parts carry out: each forwards
// to the part whose data it works on.
#include "provider/SQLMidiDataProvider.h"

#include <string>
#include <utility>

#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderImportWalk.h"
#include "provider/ProviderOnlineDatabase.h"
#include "provider/ProviderOnlineRefresh.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderScanProgress.h"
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

std::vector<MidiLibraryInfo> SQLMidiDataProvider::getInstalledLibraryRows() const
{
    return filterModel->getInstalledLibraryRows();
}

std::vector<std::string> SQLMidiDataProvider::getInstalledLibraryNames() const
{
    return filterModel->getInstalledLibraryNames();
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

void SQLMidiDataProvider::showFilterColumn(const std::string& title)
{
    filterModel->showFilterColumn(title);
}

void SQLMidiDataProvider::moveFilterColumn(int from, int to)
{
    filterModel->moveFilterColumn(from, to);
}

std::string SQLMidiDataProvider::variationGrooveName(const std::string& displayName, const std::string& relativePath)
{
    return ProviderScanProgress::variationGrooveName(displayName, relativePath);
}

void SQLMidiDataProvider::applyLibraryFixes(const std::string& library, std::string& header, std::string& name) const
{
    scanProgress->applyLibraryFixes(library, header, name);
}

std::vector<SQLMidiDataProvider::LibraryFix> SQLMidiDataProvider::parseLibraryFixes(const std::string& table)
{
    return ProviderScanProgress::parseLibraryFixes(table);
}

std::string SQLMidiDataProvider::resolveLibraryFolderEntry(const std::string& entry) const
{
    return scanProgress->resolveLibraryFolderEntry(entry);
}

void SQLMidiDataProvider::importLibraryMidiFolders()
{
    importWalk->importLibraryMidiFolders();
}

void SQLMidiDataProvider::importMidiFolder(const std::string& path, const std::string& innerPath,
                                           PieceVendor* vendor)
{
    importWalk->importMidiFolder(path, innerPath, vendor);
}

PieceVendor* SQLMidiDataProvider::findInstrumentGroups(std::string path, bool searchUpward,
                                                       const std::string& innerPath)
{
    return scanProgress->findInstrumentGroups(std::move(path), searchUpward, innerPath);
}

std::string SQLMidiDataProvider::grooveHeaderOf(const std::string& filePath)
{
    return ProviderScanProgress::grooveHeaderOf(filePath);
}

bool SQLMidiDataProvider::importUserMidiFolder(std::string folder, const std::string& libraryPath,
                                               const std::string& libraryName, SQLMidiConnection* connection)
{
    return importWalk->importUserMidiFolder(std::move(folder), libraryPath, libraryName, connection);
}

int SQLMidiDataProvider::countMidiFiles(std::string folder, std::atomic<int>* counter)
{
    return importWalk->countMidiFiles(std::move(folder), counter);
}

void SQLMidiDataProvider::setCurrentImportFolder(std::string folder)
{
    scanProgress->setCurrentImportFolder(std::move(folder));
}

const std::vector<SQLMidiDataProvider::LibraryFix>& SQLMidiDataProvider::getLibraryFixes() const
{
    return scanProgress->libraryFixes;
}

std::string SQLMidiDataProvider::getCurrentImportFolder() const
{
    return scanProgress->getCurrentImportFolder();
}

int SQLMidiDataProvider::openOnlineDatabase(const std::string& path, bool skipCheck)
{
    return onlineDatabase->openOnlineDatabase(path, skipCheck);
}

void SQLMidiDataProvider::saveOnlineFavorites(int schemaVersion)
{
    onlineDatabase->saveOnlineFavorites(schemaVersion);
}

void SQLMidiDataProvider::closeOnlineDatabases()
{
    onlineDatabase->closeOnlineDatabases();
}

void SQLMidiDataProvider::reopenOnlineDatabase()
{
    onlineDatabase->reopenOnlineDatabase();
}

void SQLMidiDataProvider::refreshOnlineDatabase()
{
    onlineDatabase->refreshOnlineDatabase();
}
