/*
 * Ties one groove database file to the parts that query and change it. Changes are mostly queued
 * as pending statements and take effect when a run executes them, while questions go through
 * lookup, detail and filter-value parts that were handed this connection and its result rows.
 * Because those parts share one handle and one set of rows, a reader on another thread gets a copy
 * of the connection that carries the cached tag ids and filter values along. Closing keeps a fixed
 * order: the run is stopped, indexes and prepared queries are let go, and the handle goes last.
 */
#include "database/SQLMidiConnection.h"
#include "database/GrooveAddQueries.h"

#include <sqlite3.h>

#include "database/GrooveIndex.h"
#include "database/GrooveMaintenance.h"
#include "database/GrooveQueryIds.h"
#include "database/GrooveReadingCopies.h"
#include "database/GrooveRows.h"
#include "database/GrooveSearchData.h"
#include "foundation/FileSystem.h"
#include "database/GrooveSchema.h"
#include "database/LibraryRowsSql.h"
#include "foundation/Log.h"
#include "database/SQLCallbacks.h"
#include "database/SQLQuery.h"
#include "database/SQLiteSafety.h"
#include "foundation/Stopwatch.h"
#include "foundation/Thread.h"

// The parts are given this connection itself, and two callbacks capture this, so the object has to
// stay at one address for its whole life. It is therefore handed around through pointers and
// duplicated by opening a second connection and copying the state.
SQLMidiConnection::SQLMidiConnection(std::string databasePath, SQLMidiConnectionHelper* helperServices)
    : SQLConnection(std::move(databasePath), nullptr),
      services(helperServices),
      lookups_(*this, resultRows, *this, entityIdByFileQuery, tagIdsByFileQuery),
      details_(*this, resultRows, *this, lookups_),
      filterValues_(*this, resultRows, *this, kitPieceCache),
      resultStatements_(sortColumn, sortDescending, rowOffset, *this,
                        [this](const std::string& sql, std::vector<std::string> values) {
                            runInBackground(sql, std::move(values));
                        }),
      analysis_(services,
                kitPieceCache,
                {beatTagId, fillTagId, straightTagId, swingTagId, softHitsTagId, mediumHitsTagId, hardHitsTagId}),
      indexes_(path),
      libraryFiles_(*this, *this, db, idle, path, displayNames_,
                    [this](const std::string& temporary) {
                        // Makes the empty database that an export fills: a writable open of the
                        // temporary name creates the file and its schema, and the integrity check
                        // is skipped for a file that is new. The answer is empty on success,
                        // otherwise the error text.
                        SQLMidiConnection target(temporary, services);
                        if (target.open(0, 0, true) != SQLITE_OK)
                            return target.lastError();
                        // In rollback-journal mode the finished file needs no write-ahead log
                        // beside it, so renaming this one file moves the whole database.
                        target.setJournalModeDelete();
                        // Closed before the answer, so that this second connection holds no lock
                        // on the file when it is used next.
                        target.close();
                        return std::string();
                    })
{
}

SQLMidiConnection::~SQLMidiConnection()
{
    // Ends whatever is running before the members it uses are taken apart.
    abortAndWait();
    // The worker calls this class's executePendingSql: it must end while the
    // whole object still exists.
    finishExecuteThread();
    // The indexes are released with the handle as argument and prepared queries belong to it, so
    // both go before closeHandle.
    releaseIndexes();
    deleteCachedQueries();
    queryQueue.clear();
    if (handle() != nullptr)
        closeHandle();
}

// Wraps the base class's open with the two things it does not know of: the stamp of the cached
// filter values and the watch on the search indexes. A failed open returns before the watch is
// set.
int SQLMidiConnection::open(int readOnly, int kind, bool skipIntegrityCheck)
{
    if (refuseWithoutFullText("groove database"))
        return SQLITE_ERROR;
    // Before the open flow, whose default ids may fill the filter values anew.
    allFilterIdsStamp_.forget();
    // Asked before opening, because a writable open creates a missing file and the answer would
    // then be yes for every database.
    const bool existed = fileExists(path);
    const int code = SQLConnection::open(readOnly, kind, skipIntegrityCheck);
    if (code != 0)
        return code;
    // A writable open may have made the file anew or written default rows
    // before its commits were watched. An open that changed nothing keeps
    // the indexes of the file: the browser opens a connection per click.
    indexes_.watch(handle(), readOnly != 1 && kind != 1 && (!existed || sqlite3_total_changes64(handle()) > 0));
    return 0;
}

