/*
 * Fits the sounds catalogue onto the base connection: opening, closing and cloning, the schema
 * steps, and the reads of libraries and tag groups. Small lookups build a temporary SQLQuery and
 * execute it on the calling thread, while schema statements and tag lists go through the base's
 * foreground or pending runs. beginTransaction and commitTransaction form the batch that a query's
 * worker opens and ends around its execution. The cached queries hold statements on the handle, so
 * close and the destructor stop running work first, then drop the queries, and close the handle
 * last.
 */
#include "database/SQLSoundsConnection.h"

#include <sqlite3.h>

#include "foundation/Log.h"
#include "database/SQLCallbacks.h"
#include "database/SQLQuery.h"
#include "database/SoundsSchema.h"

SQLSoundsConnection::SQLSoundsConnection(std::string databasePath) : SQLConnection(std::move(databasePath), nullptr)
{
}

SQLSoundsConnection::~SQLSoundsConnection()
{
    abortAndWait();
    // The worker calls this class's batch hooks: it must end while the whole
    // object still exists.
    finishExecuteThread();
    // The queries go before the handle: sqlite3_close answers SQLITE_BUSY and leaves the
    // connection open while a prepared statement on it is not finalized.
    filterListQuery.reset();
    searchQuery.reset();
    queryQueue.clear();
    if (handle() != nullptr)
        closeHandle();
}

int SQLSoundsConnection::open(int readOnly, int kind, bool skipIntegrityCheck)
{
    // Checked before the base opens anything, so a refusal leaves no handle behind.
    if (refuseWithoutFullText("sounds database"))
        return SQLITE_ERROR;
    return SQLConnection::open(readOnly, kind, skipIntegrityCheck);
}

int SQLSoundsConnection::close()
{
    stopQuery();
    filterListQuery.reset();
    searchQuery.reset();
    queryQueue.clear();
    return SQLConnection::close();
}

std::unique_ptr<SQLSoundsConnection> SQLSoundsConnection::cloneConnection(bool queryOnly)
{
    auto copy = std::make_unique<SQLSoundsConnection>(path);
    const int code = copy->open(0, queryOnly ? 1 : 0, true);
    if (code != SQLITE_OK)
    {
        logError("Cannot open a second connection to %s (%i)\n", path.c_str(), code);
        return nullptr;
    }
    // Shared only after a successful open; a copy that failed to open is destroyed on the return
    // above.
    copy->shareStateFrom(*this);
    return copy;
}

std::unique_ptr<SQLConnection> SQLSoundsConnection::clone(int queryOnly)
{
    return cloneConnection(queryOnly != 0);
}

void SQLSoundsConnection::shareStateFrom(const SQLSoundsConnection& other)
{
    // Only the two copies are skipped for a call with itself; the listener registration below
    // still happens.
    if (&other != this)
    {
        nextListener = other.nextListener;
        libraries = other.libraries;
    }
    setUpdateListener(this);
}

void SQLSoundsConnection::waitForQueries()
{
    if (searchQuery)
        searchQuery->waitUntilDone();
}

// Runs ------------------------------------------------------------------------

int SQLSoundsConnection::executeNow()
{
    return executePendingSql();
}

int SQLSoundsConnection::stopQuery()
{
    return abortAndWait();
}

void SQLSoundsConnection::beginTransaction()
{
    // Cleared before the transaction opens, so that an abort meant for earlier work is not still
    // set when this batch starts.
    abortRequested.store(false, std::memory_order_release);
    openBatchTransaction();
}

void SQLSoundsConnection::commitTransaction()
{
    commitBatchTransaction();
    abortRequested.store(false, std::memory_order_release);
    // Statements queued meanwhile stay queued for the next run: a commit of
    // a search must not drop a caller's tag edits.
    finishExecution();
}

int SQLSoundsConnection::beginBatch()
{
    beginTransaction();
    return 0;
}

void SQLSoundsConnection::endBatch()
{
    commitTransaction();
}

std::vector<std::string> SQLSoundsConnection::firstColumn(const std::string& sql, std::vector<std::string> values)
{
    clearResultRows();
    SQLQuery query(sql, std::move(values));
    std::vector<ResultRow> rows;
    query.execute(this, &rows, nullptr);
    std::vector<std::string> column;
    // A row without values adds an empty string, so the result keeps one entry per row.
    for (const ResultRow& row : rows)
        column.push_back(row.values.empty() ? std::string() : row.values[0]);
    return column;
}

std::string SQLSoundsConnection::firstValue(const std::string& sql, std::vector<std::string> values)
{
    std::vector<std::string> column = firstColumn(sql, std::move(values));
    // An empty result therefore means either no row or an empty first column; callers that look up
    // ids take it as not found.
    return column.empty() ? std::string() : column.front();
}

void SQLSoundsConnection::runPrepared(const std::string& sql, std::vector<std::string> values)
{
    SQLQuery query(sql, std::move(values));
    query.execute(this, nullptr, nullptr);
}

// Schema --------------------------------------------------------------------------

int SQLSoundsConnection::createSchema()
{
    return createSchemaTables(soundsschema::soundsTables());
}

int SQLSoundsConnection::insertDefaults()
{
    int code = 0;
    for (const std::string& sql : soundsschema::defaultRowRuns())
        code = runForeground(sql);
    return code;
}

int SQLSoundsConnection::createTriggers()
{
    return runForeground(soundsschema::deleteTriggerSql());
}

int SQLSoundsConnection::writeUserVersion()
{
    return exec("PRAGMA user_version = " + std::to_string(soundsschema::kSchemaVersion));
}

