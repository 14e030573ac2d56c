// The connection of every groove database file (the user database, the online
// catalogue database and each library's database): pending runs inside one
// transaction, batches for background queries, an abort that waits for the
// running work, a second connection on the same file with the same state,
// the derived search data (sort indexes, full-text documents, value ranges,
// kit counts), the filter lists and lookups, the ranked groove search, the
// cached default ids, library rows, tags and name tables, and the merge of
// library databases.
//
// Outside values never enter statement text: names, paths and MATCH texts
// are bound, ids are checked to be decimal integers and bound too (lists as
// one JSON array read through json_each).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/GrooveEditWriting.h"
#include "database/GrooveFilterAvailability.h"
#include "database/GrooveFilterLists.h"
#include "database/GrooveIndexSource.h"
#include "database/GrooveLibraryExport.h"
#include "database/GrooveLibraryFiles.h"
#include "database/GrooveRhythmLookup.h"
#include "database/GrooveTagDatabase.h"
#include "database/GrooveLibraryList.h"
#include "database/KitPieceTable.h"
#include "database/LibraryDisplayNames.h"
#include "database/LibraryGrooveImport.h"
#include "database/PercussionGrooveLookup.h"
#include "database/QueryAbort.h"
#include "database/GrooveResultBrowsing.h"
#include "database/GrooveSuggestionSource.h"
#include "database/TagGroupInfo.h"
#include "database/TagInfo.h"
#include "database/UserGrooveFiles.h"
#include "database/DatabaseChangeStamp.h"
#include "database/FavoriteEntry.h"
#include "database/ForegroundRows.h"
#include "database/FullTextRefresh.h"
#include "database/GrooveDetails.h"
#include "database/GrooveFileAnalysis.h"
#include "database/GrooveFileIndexes.h"
#include "database/GrooveFilterValues.h"
#include "database/GrooveLookups.h"
#include "database/GrooveQuery.h"
#include "database/GrooveResultStatements.h"
#include "database/MidiEntityDetails.h"
#include "database/MidiEntityInfo.h"
#include "database/RhythmMatch.h"
#include "database/SQLConnection.h"

class KitPieceProvider;
class MidiFile;
class Thread;
namespace groovedb {
class GrooveIndex;
class RhythmPatternIndex;
}
class PieceMapping;
class PieceVendor;
struct GrooveAddQueries;
class SQLMidiConnectionHelper;
class SQLQuery;