// The search task is joined first, so that it cannot still be using an index when the indexes are
// let go.
void SQLMidiConnection::releaseIndexes()
{
    if (searchTask_)
    {
        searchTask_->join();
        searchTask_.reset();
    }
    indexes_.release(handle());
}

std::shared_ptr<const groovedb::GrooveIndex> SQLMidiConnection::grooveIndex()
{
    return indexes_.grooveIndex(handle(), inOwnBatchTransaction());
}

std::shared_ptr<const groovedb::RhythmPatternIndex> SQLMidiConnection::rhythmPatternIndex()
{
    return indexes_.rhythmPatternIndex(handle(), inOwnBatchTransaction());
}

// Prepared queries are tied to the handle they were made on. Dropping them here, ahead of every
// close, keeps one from being used on a later handle.
void SQLMidiConnection::deleteCachedQueries()
{
    searchQuery.reset();
    entityIdByFileQuery.reset();
    tagIdsByFileQuery.reset();
    addQueries.reset();
}

// Keeps the destructor's order, with the base class closing the handle at the end. Unlike the
// destructor it leaves an object that can be opened again.
int SQLMidiConnection::close()
{
    abortAndWait();
    releaseIndexes();
    deleteCachedQueries();
    queryQueue.clear();
    return SQLConnection::close();
}

// Opens a second writable connection to the same file, without the integrity check, and answers
// null when that fails.
std::unique_ptr<SQLMidiConnection> SQLMidiConnection::cloneConnection(int kind)
{
    auto copy = std::make_unique<SQLMidiConnection>(path, services);
    const int code = copy->open(0, kind, true);
    if (code != 0)
    {
        logError("Cannot open a second connection to %s (%i)\n", path.c_str(), code);
        return nullptr;
    }
    // Copied only after the open, which forgets the stamp of the filter values at its start;
    // copied earlier, the stamp would be lost.
    copy->copyStateFrom(*this);
    return copy;
}

// Differs from cloneConnection in opening read-only, so the copy cannot change the file.
std::unique_ptr<SQLMidiConnection> SQLMidiConnection::cloneForReading() const
{
    auto copy = std::make_unique<SQLMidiConnection>(path, services);
    const int code = copy->open(1, 1, true);
    if (code != 0)
    {
        logError("Cannot open a connection for reading to %s (%i)\n", path.c_str(), code);
        return nullptr;
    }
    copy->copyStateFrom(*this);
    return copy;
}