int SQLSoundsConnection::rebuildFullTextIndex()
{
    // One run: readers keep the old documents until it commits, and a
    // failure leaves them as they were.
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    suppressCallbacks.store(true, std::memory_order_release);
    // The order matters: rel_fts is filled from the distinct contents of ent_fts, so the new
    // documents must be in place first. The 'optimize' inserts add no row; they are FTS commands
    // that merge the index into one compact structure.
    setPendingSql("delete from ent_fts;");
    appendPendingSql(soundsschema::documentInsertSql());
    appendPendingSql("insert into ent_fts(ent_fts) values ('optimize');");
    appendPendingSql("delete from rel_fts;");
    appendPendingSql("insert into rel_fts (content) select distinct content from ent_fts;");
    appendPendingSql("insert into rel_fts(rel_fts) values ('optimize');");
    return runPendingSql(false);
}

// Libraries and tag groups ------------------------------------------------------

void SQLSoundsConnection::refreshLibraries()
{
    logErrors.store(false, std::memory_order_release);
    libraries = getLibraries();
    // Ends as true whatever it was before the call.
    logErrors.store(true, std::memory_order_release);
}

std::vector<LibraryEntry> SQLSoundsConnection::getLibraries()
{
    std::vector<LibraryEntry> list;
    SQLQuery libraries("SELECT ID, LibID, FormattedName, Path, Version FROM LIBRARY order by FormattedName");
    std::vector<ResultRow> rows;
    libraries.execute(this, &rows, nullptr);
    // Prepared once and rebound for each library without a version, instead of a new statement per
    // row.
    SQLQuery content("SELECT ID from SOUNDENTITY where LibraryID = ? limit 1");
    for (const ResultRow& row : rows)
    {
        if (row.values.size() < 5)
            continue;
        LibraryEntry entry;
        entry.id = row.values[0];
        entry.name = row.values[1];
        entry.formattedName = row.values[2];
        entry.path = row.values[3];
        entry.version = row.values[4];
        // A version alone counts as having content. Without one the sounds decide: an empty
        // version and one SOUNDENTITY row give noVersion true and hasGrooves true; an empty
        // version and no row give true and false.
        entry.noVersion = entry.version.empty();
        entry.hasGrooves = !entry.noVersion;
        if (entry.noVersion)
        {
            content.setBindText(entry.id);
            std::vector<ResultRow> found;
            content.execute(this, &found, nullptr);
            entry.hasGrooves = !found.empty();
        }
        list.push_back(std::move(entry));
    }
    return list;
}

const LibraryEntry* SQLSoundsConnection::findLibraryByKey(const std::string& libId) const
{
    for (const LibraryEntry& entry : libraries)
    {
        // getLibraries stores the LibID in name, so this compares keys, not display names. The
        // returned pointer points into the cached list and is valid only until refreshLibraries
        // replaces that list.
        if (entry.name == libId)
            return &entry;
    }
    return nullptr;
}

namespace {

// Groups from rows ordered by group id: (tag id, tag name, group id, group
// name), or with factory flags (tag id, name, IsFactory, group id, name,
// IsFactory).
std::vector<TagGroupRecord> tagGroupsOfRows(const std::vector<ResultRow>& rows, bool withFactoryFlags)
{
    const size_t needed = withFactoryFlags ? 6 : 4;
    std::vector<TagGroupRecord> groups;
    for (const ResultRow& row : rows)
    {
        if (row.values.size() < needed)
            continue;
        const std::string& groupId = row.values[withFactoryFlags ? 3 : 2];
        // Only the last group is compared, so the rows must arrive ordered by group id: ids 1, 1,
        // 2 give two groups, but 1, 2, 1 would give three, with group 1 split.
        if (groups.empty() || groups.back().id != groupId)
        {
            TagGroupRecord group;
            group.id = groupId;
            group.name = row.values[withFactoryFlags ? 4 : 3];
            group.isFactory = withFactoryFlags && row.values[5] == "1";
            groups.push_back(std::move(group));
        }
        TagRecord tag;
        tag.id = row.values[0];
        tag.name = row.values[1];
        tag.isFactory = withFactoryFlags && row.values[2] == "1";
        groups.back().tags.push_back(std::move(tag));
    }
    return groups;
}

}  // namespace

std::vector<TagGroupRecord> SQLSoundsConnection::getTagGroups(bool onlyUsed)
{
    // Running work is stopped first, so the list query does not have to compete with a search for
    // the connection.
    interruptAndStopExecute();
    std::string sql = "select distinct TAGS.ID, TAGS.Name, TAGGROUP.ID,TAGGROUP.Name"
                      " from TAGS"
                      " join TAGGROUP on(TAGGROUP.ID=TAGS.GroupID)";
    if (onlyUsed)
        sql += " where TAGS.ID IN(select distinct tagid from rel_ent_tags)";
    // The group id comes first in the order because tagGroupsOfRows relies on it; the name then
    // sorts the tags inside a group.
    sql += " order by taggroup.ID, tags.name;";
    return tagGroupsOfRows(rowsAfter(runForeground(sql)), false);
}

std::vector<TagGroupRecord> SQLSoundsConnection::getTagTree()
{
    const int code = runForeground("select TAGS.ID, TAGS.Name, TAGS.IsFactory, TAGGROUP.ID,TAGGROUP.Name, TAGGROUP.IsFactory"
                         " from TAGS"
                         " join TAGGROUP on(TAGGROUP.ID=TAGS.GroupID)"
                         " order by taggroup.ID;");
    return tagGroupsOfRows(rowsAfter(code), true);
}
