// The groove database provider's filter model part: the browser's filter
// columns and the rows they were built from, the value ranges, the tag marks
// and tag edits, and the other choices the current query is built from, with
// the columns' building, layout and query (ProviderFilterModel.cpp).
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
#include "database/MidiLibraryInfo.h"
#include "provider/ProviderTypes.h"

struct FilterAvailability;
class MidiLoop;
class SQLMainPageBridge;
class GrooveFilterLists;
class SQLConnection;

struct ProviderFilterModel
{
    // bridge: the editor's side (tempo, time signature, folder restriction,
    // the kit's mapping), or null.
    explicit ProviderFilterModel(SQLMainPageBridge* bridge) : bridge_(bridge) {}

    // Builds every filter column anew from active, each entry marked when
    // user lacks it (all choices dropped). Visible columns that still exist
    // (same kind and title) stay visible, pointing at the new columns. True
    // when active holds no library: a placeholder library stands in.
    bool buildFilterColumns(GrooveFilterLists* active, GrooveFilterLists* user);
    // The default visible columns: Library, Genre, Type, Play Style, Power
    // Hand, Sign, each when it exists.
    void resetVisibleFilterColumns();
    // The search filter of the visible columns and the editor's tempo, time
    // signature and folder restriction.
    GrooveQuery currentQuery() const;
    // Hides the Instrument and Power Hand entries the current kit cannot
    // play; true when a selected entry became hidden.
    bool markUnplayableKitPieces();
    void loadValueRanges(GrooveFilterLists* activeConnection);
    // Flips excluded (clearing selected) of the row-th shown entry of the
    // column-th visible column; false, with nothing changed, out of range.
    bool toggleFilterEntryExcluded(int column, int row);
    // Takes the column out of the visible list with its choices; with
    // countChosen, answers how many shown entries were selected.
    int hideFilterColumn(const std::string& title, bool countChosen);
    void showFilterColumn(const std::string& title);
    void moveFilterColumn(int from, int to);
    std::vector<MidiLibraryInfo> getInstalledLibraryRows() const;
    std::vector<std::string> getInstalledLibraryNames() const;
    // Hides the entries the availability does not name (marked ones stay
    // shown; hit tags stay hidden unless marked), and the kit pieces the
    // current kit cannot play, clearing such a piece's selection when the
    // kit does not know it.
    void applyFilterAvailability(const FilterAvailability& availability);

    // The ids "Search with Tags" selects (empty: nothing of that kind).
    struct GrooveAttributes
    {
        std::vector<std::string> tagIds;
        std::vector<std::string> kitPieceIds;
        std::string timeSignatureId, powerHandId, libraryId, resolutionId, genreId;
    };
    // The stored groove's attributes; false when it is not stored.
    static bool grooveAttributesFromDatabase(SQLConnection& c, const std::string& entityId,
                                             GrooveAttributes& out);
    // The attributes the current kit's mapping and the editor's meter find in
    // the loop, looked up by name in c.
    void grooveAttributesFromLoop(SQLConnection& c, const MidiLoop& loop, GrooveAttributes& out) const;
    // Selects exactly the attributes in the visible columns (one entry of a
    // single-choice kind).
    void selectGrooveAttributes(const GrooveAttributes& groove);

    std::vector<std::unique_ptr<FilterColumn>> allFilterColumns;
    std::vector<FilterColumn*> visibleFilterColumns;
    std::vector<MidiLibraryInfo> libraryRows;
    std::vector<IdNamePair> timeSignatureRows;
    std::vector<IdNamePair> resolutionRows;
    FilterValueRanges valueRanges;
    bool favoritesOnly = false;

    // Tags.
    std::vector<ProviderTypes::TagSelection> selectedTags;
    std::vector<std::string> pendingAddTagIds;
    std::vector<std::string> pendingRemoveTagIds;
    // Tempo range of "Search with Tags", beats per minute; 0: none.
    int tagSearchMinTempo = 0;
    int tagSearchMaxTempo = 0;

    // The LIBRARY rows of the user database as the columns were last built.
    mutable std::mutex installedLock;
    std::vector<MidiLibraryInfo> installedLibraryRows_;  // guarded by installedLock

private:
    FilterColumn* firstColumn(int kind, const char* title) const;

    SQLMainPageBridge* const bridge_;
};