class SQLMidiConnection : public SQLConnection, public groovedb::GrooveIndexSource, public GrooveFilterLists,
                          public GrooveFilterAvailability, public GrooveLibraryExport, public GrooveSuggestionSource,
                          public GrooveResultBrowsing, public KitPieceTable, public LibraryGrooveImport,
                          public QueryAbort, public ForegroundRows, public PercussionGrooveLookup,
                          public GrooveEditWriting, public GrooveTagDatabase, public UserGrooveFiles
{
public:
    // services (the editor's) is not owned and may be null.
    SQLMidiConnection(std::string path, SQLMidiConnectionHelper* services);
    // Waits for running work like abortAndWait; closes a handle left open.
    ~SQLMidiConnection() override;

    // Refuses (SQLITE_ERROR, with a log line and lastError) when the SQLite
    // library lacks the full-text query syntax with NOT, OR and parentheses,
    // which every search is written in. Then the flows of SQLConnection::open;
    // an opened handle gets the aggregate "wdistinct".
    int open(int readOnly, int kind, bool skipIntegrityCheck) override;
    // abortAndWait, the cached and queued queries deleted, then the handle closed.
    int close() override;
    // A new connection on the same file, opened with (0, kind, true), with this
    // connection's state; null (with a log line) when it cannot be opened.
    std::unique_ptr<SQLConnection> clone(int kind) override;
    std::unique_ptr<SQLMidiConnection> cloneConnection(int kind);
    // The same on a handle that can only read (opened with (1, 1, true)): no
    // schema check, no default rows, no journal change, so a worker that only
    // reads gets its connection in a fraction of the time. It shares the
    // file's in-memory indexes and sees every commit.
    std::unique_ptr<SQLMidiConnection> cloneForReading() const;
    void copyStateFrom(const SQLMidiConnection& source);

    // "BEGIN TRANSACTION;" unless one is open already; its result.
    int beginBatch() override;
    // Commits what beginBatch opened (rolled back when the commit fails), then
    // ends the execution.
    void endBatch() override;
    // Interrupts the running statement and waits, polling every 10 ms, until
    // the running batch or run has ended; then drops the queued statements.
    int abortAndWait() override;

    // GrooveSearchData::rebuild on this connection.
    int rebuildFullText() override;
    std::vector<TagGroupInfo> getTags() override;
    std::vector<MidiLibraryInfo> getLibraries() override;
    int createSchema() override;
    int insertDefaultRows() override;
    // Drops the redundant sort indexes (kRedundantSortIndexes).
    void upgradeSchema() override;
    int createTriggers() override;
    // " order by " the sort column's expression and direction, then with
    // ranking the keys TIMESIGDIFF DESC, PRIO DESC, TEMPODIFF ASC (tempo sorts
    // drop the tempo key, time-signature sorts the time-signature key). Empty
    // without ranking and sort column, and for columns outside the table.
    std::string orderByClause(bool withRanking) override;

    // GrooveSearchData::refresh on this connection.
    int refreshFullText(FullTextRefresh changes) override;

    // Filter lists (GrooveFilterValues.h).
    std::vector<IdNamePair> getTimeSignatures() override;
    std::vector<IdNamePair> getUsedTimeSignatures();
    virtual std::vector<IdNamePair> getTimeSignaturesOfLibraries(std::vector<MidiLibraryInfo> libraryList);
    std::vector<KitPieceInfo> getKitPieces(std::vector<MidiLibraryInfo> libraryList) override;
    virtual std::vector<KitPieceInfo> loadKitPieces(const PieceMapping* mapping);
    // runPendingSql in the foreground, then loadKitPieces.
    void storeQueuedKitPieces(const PieceMapping* mapping) override;
    ValueRanges getValueRanges() override;
    virtual ValueRanges getValueRangesOfLibraries(std::vector<MidiLibraryInfo> libraryList);
    // The tags some groove carries, by group, ordered by name; stops a
    // background run first.
    std::vector<TagGroupInfo> getUsedTags() override;
    std::vector<TagGroupInfo> queryTagGroups(bool usedOnly);
    std::vector<IdNamePair> getResolutions() override;
    std::vector<IdNamePair> getUsedResolutions();
    std::vector<IdNamePair> getGenres() override;
    std::vector<IdNamePair> getUsedGenres();
    std::vector<TagInfo> getTagList();
    std::vector<TagInfo> getUsedTagList();
    std::vector<KitPieceInfo> getUsedKitPieces() override;
    std::vector<KitPieceInfo> getUsedPowerHands() override;
    int32_t countEntitiesOfLibraryPath(const std::string& libraryPath);
    int32_t countGrooves();
    int32_t countEntitiesInPathsLike(const std::string& text);
    std::string findTimeSigIdByName(const std::string& name) override;
    std::string findKitPieceIdByName(const std::string& name) override;
    std::string findResolutionIdByGrid(uint32_t grid);

    // Lookups of one groove (GrooveLookups.h; its library and the header by
    // name are read beside the details and the filter values).
    std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName) override;
    std::vector<std::string> getTagIdsByFile(const std::string& folderPath, const std::string& fileName);
    std::vector<std::string> getEntityTagIds(const std::string& entityId);
    std::string getEntityTimeSigId(const std::string& entityId);
    std::string getEntityTimeSigName(const std::string& entityId);
    IdNamePair getEntityResolution(const std::string& entityId);
    std::string getEntityTempo(const std::string& entityId);
    std::string getEntityIntensity(const std::string& entityId);
    std::vector<KitPieceInfo> getEntityKitPieces(const std::string& entityId);
    std::string getEntityPowerHandId(const std::string& entityId);
    MidiLibraryInfo getEntityLibrary(const std::string& entityId);
    IdNamePair getEntityGenre(const std::string& entityId);
    std::string getEntityHeaderId(const std::string& entityId);
    std::string findHeaderIdByName(const std::string& name) override;
    // Headers of the grooves carrying the cached "Ending" tag.
    std::vector<std::string> getEndingHeaderIds() override;

    // Search pieces (GrooveResultStatements.h; the MATCH text is
    // GrooveQueryIds.h's, the availability GrooveFilterValues.h's, the
    // records GrooveRows.h's).
    // Also marks the search statement for rebuilding.
    void setSortOrder(int column, int descending) override;
    void markSearchStale() override { searchQueryStale = true; }
    void stopSearch() override { interruptAndStopExecute(); }
    // " OFFSET n" while rowOffset > 0, else empty.
    virtual std::string offsetClause();
    // The full-text MATCH text of the filter; skipGroup 2 to 6 leaves out the
    // libraries, genres, time signatures, resolutions or power hands. Ids that
    // are not decimal integers are logged and left out.
    std::string buildMatchText(GrooveQuery filter, int32_t skipGroup);
    // Which filter values still lead to a groove under the filter: tags and
    // kit pieces under the whole filter, each one-of group without its own
    // terms. An empty filter answers allFilterIds, refreshed first when the
    // database changed since it was filled.
    FilterIdSets getAvailableFilterIds(GrooveQuery filter) override;
    // The filter values some groove uses (every library of the library list).
    FilterIdSets getAllFilterIds();
    // Result rows of these grooves, ranked, to the run's listener.
    void queryRowsForIds(std::vector<std::string> ids, bool inBackground);
    std::vector<MidiEntityInfo> getEntityInfosForIds(std::vector<std::string> ids);
    MidiEntityInfo getEntityInfoById(const std::string& entityId);
    // The buffered standard result rows as records.
    std::vector<MidiEntityInfo> rowsToEntityInfos();

    // The groove search: a page (rowLimit, rowOffset) of the grooves matching
    // the filter, sorted by the sort column and ranked, to the next listener
    // (else the listener); in the background on a worker of its own. The page
    // is chosen from the in-memory index of the file (grooveIndex), which
    // walks the hits in the statement's order and stops at the page, and its
    // rows are read by id in that order.
    void searchGrooves(GrooveQuery filter, bool inBackground);
    // The search in the foreground as records; a limit above 0 replaces
    // rowLimit.
    std::vector<MidiEntityInfo> searchGrooveRows(GrooveQuery filter, int limit) override;
    // A page of the grooves below the filter's folders (PATHS.Path prefixes on
    // a folder boundary; every groove without folders), in id order, in the
    // background to the next listener's collectRow.
    void listFolderGrooves(GrooveQuery filter);
    // Every groove, unordered.
    std::vector<MidiEntityInfo> getAllGrooveRows();

    // Marks allFilterIds as describing the database as it is now (whoever
    // fills it calls this); any later change by this or another connection
    // makes the empty filter's availability read it again.
    void markAllFilterIdsCurrent();

    // Cached default ids ----------------------------------------------------
    // The ending the editor falls back to: the core groove library's basic
    // rock ending, a straight 4/4 one, as its folder is stored (a portable
    // path below the MIDI library folder) and its file name.
    static constexpr const char* kDefaultEndingFolder = "_MRV2MIDI_01_@MAROVIA_2_GROOVES/Rock/Basic Rock/6@ENDING/";
    static constexpr const char* kDefaultEndingFile = "Basic Rock End.mid";
    // The library folder of the core percussion grooves.
    static constexpr const char* kPercussionLibraryPath = "02_@MAROVIA_2_PERCUSSION";

    // Fills the tag, genre, time-signature and resolution ids, the library
    // list, allFilterIds and defaultGroove (with librariesOnly the library
    // list only). A lookup that finds nothing leaves its member as it was.
    // Error logging is on afterwards.
    void loadDefaultIds(bool librariesOnly) override;
    // The grooves of the core percussion library with that power hand and
    // time signature that carry the cached Swing (else Straight) tag, lowest
    // intensity first, as (ID, Path, file name, Intensity) rows in resultRows.
    // Ids that are not decimal integers are logged and give no rows.
    void findPercussionGrooves(std::string powerHandId, std::string timeSigId, bool swing) override;
    const std::vector<ResultRow>& bufferedRows() const override { return resultRows; }
    // The display name of a library folder name (LibraryDisplayNames.h).
    std::string libraryDisplayName(std::string name, bool alreadyFormatted);
    // Counts the inserts into MIDIENTITY in insertedEntities.
    int onRowChanged(int operation, const char* database, const char* table, int64_t rowId) override;

    // Library rows, tags and name tables --------------------------------------
    // Queued statements wait for the next run; the library and tag statements
    // are built by LibraryRowsSql.h. Names, paths and versions are
    // bound as texts; ids are bound as integers, and an id that is not a
    // decimal integer is logged and queues nothing.
    // Creates the library row (Name and Path both the library text) or
    // updates its version (unless empty) and its display name.
    void queueLibraryUpsert(std::string library, std::string version) override;
    void addTagGroupWithTag(std::string groupName, std::string tagName, bool isFactory) override;
    void queueInsertTagGroup(std::string groupName, bool isFactory);
    // Only when the group exists when the statement runs.
    virtual void queueInsertTag(std::string tagName, std::string groupName, bool isFactory);
    // isFactory: "0" or "1".
    void queueAddTagToGroove(std::string entityId, std::string tagId, std::string isFactory);
    // Tags (or untags) every groove whose folder lies below one of the folder
    // texts (a case-sensitive path prefix ending on a folder boundary), at
    // once, together with what was queued before. Answers the run's result.
    int tagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds, bool isFactory);
    void queueRemoveTagFromGroove(std::string entityId, std::string tagId);
    int untagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds);
    // The same statements queued only (for a background job that runs its
    // queue once at its end); SQLITE_MISUSE, with nothing queued, for a tag
    // id that is no decimal id, else 0.
    int queueTagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds, bool isFactory);
    int queueUntagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds);
    // Nothing for an empty name.
    void queueInsertKitPiece(std::string name) override;
    void queueInsertTimeSignature(std::string name);
    void queueInsertFileName(std::string name);
    void queueInsertHeader(std::string name);
    virtual void queueDeleteGroove(std::string entityId);
    virtual void queueRenameGroove(std::string entityId, std::string name);
    std::string getDatabasePath() const { return path; }
    int getAddedGrooveCount() override { return addedGrooveCount.load(std::memory_order_acquire); }

    // Library merge ----------------------------------------------------------
    // Each checks the file first (alone, read-only: integrity, version 4, the
    // tables and columns of a groove database, no views or foreign
    // triggers), attaches it read-only as schema B and runs its statements in
    // one savepoint: on the first failure everything is rolled back and the
    // database is as it was. B is detached on every way out. False, with a
    // log line, for a refused file, a failure, a connection inside a
    // transaction or busy with a background run.
    //
    // Every row of the file the database lacks; new libraries get Version -1.
    bool mergeLibraryDatabase(const char* sourcePath) { return libraryFiles_.mergeLibraryDatabase(sourcePath); }
    // The grooves of the library with that path in source's file, with the
    // lookup rows they use; assignments to tags the database lacks are left
    // out. A library without grooves copies nothing (true).
    bool copyLibraryFrom(std::string libraryPath, const SQLMidiConnection& source)
    {
        return libraryFiles_.copyLibraryFrom(libraryPath, source.getDatabasePath());
    }
    // As one unit: deletes the library with that path (with its grooves),
    // merges the library database and writes the version it records. The
    // file must hold that library and no other. With updateSearchData the
    // same unit brings the derived search data up to date for the library's
    // grooves only (their documents in ent_fts and rel_fts, their kit
    // counts, the value ranges): what rebuildFullText would write, so that a
    // scan need not rebuild it for all grooves afterwards. A failure leaves
    // the old copy and its search data as they were.
    bool replaceLibraryFromDatabase(const std::string& databasePath, const std::string& libraryPath,
                                    bool updateSearchData = false)
    {
        return libraryFiles_.replaceLibraryFromDatabase(databasePath, libraryPath, updateSearchData);
    }

    // Details, tag tests (GrooveDetails.h) and song-part candidates ---------
    // The groove's row, kit pieces and tags by group (read whether or not it
    // has kit pieces); the default record for an unknown id.
    MidiEntityDetails getEntityInfo(std::string entityId) override;
    // A REL_ENT_TAGS row with that tag and groove exists; false for empty ids.
    bool isTagSetOnEntity(const std::string& entityId, const std::string& tagId);
    bool hasBeatTag(const std::string& entityId) override;
    bool hasShuffleTag(const std::string& entityId);
    bool hasStraightTag(const std::string& entityId) override;
    // Grooves of the same header and time signature as the groove, tagged
    // with the part type's tag (0 beat, 1 fill, 2 ending; any other type
    // matches nothing) and the groove's feel (Straight, else Swing), lying
    // below the groove's parent folder, nearest in intensity first (ties by
    // id). A row count above 0 limits the list.
    std::vector<MidiEntityInfo> getCandidatesByIntensity(std::string entityId, int32_t partType,
                                                         int32_t rowCount) override;
    // defaultGroove, for the readers of a copy.
    const MidiEntityInfo& defaultEnding() const override { return defaultGroove; }

    // Favourite lists (GrooveDetails.h reads them) -------------------------
    // (folder, file name, library path) of every favourite; of one library
    // when the id is not empty.
    std::vector<FavoriteEntry> getFavoriteFiles(std::string libraryId);
    // The same with the library's name in place of its path.
    std::vector<FavoriteEntry> getFavoriteFilesByLibraryName(std::string libraryId);
    // Every favourite; one of a library with parents once as stored and once
    // per parent with the library path in its folder replaced by the parent
    // key (no such copy when the folder does not contain the library path).
    std::vector<FavoriteEntry> getFavoriteFilesWithParents();
    // value "0" or "1"; runs at once.
    int setFavorite(std::string entityId, std::string value);
    int setFavoriteByFile(std::string folderPath, std::string fileName, std::string value) override;
    // Marks every groove one of the entries names, in one transaction
    // whatever the number of entries. Answers the run's result.
    int markFavorites(const std::vector<FavoriteEntry>& entries);
    // The cached library list (SQLConnection::libraries).
    const std::vector<MidiLibraryInfo>& libraryRows() const override { return libraries; }

    // Record maintenance (GrooveMaintenance.h) on this connection.
    void queueRemovePathsLike(std::string folder);
    int removeLibraryByPath(std::string libraryPath);
    int addGenre(std::string name) override;
    bool renameGenre(std::string genreId, std::string name) override;
    bool deleteGenre(std::string genreId) override;

    // Writes the library with that path, ids kept, into a new file beside
    // targetPath in one transaction, checks it and renames it over
    // targetPath; targetPath is untouched unless everything succeeded.
    LibraryExportResult exportLibraryDatabase(const std::string& targetPath, const std::string& libraryPath) override
    {
        return libraryFiles_.exportLibraryDatabase(targetPath, libraryPath);
    }

    // The tap-rhythm match (TapRhythmMatch.h) on this file's indexes -------
    // The match of one reading without penalty: the nearest maxResults (at
    // most kMaxRhythmMatches) of the grooves that pass the filter.
    void matchHitPatterns(float compareLength, int kickGroup, int snareGroup, int leadGroup,
                          std::vector<std::vector<std::string>> patterns, int barCount, GrooveQuery filter,
                          std::vector<RhythmMatch>& results, size_t maxResults = kMaxRhythmMatches);
    void matchHitPatternReadings(std::vector<HitPatternReading> readings, GrooveQuery filter,
                                 std::vector<RhythmMatch>& results, size_t maxResults = kMaxRhythmMatches) override;

    // The in-memory indexes of this database file, shared with every
    // connection of the process on it, as GrooveFileIndexes gets them
    // through this connection; null (also when the build is interrupted)
    // when the database cannot be read.
    std::shared_ptr<const groovedb::GrooveIndex> grooveIndex() override;
    std::shared_ptr<const groovedb::RhythmPatternIndex> rhythmPatternIndex() override;

    // Adding grooves -------------------------------------------------------
    // LibraryGrooveImport.h: a library groove's rows queued as one unit.
    std::string addLibraryGroove(std::string name, std::string path, std::string fileName, std::string libraryPath,
                                 std::string libraryVersion, std::string header, std::string genreId,
                                 const MidiFile& file, const PieceVendor& mapping, const KitPieceProvider& catalogue,
                                 bool analyseWords, std::vector<std::string> tagIdsToAdd,
                                 std::vector<std::string> tagIdsToRemove, bool isFactory, std::string extraInfo,
                                 std::string prio) override;
    // Analyses a file the user adds and stores it at once, with its kit
    // pieces, tags and pattern row, in one savepoint: on any failure
    // everything is rolled back and the result is empty. libraryVersion,
    // tagIdsToRemove and isFactory are not used.
    std::string addUserGroove(std::string name, std::string path, std::string fileName, std::string libraryPath,
                              std::string libraryVersion, std::string header, std::string genreId,
                              const MidiFile& file, const PieceVendor& mapping, const KitPieceProvider& catalogue,
                              bool analyseWords, std::vector<std::string> tagIdsToAdd,
                              std::vector<std::string> tagIdsToRemove, bool isFactory, std::string extraInfo,
                              std::string prio) override;
    // Queues the insert of a PATHS row (ignored for a known path); nothing
    // for an empty path.
    void queueInsertPath(std::string path);
    // Runs the queued queries in savepoint "AddMidiPrepared" unless an abort
    // is requested; the first failure rolls back everything they wrote and
    // skips the rest. The queue is empty afterwards.
    void runQueuedQueriesInSavepoint();
    // Each queued query in order, then the queue is emptied.
    void runQueuedQueries();
    // The full-text document and, when it has kit pieces, the kit count of
    // a user groove.
    void addUserGrooveDocument(std::string path, std::string fileName, std::string libraryPath) override;
    // rel_fts again from the distinct documents of ent_fts, in one
    // transaction; false (logged, the table as it was) when a step fails.
    bool rebuildRelFts();
    // Adds the groove's document to rel_fts unless an equal one is there.
    void registerEntityFilterDocument(std::string fileName, std::string folderPath, std::string libraryPath) override;
    // RANGES again from MIDIENTITY, in one savepoint: a failure leaves the
    // old row.
    void refreshValueRanges();

    SQLMidiConnectionHelper* helper() const override { return services; }
    const std::string& anyGenre() const override { return anyGenreId; }
    // runForeground's rows (rowsAfter).
    const std::vector<ResultRow>& foregroundRows(const std::string& sql, std::vector<std::string> values,
                                                 uint64_t integerValues) override;
    const std::vector<ResultRow>& foregroundRows(const std::string& sql) override;

    // State copied into clones.
    MidiEntityInfo defaultGroove;
    std::string anyGenreId;
    std::string beatTagId;
    std::string fillTagId;
    std::string endingTagId;
    std::string straightTagId;
    std::string swingTagId;
    std::string halfTimeTagId;
    std::string normalTimeTagId;
    std::string doubleTimeTagId;
    std::string softHitsTagId;
    std::string mediumHitsTagId;
    std::string hardHitsTagId;
    std::string shuffleTagId;
    std::array<std::string, 12> timeSigIdByName;    // "2/4" … "12/8"
    std::array<std::string, 8> resolutionIdByName;  // "1/4" … "1/32 Triplet"
    std::vector<KitPieceInfo> kitPieceCache;
    FilterIdSets allFilterIds;

    // Long-lived prepared queries, deleted by close.
    std::unique_ptr<SQLQuery> searchQuery;
    // The lookups by file (GrooveLookups runs them).
    std::unique_ptr<SQLQuery> entityIdByFileQuery;
    std::unique_ptr<SQLQuery> tagIdsByFileQuery;
    std::unique_ptr<GrooveAddQueries> addQueries;   // statements of the user add and its finishing

    std::atomic<int> addedGrooveCount {0};
    bool searchQueryStale = false;
    // An option byte the provider stores for its own use; the connection
    // does not interpret it.
    std::atomic<uint8_t> connectionOption {0};