namespace groovedb {

// Defined where the connection class is complete, since delete needs the full type to run its
// destructor.
void ReadingStateDelete::operator()(SQLMidiConnection* state) const
{
    delete state;
}

// The connection made here is not opened. It carries the path and the cached values only, and gets
// no services.
ReadingState takeReadingState(const SQLMidiConnection& source)
{
    ReadingState state(new SQLMidiConnection(source.getDatabasePath(), nullptr));
    state->copyStateFrom(source);
    // The copies answer their reader alone.
    state->nextListener = nullptr;
    return state;
}

namespace {

// A read-only copy of source without the listener source set for its own
// next run: that listener belongs to that run, and the reader's questions
// would hand it their rows from the reader's thread. Null when it cannot be
// opened.
std::unique_ptr<SQLMidiConnection> readerCopyOf(const SQLMidiConnection& source)
{
    std::unique_ptr<SQLMidiConnection> copy = source.cloneForReading();
    if (copy)
        copy->nextListener = nullptr;
    return copy;
}

}  // namespace

std::unique_ptr<PercussionGrooveLookup> openPercussionLookup(const SQLMidiConnection& state)
{
    return readerCopyOf(state);
}

SuggestionCopy openSuggestionCopy(const SQLMidiConnection& source)
{
    SuggestionCopy result;
    result.path = source.getDatabasePath();
    std::unique_ptr<SQLMidiConnection> copy = readerCopyOf(source);
    // A failed open leaves the path filled in and the database pointer null, which is how the
    // caller can tell.
    if (!copy)
        return result;
    result.tags = {.beat = copy->beatTagId,
                   .fill = copy->fillTagId,
                   .ending = copy->endingTagId,
                   .straight = copy->straightTagId,
                   .swing = copy->swingTagId,
                   .softHits = copy->softHitsTagId,
                   .mediumHits = copy->mediumHitsTagId,
                   .hardHits = copy->hardHitsTagId,
                   .shuffle = copy->shuffleTagId};
    // The plain pointer is taken before the move, which leaves copy empty. It stays valid as long
    // as result.source owns the connection.
    result.database = copy.get();
    result.source = std::move(copy);
    return result;
}

}  // namespace groovedb

std::unique_ptr<SQLConnection> SQLMidiConnection::clone(int kind)
{
    return cloneConnection(kind);
}

// A failure gives null with the reason in code; on success code is 0 and the caller owns the
// connection.
std::unique_ptr<GrooveEditWriting> openGrooveEditWriting(const std::string& path, SQLMidiConnectionHelper* services,
                                                         int& code)
{
    auto connection = std::make_unique<SQLMidiConnection>(path, services);
    code = connection->open(0, 2, true);
    if (code != 0)
        return nullptr;
    return connection;
}

// Hands over what the source has already read, so that the copy need not query it again: tag ids,
// libraries, filter values, sort order and the name lookups. The listener for the next run comes
// along too, which is why the reading copies clear it afterwards.
void SQLMidiConnection::copyStateFrom(const SQLMidiConnection& source)
{
    if (&source != this)
    {
        anyGenreId = source.anyGenreId;
        beatTagId = source.beatTagId;
        fillTagId = source.fillTagId;
        endingTagId = source.endingTagId;
        straightTagId = source.straightTagId;
        swingTagId = source.swingTagId;
        halfTimeTagId = source.halfTimeTagId;
        normalTimeTagId = source.normalTimeTagId;
        doubleTimeTagId = source.doubleTimeTagId;
        softHitsTagId = source.softHitsTagId;
        mediumHitsTagId = source.mediumHitsTagId;
        hardHitsTagId = source.hardHitsTagId;
        shuffleTagId = source.shuffleTagId;
        nextListener = source.nextListener;
        libraries = source.libraries;
        allFilterIds = source.allFilterIds;
        defaultGroove = source.defaultGroove;
        sortColumn = source.sortColumn;
        sortDescending = source.sortDescending;
        timeSigIdByName = source.timeSigIdByName;
        resolutionIdByName = source.resolutionIdByName;
        kitPieceCache = source.kitPieceCache;
        // Taken before the source is asked, so that a commit in between shows
        // up as a change on this handle.
        const DatabaseChangeStamp::Reading mine = DatabaseChangeStamp::read(handle());
        // The source's stamp is not copied. The reading from this handle is marked when the
        // source's values still hold, otherwise the next empty filter reads them anew.
        if (source.allFilterIdsStamp_.current(source.handle()))
            allFilterIdsStamp_.mark(mine);
        else
            allFilterIdsStamp_.forget();
    }
    // Stands outside the check above, so it takes effect even when a connection is given itself as
    // the source.
    setUpdateListener(this);
}

// For callers that have just filled allFilterIds: a later empty filter is then answered from it
// until the database changes.
void SQLMidiConnection::markAllFilterIdsCurrent()
{
    allFilterIdsStamp_.mark(DatabaseChangeStamp::read(handle()));
}

// The count is cleared before the base class ends the run, so that nobody who sees the run ended
// still reads the old number.
void SQLMidiConnection::finishExecution()
{
    addedGrooveCount.store(0, std::memory_order_release);
    SQLConnection::finishExecution();
}

