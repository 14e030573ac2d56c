// The connection of a sounds database file: a catalogue of single drum
// sounds with their library, kit piece, genre, manufacturer, playing tool,
// size and tags, and a full-text document per sound that searches and
// filter lists match against. It runs on the connection layer of the groove
// databases: its pending runs (one transaction, rolled back on failure), its
// batches for background queries, its abort and its checked merge.
//
// Outside values never enter statement text: names, paths, LibIDs and MATCH
// texts are bound; ids are checked to be decimal integers (others are logged
// and left out) and bound too.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "database/SQLConnection.h"
#include "database/SoundQuery.h"

class SQLQuery;

class SQLSoundsConnection : public SQLConnection
{
public:
    explicit SQLSoundsConnection(std::string path);
    // Waits for running work; closes a handle left open.
    ~SQLSoundsConnection() override;

    // Refuses (SQLITE_ERROR, logged) when SQLite lacks FTS4 with the
    // enhanced query syntax. Then the open flows of the base; the handle gets
    // the aggregate "wdistinct".
    int open(int readOnly, int kind, bool skipIntegrityCheck) override;
    // stopQuery, the cached queries deleted, then the handle closed;
    // sqlite3_close's result, 1 when nothing was open.
    int close() override;
    // A new connection on the same file, opened with (0, 1 or 0, true), with
    // this one's listener override and library list; null when it cannot be
    // opened.
    std::unique_ptr<SQLConnection> clone(int queryOnly) override;
    std::unique_ptr<SQLSoundsConnection> cloneConnection(bool queryOnly);
    void shareStateFrom(const SQLSoundsConnection& other);

    // Runs the pending statements in one transaction (rolled back when one
    // fails); SQLite's result, 0 on success.
    int executeNow();
    // Interrupts a running statement, waits for it and for a background
    // search, and drops what is queued; 0.
    int stopQuery();
    // The batch around a background query and the filter-list passes.
    void beginTransaction();
    void commitTransaction();
    int beginBatch() override;
    void endBatch() override;

    void refreshLibraries();
    // Ordered by FormattedName.
    std::vector<LibraryEntry> getLibraries() override;
    // Tag groups in id order, each with its tags by name; with onlyUsed only
    // tags some sound carries. Factory flags are false.
    std::vector<TagGroupRecord> getTagGroups(bool onlyUsed);
    // Empties and refills ent_fts and rel_fts in one run; its result.
    int rebuildFullTextIndex();
    int rebuildFullText() override { return rebuildFullTextIndex(); }
    // 0, 11 (corrupt) or 26 (not a database).
    int createSchema() override;
    int insertDefaults();
    int insertDefaultRows() override { return insertDefaults(); }
    int createTriggers() override;
    // "PRAGMA user_version = 1".
    int writeUserVersion();
    int setSchemaVersion() override { return writeUserVersion(); }
    void loadDefaultIds(bool) override { refreshLibraries(); }

    // Merge, additions, lists and edits -----------------------------------
    // Checks the file first (alone, read-only: integrity, version 1, the
    // tables of a sounds database, no views or foreign triggers), attaches
    // it read-only as B and copies its rows in one savepoint: a failure at
    // any step leaves this database as it was. Sounds are matched by
    // library (LibID), position, drum, tool and snare setting; lookups by
    // name; tags by name and group name. False, with a log line, when
    // anything fails or the file is refused.
    bool mergeLibraryDatabase(const std::string& path, bool withoutTags);
    // The formatted name is the display form of name.
    void addLibrary(const std::string& name, const std::string& libId, const std::string& version);
    // Nothing when no library has that LibID.
    void addSound(const std::string& name, int posIx, int drumIx, const std::string& libId, int toolIx, int snareOn,
                  int nrArticulations);
    // The cached entry with that key, or null.
    const LibraryEntry* findLibraryByKey(const std::string& libId) const;

    NameIdList getGenres();
    NameIdList getUsedGenres();
    void addGenre(const std::string& name);
    // False (logged) when no row changed: no such id, or the name is taken.
    bool renameGenre(const std::string& id, const std::string& name);
    // Moves the genre's sounds to "Any" first; "Any" itself is refused.
    // False (logged) when nothing was deleted.
    bool deleteGenre(const std::string& id);
    NameIdList getManufacturers();
    void addManufacturer(const std::string& name);
    bool renameManufacturer(const std::string& id, const std::string& name);
    bool deleteManufacturer(const std::string& id);   // falls back on "Unknown"
    NameIdList getTools();
    void addTool(const std::string& name);
    bool renameTool(const std::string& id, const std::string& name);
    bool deleteTool(const std::string& id);           // falls back on "Other"
    NameIdList getKitPieces();
    NameIdList getUsedKitPieces();
    void addKitPiece(const std::string& name);
    bool renameKitPiece(const std::string& id, const std::string& name);
    bool deleteKitPiece(const std::string& id);       // falls back on "Other"
    // Tags some sound carries (factory flags false).
    std::vector<TagRecord> getUsedTags();

