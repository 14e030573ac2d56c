// The groove database provider's filter model part: the browser's filter
// columns and the rows they were built from, the value ranges, the tag marks
// and tag edits, and the other choices the current query is built from.
//
// Thread rule: the GUI thread alone reads and writes it, except the copy of
// the installed library rows, which any thread reads under installedLock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "provider/FilterColumn.h"
#include "database/GrooveDatabaseRecords.h"
#include "provider/SQLMidiDataProvider.h"

struct ProviderFilterModel
{
    std::vector<std::unique_ptr<FilterColumn>> allFilterColumns;
    std::vector<FilterColumn*> visibleFilterColumns;
    std::vector<MidiLibraryInfo> libraryRows;
    std::vector<IdNamePair> timeSignatureRows;
    std::vector<IdNamePair> resolutionRows;
    FilterValueRanges valueRanges;
    bool favoritesOnly = false;

    // Tags.
    std::vector<SQLMidiDataProvider::TagSelection> selectedTags;
    std::vector<std::string> pendingAddTagIds;
    std::vector<std::string> pendingRemoveTagIds;
    // Tempo range of "Search with Tags", beats per minute; 0: none.
    int tagSearchMinTempo = 0;
    int tagSearchMaxTempo = 0;

    // The LIBRARY rows of the user database as the columns were last built.
    mutable std::mutex installedLock;
    std::vector<MidiLibraryInfo> installedLibraryRows_;  // guarded by installedLock
};