// An abort left over from an earlier run would otherwise stop the new batch at once, so the
// request is cleared before the transaction opens.
int SQLMidiConnection::beginBatch()
{
    abortRequested.store(false, std::memory_order_release);
    return openBatchTransaction();
}

// The commit comes first, while the connection still counts as executing. Ending the execution
// earlier would let another thread take the connection for idle during the commit.
void SQLMidiConnection::endBatch()
{
    commitBatchTransaction();
    abortRequested.store(false, std::memory_order_release);
    finishExecution();
}

int SQLMidiConnection::abortAndWait()
{
    const int code = SQLConnection::abortAndWait();
    addedGrooveCount.store(0, std::memory_order_release);
    return code;
}

// Lets running searches end by themselves, where abortAndWait cuts them short. The finished task
// is kept; releaseIndexes is what drops it.
void SQLMidiConnection::waitForQueries()
{
    if (searchQuery)
        searchQuery->waitUntilDone();
    if (searchTask_)
        searchTask_->join();
}

int SQLMidiConnection::createSchema()
{
    return createSchemaTables(grooveschema::grooveTables());
}

// An index that cannot be dropped is logged and the remaining ones are still tried. The open goes
// on either way, as nothing is returned.
void SQLMidiConnection::upgradeSchema()
{
    // IF EXISTS: a database without them is not written to.
    for (const int number : kRedundantSortIndexes)
    {
        const std::string sql = "DROP INDEX IF EXISTS IX_SORTINDEX" + std::to_string(number);
        std::string message;
        if (exec(sql, &message) != SQLITE_OK)
            logError("Database %s: %s failed: %s\n", filePath().c_str(), sql.c_str(), message.c_str());
    }
}

int SQLMidiConnection::insertDefaultRows()
{
    int code = 0;
    for (const std::string& run : grooveschema::defaultRowRuns())
        code = runForeground(run);
    return code;
}

int SQLMidiConnection::createTriggers()
{
    return runForeground(grooveschema::deleteTriggerSql());
}

// The helper lives for this one call and works through this connection, so nothing is remembered
// in it between calls. The same holds for the GrooveMaintenance objects below.
int SQLMidiConnection::rebuildFullText()
{
    return GrooveSearchData(*this).rebuild();
}

int SQLMidiConnection::refreshFullText(FullTextRefresh changes)
{
    return GrooveSearchData(*this).refresh(std::move(changes));
}

void SQLMidiConnection::queueRemovePathsLike(std::string folder)
{
    GrooveMaintenance(*this).queueRemovePathsLike(std::move(folder));
}

int SQLMidiConnection::removeLibraryByPath(std::string libraryPath)
{
    return GrooveMaintenance(*this).removeLibraryByPath(std::move(libraryPath));
}

int SQLMidiConnection::addGenre(std::string name)
{
    return GrooveMaintenance(*this).addGenre(std::move(name));
}

bool SQLMidiConnection::renameGenre(std::string genreId, std::string name)
{
    return GrooveMaintenance(*this).renameGenre(std::move(genreId), std::move(name));
}

bool SQLMidiConnection::deleteGenre(std::string genreId)
{
    return GrooveMaintenance(*this).deleteGenre(std::move(genreId));
}

// An empty library queues nothing. The name counts as not yet formatted, so the display name
// stored beside it is worked out here.
void SQLMidiConnection::queueLibraryUpsert(std::string library, std::string version)
{
    if (!library.empty())
        appendPendingStatements(
            groovedb::libraryUpsertStatements(library, std::move(version), libraryDisplayName(library, false)));
}

void SQLMidiConnection::addTagGroupWithTag(std::string groupName, std::string tagName, bool isFactory)
{
    // The group goes into the queue ahead of the tag, so that its row can exist by the time the
    // tag is inserted under its name. The name is copied here because the next line still needs it
    // and may then move it away.
    queueInsertTagGroup(groupName, isFactory);
    queueInsertTag(std::move(tagName), std::move(groupName), isFactory);
}