    std::string findSoundId(const std::string& libId, int posIx, int drumIx, int toolIx, int snareOn);
    std::vector<std::string> getSoundTagIds(const std::string& soundId);
    std::string getSoundGenreId(const std::string& soundId);
    std::string getSoundManufacturerId(const std::string& soundId);
    std::string getSoundToolId(const std::string& soundId);
    std::string getSoundKitPieceId(const std::string& soundId);
    std::string getSoundHeight(const std::string& soundId);
    std::string getSoundWidth(const std::string& soundId);
    void setSoundGenreId(const std::string& soundId, const std::string& value);
    void setSoundManufacturerId(const std::string& soundId, const std::string& value);
    void setSoundToolId(const std::string& soundId, const std::string& value);
    void setSoundKitPieceId(const std::string& soundId, const std::string& value);
    void setSoundSize(const std::string& soundId, const std::string& height, const std::string& width);

    // Writes the library's sounds, with the lookup rows and tags they use
    // (ids kept), into a new sounds database at path: built in a temporary
    // file beside it in one transaction, checked (integrity, foreign keys,
    // sound count), then renamed over path. The file at path is untouched
    // unless everything succeeded.
    SoundExportResult exportLibrary(const std::string& path, const std::string& libId);

    // Search --------------------------------------------------------------
    // The MATCH text of the filter, leaving out the category skipCategory
    // (SoundCategory); ids that are not decimal integers are logged and
    // left out.
    std::string buildMatchExpression(const SoundQuery& filter, int skipCategory) const;
    // " order by " the sort column's expression and direction, then with
    // priority "PRIO DESC"; empty for a column outside the table.
    std::string orderByClause(bool withPriority) override;
    // "select " and the 25 result columns with their aliases.
    static std::string selectList();
    // Marks the search statement for rebuilding.
    void setSortOrder(int column, int descending);
    // One page (rowLimit, rowOffset) of the sounds matching the filter, to
    // the row listener; in the background on the search query's worker.
    void search(SoundQuery filter, bool inBackground);
    // The row of one sound; every field empty for an unknown id.
    SoundEntityInfo getEntity(const std::string& soundId);
    int executeQuery(SQLQuery* query, std::vector<ResultRow>* rows);
    bool executeQueryAsync(SQLQuery* query, std::vector<ResultRow>* rows);

    // Filter lists and tags -------------------------------------------------
    // The ids of each category that occur in documents matching the filter
    // with that category's own selection left out (tags: the whole filter).
    // A failing pass stops the rest; what was gathered is returned.
    SoundFilterLists getFilterLists(SoundQuery filter);
    SoundFilterLists getAllFilterLists();
    // Every tag group with its tags (groups without tags left out).
    std::vector<TagGroupRecord> getTagTree();
    // Nothing for an empty name or group id; an existing name is ignored.
    void addTag(std::string name, std::string groupId, bool isFactory);
    // Queue one statement for the next run; ids must be decimal integers,
    // flags "0" or "1" (others are logged and queue nothing).
    void queueAddEntityTag(const std::string& soundId, const std::string& tagId, const std::string& isFactory);
    void queueRemoveEntityTag(const std::string& soundId, const std::string& tagId);

    // Row limit and offset of the next search (the base's rowLimit and
    // rowOffset); every run and commit resets them to 0.
    int& pageSize = rowLimit;
    int& pageOffset = rowOffset;

    std::unique_ptr<SQLQuery> filterListQuery;
    std::unique_ptr<SQLQuery> searchQuery;
    bool searchSqlStale = false;

protected:
    void waitForQueries() override;

private:
    // First column of the first row of a prepared query with values bound.
    std::string firstValue(const std::string& sql, std::vector<std::string> values);
    std::vector<std::string> firstColumn(const std::string& sql, std::vector<std::string> values);
    NameIdList nameIdList(const std::string& sql);
    void runPrepared(const std::string& sql, std::vector<std::string> values);
    std::string soundColumn(const char* column, const std::string& soundId);
    void setSoundColumn(const char* column, const std::string& soundId, const std::string& value);
    bool renameRow(const char* table, const std::string& id, const std::string& name);
    bool deleteRow(const char* table, const char* soundColumn, const char* fallback, const std::string& id);
    std::string searchStatement();
};