protected:
    // Also resets the count of added grooves.
    void finishExecution() override;
    // Joins the background search, then forgets the file's indexes and the
    // statements and hooks of the handle.
    void releaseIndexes();
    void deleteCachedQueries();
    void waitForQueries() override;

private:
    // One statement as a background run (rows to the run's listener); refused
    // with a log line and nothing queued while another one is active.
    int runInBackground(const std::string& sql, std::vector<std::string> values);

    GrooveAddQueries& userAddQueries();

    LibraryDisplayNames displayNames_;
    SQLMidiConnectionHelper* services;
    // Where the database stood when allFilterIds was filled.
    DatabaseChangeStamp allFilterIdsStamp_;

    // The search of a page, on the caller's thread or the worker's: the page
    // from the index, then its rows by id to target.
    void runSearch(const GrooveQuery& filter, bool tempoRange, int64_t minTempo, int64_t maxTempo, int64_t limit,
                   int64_t offset, int column, bool descending, SQLConnectionCallbackListener* target,
                   std::vector<ResultRow>* rows);
    GrooveLookups lookups_;
    GrooveDetails details_;
    GrooveFilterValues filterValues_;
    GrooveResultStatements resultStatements_;
    GrooveFileAnalysis analysis_;
    groovedb::GrooveFileIndexes indexes_;
    GrooveLibraryFiles libraryFiles_;
    std::unique_ptr<Thread> searchTask_;   // the worker of the last background search
};