void SQLMidiConnection::queueInsertTagGroup(std::string groupName, bool isFactory)
{
    appendPendingStatements(groovedb::tagGroupInsert(std::move(groupName), isFactory));
}

void SQLMidiConnection::queueInsertTag(std::string tagName, std::string groupName, bool isFactory)
{
    appendPendingStatements(groovedb::tagInsert(std::move(tagName), std::move(groupName), isFactory));
}

// Like the other queue methods this only adds to the pending statements; the database is unchanged
// until they are run.
void SQLMidiConnection::queueAddTagToGroove(std::string entityId, std::string tagId, std::string isFactory)
{
    appendPendingStatements(groovedb::tagAssignment(std::move(entityId), std::move(tagId), std::move(isFactory)));
}

void SQLMidiConnection::queueRemoveTagFromGroove(std::string entityId, std::string tagId)
{
    appendPendingStatements(groovedb::tagRemoval(std::move(entityId), std::move(tagId)));
}

int SQLMidiConnection::tagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds,
                                           bool isFactory)
{
    const int queued = queueTagGroovesInFolders(std::move(folders), std::move(tagIds), isFactory);
    // A non-zero code from building the statements is returned without a run. Otherwise everything
    // pending runs, including what earlier calls have queued.
    return queued != 0 ? queued : runPendingSql(false);
}

int SQLMidiConnection::queueTagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds,
                                                bool isFactory)
{
    std::vector<PendingStatement> statements;
    const int code = groovedb::folderTagging(folders, tagIds, isFactory, statements);
    appendPendingStatements(std::move(statements));
    return code;
}

// The counterpart of tagGroovesInFolders, with the same rule: statements that could not be built
// are not followed by a run.
int SQLMidiConnection::untagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds)
{
    const int queued = queueUntagGroovesInFolders(std::move(folders), std::move(tagIds));
    return queued != 0 ? queued : runPendingSql(false);
}

int SQLMidiConnection::queueUntagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds)
{
    std::vector<PendingStatement> statements;
    const int code = groovedb::folderUntagging(folders, tagIds, statements);
    appendPendingStatements(std::move(statements));
    return code;
}

