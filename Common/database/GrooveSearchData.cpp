#include "database/GrooveSearchData.h"

#include <algorithm>
#include <charconv>

#include "database/FullTextDocument.h"
#include "database/FolderPrefix.h"
#include "database/IdArray.h"
#include "foundation/Log.h"
#include "database/QueryOnce.h"
#include "database/ResultRow.h"
#include "database/SQLConnection.h"

namespace {

// The one row of RANGES from all grooves. Each bound is read on its own,
// from its column's sort index where there is one: the values of one pass
// over the grooves (min and max skip NULLs either way).
constexpr const char* kValueRangesRefill =
    "delete from RANGES;"
    "insert into RANGES(minIntensity,maxIntensity,minIntensity2,maxIntensity2,minTempo,maxTempo) select"
    " (select min(Intensity) from MIDIENTITY), (select max(Intensity) from MIDIENTITY),"
    " (select min(Intensity2) from MIDIENTITY), (select max(Intensity2) from MIDIENTITY),"
    " (select min(Tempo) from MIDIENTITY), (select max(Tempo) from MIDIENTITY);";

// The documents of one library (parameter 1 its path) in a full-text table
// T: every document names its library ("l" and the id), and only its own.
std::string libraryDocuments(const char* table)
{
    return std::string("main.LIBRARY L cross join main.") + table + " T on(T." + table + " match 'l' || L.ID)"
           + " where L.Path=?1";
}

// rel_fts, RANGES and KITCOUNT follow ent_fts and the base tables in full.
void appendDerivedTables(SQLConnection& connection)
{
    connection.appendPendingSql("delete from rel_fts;");
    connection.appendPendingSql("insert into rel_fts (content) select distinct content from ent_fts;");
    connection.appendPendingSql("insert into rel_fts(rel_fts) values ('optimize');");
    connection.appendPendingSql(kValueRangesRefill);
    connection.appendPendingSql("delete from KITCOUNT;");
    connection.appendPendingSql(
        "insert into KITCOUNT(EntID,KitCount) select REL_ENT_KITS.EntID as EntID, count(REL_ENT_KITS.EntID) as "
        "KitCount from REL_ENT_KITS group by EntID;");
}

}  // namespace

PendingStatement GrooveSearchData::libraryDistinctDocumentsRemoval(const std::string& libraryPath)
{
    return boundStatement("delete from main.rel_fts where docid in (select T.docid from " + libraryDocuments("rel_fts")
                              + ");",
                          {libraryPath});
}

std::vector<PendingStatement> GrooveSearchData::librarySearchDataStatements(const std::string& libraryPath)
{
    // Identical to the full rebuild for these grooves; the full-text tables
    // are left unoptimised, which changes how their index is laid out, not
    // what it finds.
    return {
        boundStatement(groovedb::documentInsertSql("me.libraryid = (select ID from main.LIBRARY where Path = ?1)"),
                       {libraryPath}),
        boundStatement("insert into main.rel_fts(content) select distinct T.content from " + libraryDocuments("ent_fts")
                           + ";",
                       {libraryPath}),
        boundStatement("insert into main.KITCOUNT(EntID,KitCount) select K.EntID, count(K.EntID) from main.LIBRARY L"
                       " cross join main.MIDIENTITY M on(M.LibraryID=L.ID) cross join main.REL_ENT_KITS K"
                       " on(K.EntID=M.ID) where L.Path=?1 group by K.EntID;",
                       {libraryPath}),
        plainStatement(kValueRangesRefill),
    };
}

int GrooveSearchData::runQuietly()
{
    // One run, one savepoint: readers keep the old documents until it
    // commits, and a failure leaves them as they were.
    connection_.suppressCallbacks.store(true, std::memory_order_release);
    const int code = connection_.runPendingSql(false);
    if (code == SQLConnection::kRefusedBusy)
        connection_.suppressCallbacks.store(false, std::memory_order_release);
    return code;
}

int GrooveSearchData::rebuild()
{
    if (!connection_.idle.load(std::memory_order_acquire))
    {
        logError("Database %s: the search data is not rebuilt while a background run is active\n",
                 connection_.filePath().c_str());
        return SQLConnection::kRefusedBusy;
    }
    connection_.setPendingSql("delete from ent_fts;");
    connection_.appendPendingSql(groovedb::documentInsertSql(""));
    connection_.appendPendingSql("insert into ent_fts(ent_fts) values ('optimize');");
    appendDerivedTables(connection_);
    return runQuietly();
}

int GrooveSearchData::refresh(FullTextRefresh changes)
{
    if (!connection_.idle.load(std::memory_order_acquire))
    {
        logError("Database %s: the search data is not refreshed while a background run is active\n",
                 connection_.filePath().c_str());
        return SQLConnection::kRefusedBusy;
    }
    std::vector<int64_t> ids = std::move(changes.grooveIds);
    std::vector<std::string> prefixes;
    for (const std::string& folder : changes.folderPrefixes)
    {
        if (folder.empty())
            logError("Database %s: an empty folder names no grooves to refresh\n", connection_.filePath().c_str());
        else
            prefixes.push_back(groovedb::folderPrefix(folder));
    }
    if (!prefixes.empty())
    {
        const size_t count = prefixes.size();
        std::vector<ResultRow> rows;
        groovedb::queryOnce(connection_,
                            "select MIDIENTITY.ID from MIDIENTITY join PATHS on(PATHS.ID=MIDIENTITY.PathID) where "
                                + groovedb::folderPrefixTest("PATHS.Path", 1, count),
                            std::move(prefixes), &rows);
        for (const ResultRow& row : rows)
        {
            const std::string& text = row.values.at(0);
            int64_t id = 0;
            if (std::from_chars(text.data(), text.data() + text.size(), id).ec == std::errc())
                ids.push_back(id);
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::string idList = groovedb::idArray(ids);

    connection_.setPendingStatement("delete from ent_fts where docid in (select value from json_each(?));", {idList});
    connection_.appendPendingStatement(groovedb::documentInsertSql("me.id in (select value from json_each(?))"),
                                       {idList});
    appendDerivedTables(connection_);
    return runQuietly();
}