// An empty name queues nothing. The name is bound as a value, so a quote inside it needs no
// escaping.
void SQLMidiConnection::queueInsertKitPiece(std::string name)
{
    if (!name.empty())
        appendPendingStatement("INSERT into KITPIECES(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueInsertTimeSignature(std::string name)
{
    appendPendingStatement("INSERT into TIMESIGS(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueInsertFileName(std::string name)
{
    appendPendingStatement("INSERT into FILENAMES(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueInsertHeader(std::string name)
{
    appendPendingStatement("INSERT into HEADER(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueDeleteGroove(std::string entityId)
{
    appendDeleteById("MIDIENTITY", entityId);
}

void SQLMidiConnection::queueRenameGroove(std::string entityId, std::string name)
{
    buildUpdateStatement("MIDIENTITY", "Name", std::move(name), "ID", std::move(entityId));
}

const std::vector<ResultRow>& SQLMidiConnection::foregroundRows(const std::string& sql, std::vector<std::string> values,
                                                                uint64_t integerValues)
{
    return rowsAfter(runForeground(sql, std::move(values), integerValues));
}

const std::vector<ResultRow>& SQLMidiConnection::foregroundRows(const std::string& sql)
{
    return rowsAfter(runForeground(sql));
}

// lookups_ was handed the two prepared by-file queries in the constructor. They are members here
// so that deleteCachedQueries can drop them before the handle closes.
std::string SQLMidiConnection::findEntityIdByFile(const std::string& folderPath, const std::string& fileName)
{
    return lookups_.findEntityIdByFile(folderPath, fileName);
}

std::vector<std::string> SQLMidiConnection::getTagIdsByFile(const std::string& folderPath, const std::string& fileName)
{
    return lookups_.getTagIdsByFile(folderPath, fileName);
}

std::vector<std::string> SQLMidiConnection::getEntityTagIds(const std::string& entityId)
{
    return lookups_.getEntityTagIds(entityId);
}

std::string SQLMidiConnection::getEntityTimeSigId(const std::string& entityId)
{
    return lookups_.getEntityTimeSigId(entityId);
}

std::string SQLMidiConnection::getEntityTimeSigName(const std::string& entityId)
{
    return lookups_.getEntityTimeSigName(entityId);
}

IdNamePair SQLMidiConnection::getEntityResolution(const std::string& entityId)
{
    return lookups_.getEntityResolution(entityId);
}

std::string SQLMidiConnection::getEntityTempo(const std::string& entityId)
{
    return lookups_.getEntityTempo(entityId);
}

std::string SQLMidiConnection::getEntityIntensity(const std::string& entityId)
{
    return lookups_.getEntityIntensity(entityId);
}

std::vector<KitPieceInfo> SQLMidiConnection::getEntityKitPieces(const std::string& entityId)
{
    return lookups_.getEntityKitPieces(entityId);
}

std::string SQLMidiConnection::getEntityPowerHandId(const std::string& entityId)
{
    return lookups_.getEntityPowerHandId(entityId);
}

IdNamePair SQLMidiConnection::getEntityGenre(const std::string& entityId)
{
    return lookups_.getEntityGenre(entityId);
}

std::string SQLMidiConnection::getEntityHeaderId(const std::string& entityId)
{
    return lookups_.getEntityHeaderId(entityId);
}

MidiLibraryInfo SQLMidiConnection::getEntityLibrary(const std::string& entityId)
{
    // The order of the columns is a contract with libraryFromRow, which takes the row by position.
    // Because of the inner join, a groove whose library id matches no library gives no row, and so
    // an empty result, just like an unknown groove id.
    const auto& rows = lookups_.rowsForGroove("select library.id, library.name, library.FormattedName, library.path, "
                                              "library.version from MIDIENTITY join LIBRARY on libraryid = library.id "
                                              "where MIDIENTITY.id = ?",
                                              entityId);
    return rows.empty() ? MidiLibraryInfo() : groovedb::libraryFromRow(rows.front());
}

std::vector<MidiEntityInfo> SQLMidiConnection::getEntityInfosForIds(std::vector<std::string> ids)
{
    return details_.getEntityInfosForIds(ids);
}

MidiEntityInfo SQLMidiConnection::getEntityInfoById(const std::string& entityId)
{
    return details_.getEntityInfoById(entityId);
}

MidiEntityDetails SQLMidiConnection::getEntityInfo(std::string entityId)
{
    return details_.getEntityInfo(entityId);
}

bool SQLMidiConnection::isTagSetOnEntity(const std::string& entityId, const std::string& tagId)
{
    return details_.isTagSetOnEntity(entityId, tagId);
}

// Compares with the cached id of the tag, so the answer means something only once the default ids
// have been loaded or copied into this connection. The two methods below depend on it in the same
// way.
bool SQLMidiConnection::hasBeatTag(const std::string& entityId)
{
    return details_.isTagSetOnEntity(entityId, beatTagId);
}

bool SQLMidiConnection::hasShuffleTag(const std::string& entityId)
{
    return details_.isTagSetOnEntity(entityId, shuffleTagId);
}

bool SQLMidiConnection::hasStraightTag(const std::string& entityId)
{
    return details_.isTagSetOnEntity(entityId, straightTagId);
}

std::vector<FavoriteEntry> SQLMidiConnection::getFavoriteFiles(std::string libraryId)
{
    return details_.favoriteEntries("LIBRARY.Path", libraryId);
}

// Takes a library id as getFavoriteFiles does; the two differ only in passing on the library's
// name in place of its path.
std::vector<FavoriteEntry> SQLMidiConnection::getFavoriteFilesByLibraryName(std::string libraryId)
{
    return details_.favoriteEntries("LIBRARY.Name", libraryId);
}

std::vector<FavoriteEntry> SQLMidiConnection::getFavoriteFilesWithParents()
{
    return details_.getFavoriteFilesWithParents();
}

std::vector<std::string> SQLMidiConnection::getEndingHeaderIds()
{
    // The cached "Ending" tag id: empty until the default ids are loaded.
    return lookups_.getHeaderIdsOfTag(endingTagId);
}

std::vector<IdNamePair> SQLMidiConnection::getTimeSignatures()
{
    return filterValues_.getTimeSignatures();
}

std::vector<IdNamePair> SQLMidiConnection::getUsedTimeSignatures()
{
    return filterValues_.getUsedTimeSignatures();
}

std::vector<IdNamePair> SQLMidiConnection::getTimeSignaturesOfLibraries(std::vector<MidiLibraryInfo> libraryList)
{
    return filterValues_.getTimeSignaturesOfLibraries(libraryList);
}

// The libraries given are ignored: the list is not narrowed to them.
std::vector<KitPieceInfo> SQLMidiConnection::getKitPieces(std::vector<MidiLibraryInfo>)
{
    return filterValues_.getKitPieces();
}

std::vector<KitPieceInfo> SQLMidiConnection::loadKitPieces(const PieceMapping* mapping)
{
    return filterValues_.loadKitPieces(mapping);
}

// The queued pieces are written first, so that the load afterwards finds their rows. Anything else
// that is pending runs along with them.
void SQLMidiConnection::storeQueuedKitPieces(const PieceMapping* mapping)
{
    runPendingSql(false);
    filterValues_.loadKitPieces(mapping);
}

ValueRanges SQLMidiConnection::getValueRanges()
{
    return filterValues_.getValueRanges();
}

ValueRanges SQLMidiConnection::getValueRangesOfLibraries(std::vector<MidiLibraryInfo> libraryList)
{
    return filterValues_.getValueRangesOfLibraries(libraryList);
}

// Ends a background run before asking. queryTagGroups and getTags below do not, so a caller who
// must not disturb a run uses those.
std::vector<TagGroupInfo> SQLMidiConnection::getUsedTags()
{
    if (backgroundRunning.load(std::memory_order_acquire))
        interruptAndStopExecute();
    return filterValues_.queryTagGroups(true);
}

std::vector<TagGroupInfo> SQLMidiConnection::queryTagGroups(bool usedOnly)
{
    return filterValues_.queryTagGroups(usedOnly);
}

std::vector<TagGroupInfo> SQLMidiConnection::getTags()
{
    return filterValues_.getTags();
}

std::vector<IdNamePair> SQLMidiConnection::getResolutions()
{
    return filterValues_.getResolutions();
}

std::vector<IdNamePair> SQLMidiConnection::getUsedResolutions()
{
    return filterValues_.getUsedResolutions();
}

std::vector<IdNamePair> SQLMidiConnection::getGenres()
{
    return filterValues_.getGenres();
}

std::vector<IdNamePair> SQLMidiConnection::getUsedGenres()
{
    return filterValues_.getUsedGenres();
}

std::vector<TagInfo> SQLMidiConnection::getTagList()
{
    return filterValues_.getTagList();
}

std::vector<TagInfo> SQLMidiConnection::getUsedTagList()
{
    return filterValues_.getUsedTagList();
}

std::vector<KitPieceInfo> SQLMidiConnection::getUsedKitPieces()
{
    return filterValues_.getUsedKitPieces();
}

std::vector<KitPieceInfo> SQLMidiConnection::getUsedPowerHands()
{
    return filterValues_.getUsedPowerHands();
}

std::vector<MidiLibraryInfo> SQLMidiConnection::getLibraries()
{
    return filterValues_.getLibraries();
}

int32_t SQLMidiConnection::countEntitiesOfLibraryPath(const std::string& libraryPath)
{
    return filterValues_.countEntitiesOfLibraryPath(libraryPath);
}

int32_t SQLMidiConnection::countGrooves()
{
    return filterValues_.countGrooves();
}

int32_t SQLMidiConnection::countEntitiesInPathsLike(const std::string& text)
{
    return filterValues_.countEntitiesInPathsLike(text);
}

std::string SQLMidiConnection::findTimeSigIdByName(const std::string& name)
{
    return filterValues_.findTimeSigIdByName(name);
}

std::string SQLMidiConnection::findKitPieceIdByName(const std::string& name)
{
    return filterValues_.findKitPieceIdByName(name);
}

std::string SQLMidiConnection::findHeaderIdByName(const std::string& name)
{
    return filterValues_.findHeaderIdByName(name);
}

std::string SQLMidiConnection::findResolutionIdByGrid(uint32_t grid)
{
    return filterValues_.findResolutionIdByGrid(grid);
}

// Answers which filter values still lead to grooves. An empty filter is served from cached lists,
// any other from the groove index, and in both cases a background run is stopped first.
FilterIdSets SQLMidiConnection::getAvailableFilterIds(GrooveQuery filter)
{
    interruptAndStopExecute();
    const GrooveQuery checked = groovedb::checkedFilterIds(std::move(filter));
    if (groovedb::hasNoFilterIds(checked))
    {
        // The cached values answer the empty filter as long as nothing has
        // written to the database since they were read.
        if (!allFilterIdsStamp_.current(handle()))
        {
            // Read before the queries: a commit that falls between them makes this stamp outdated,
            // and the next call reads again. A stamp taken afterwards would hide such a commit
            // behind old values.
            const DatabaseChangeStamp::Reading before = DatabaseChangeStamp::read(handle());
            // Loaded first, because getAllFilterIds builds its sets from this member.
            libraries = getLibraries();
            allFilterIds = getAllFilterIds();
            allFilterIdsStamp_.mark(before);
        }
        return allFilterIds;
    }

    // One walk over the file's distinct documents for the six lists; the
    // batch marks the connection executing, so that an abort from another
    // thread interrupts a build of the index and waits for its end.
    beginBatch();
    // The shared pointer keeps this index alive while it is walked, even if indexes_ lets go of it
    // meanwhile.
    const std::shared_ptr<const groovedb::GrooveIndex> index = grooveIndex();
    // Without an index the sets stay empty, and endBatch still runs, so the connection is not left
    // marked as executing.
    FilterIdSets sets = index ? index->availableFilterIds(checked) : FilterIdSets();
    endBatch();
    return sets;
}

// Relies on libraries being current; it does not load them itself.
FilterIdSets SQLMidiConnection::getAllFilterIds()
{
    return filterValues_.getAllFilterIds(libraries);
}

// A search prepared earlier was built for the former order, so it is marked stale along with the
// change.
void SQLMidiConnection::setSortOrder(int column, int descending)
{
    SQLConnection::setSortOrder(column, descending);
    searchQueryStale = true;
}

std::string SQLMidiConnection::orderByClause(bool withRanking)
{
    return resultStatements_.orderByClause(withRanking);
}

std::string SQLMidiConnection::offsetClause()
{
    return resultStatements_.offsetClause();
}

std::string SQLMidiConnection::buildMatchText(GrooveQuery filter, int32_t skipGroup)
{
    return groovedb::matchText(std::move(filter), skipGroup);
}

// With inBackground set, the query may still be running on return, so its rows must not be read
// before the run has ended.
void SQLMidiConnection::queryRowsForIds(std::vector<std::string> ids, bool inBackground)
{
    resultStatements_.queryRowsForIds(ids, inBackground);
}

// Reads resultRows as the last query left them. It belongs after a query that selected the
// standard columns and before the next one replaces the rows.
std::vector<MidiEntityInfo> SQLMidiConnection::rowsToEntityInfos()
{
    return groovedb::entityInfosFromStandardRows(resultRows);
}

// Uses the same displayNames_ object that libraryFiles_ was given, so a library is named alike in
// both places.
std::string SQLMidiConnection::libraryDisplayName(std::string name, bool alreadyFormatted)
{
    return displayNames_.displayName(std::move(name), alreadyFormatted);
}
