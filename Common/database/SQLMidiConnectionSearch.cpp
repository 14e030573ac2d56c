// The groove search: a filter becomes a ranked page of grooves, in the
// background for the browser or in the foreground as records; the listing of
// the grooves below chosen folders; every groove for the missing-file check.
#include <charconv>
#include <string>

#include "GrooveIds.h"
#include "GrooveRows.h"
#include "Log.h"
#include "SQLMidiConnection.h"
#include "SQLQuery.h"

namespace {

// Sort columns of MIDIENTITY itself (or none): the page is cut from the
// full-text hits before the display tables are joined.
bool sortsInsideTheHits(int sortColumn)
{
    switch (sortColumn)
    {
    case -1:
    case 0:
    case 3:
    case 4:
    case 5:
    case 8:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

// Distance from the reference tempo, and whether the groove is in the
// reference time signature; the parameters are bound in this order.
constexpr const char* kRankingColumns =
    "case when ? - tempo < 0 then tempo - ? else ? - tempo end as TEMPODIFF,"
    " case when MIDIENTITY.TimeSigID == ? then 1 else 0 end as TIMESIGDIFF";

}  // namespace

int SQLMidiConnection::runInBackground(const std::string& sql, std::vector<std::string> values)
{
    if (!idle.load(std::memory_order_acquire))
    {
        logError("Database %s: a query was refused while a background run is active\n", path.c_str());
        return kRefusedBusy;
    }
    setPendingStatement(sql, std::move(values));
    return runPendingSql(true);
}

std::string SQLMidiConnection::searchStatement(bool favoritesOnly, bool tempoRange)
{
    std::string sql = std::string("select ") + groovedb::kStandardColumns;
    if (sortsInsideTheHits(sortColumn))
    {
        sql += std::string(", coalesce(KITCOUNT.KitCount, 0), 0, 0 from (select MIDIENTITY.ID as entID, ")
               + kRankingColumns
               + " from ENT_FTS join MIDIENTITY on(MIDIENTITY.ID = ENT_FTS.RowID) where content match ?";
        if (favoritesOnly)
            sql += " and MIDIENTITY.Favorite = 1";
        if (tempoRange)
            sql += " and MIDIENTITY.tempo between ? and ?";
        sql += orderByClause(true);
        // Left joins keep the page whole: a groove without kit pieces (or a
        // display row) comes back instead of leaving the page short, which
        // the browser would take for the end of the results.
        sql += std::string(" limit ? offset ?) as FTS left join MIDIENTITY on(MIDIENTITY.ID=FTS.entID)"
                           " left join KITCOUNT on(KITCOUNT.EntID=FTS.entID)")
               + groovedb::kDisplayJoins;
        return sql;
    }
    sql += std::string(", coalesce(KITCOUNT.KitCount, 0), ") + kRankingColumns
           + " from (select rowid as eid from ent_fts where content match ?) as fts"
             " join MIDIENTITY on(MIDIENTITY.ID=fts.eid";
    if (favoritesOnly)
        sql += " and MIDIENTITY.Favorite = 1";
    if (tempoRange)
        sql += " and MIDIENTITY.tempo between ? and ?";
    sql += std::string(") left join KITCOUNT on(KITCOUNT.EntID=fts.eid)") + groovedb::kDisplayJoins
           + orderByClause(true) + " LIMIT ? OFFSET ?";
    return sql;
}

void SQLMidiConnection::searchGrooves(GrooveQuery filter, bool inBackground)
{
    // A tempo range applies only when both bounds read as integers.
    const auto readBound = [](const std::string& text, int64_t& value) {
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, value);
        return !text.empty() && result.ec == std::errc() && result.ptr == end;
    };
    int64_t minTempo = 0, maxTempo = 0;
    const bool tempoRange = !filter.minTempo.empty() && !filter.maxTempo.empty()
                            && readBound(filter.minTempo, minTempo) && readBound(filter.maxTempo, maxTempo);
    if (!tempoRange && (!filter.minTempo.empty() || !filter.maxTempo.empty()))
        logError("Database %s: tempo range '%s' to '%s' ignored\n", path.c_str(), filter.minTempo.c_str(),
                 filter.maxTempo.c_str());
    // The text is compared as well as the stale mark: a sort order or a
    // favourites switch changed without the mark still gets its statement.
    const std::string sql = searchStatement(filter.favoritesOnly, tempoRange);
    if (!searchQuery)
        searchQuery = std::make_unique<SQLQuery>(sql);
    else if (searchQueryStale || searchQuery->sqlText() != sql)
        searchQuery->setSql(sql);
    searchQueryStale = false;

    const std::string match = buildMatchText(filter, 9);
    std::vector<std::string> values {filter.tempo, filter.tempo, filter.tempo, filter.timeSigId, match};
    if (tempoRange)
    {
        values.push_back(std::to_string(minTempo));
        values.push_back(std::to_string(maxTempo));
    }
    values.push_back(std::to_string(rowLimit));
    values.push_back(std::to_string(rowOffset));
    searchQuery->setBindValues(std::move(values));
    if (inBackground)
        executeQueryAsync(searchQuery.get(), nullptr);
    else
        runQuery(searchQuery.get());
}

std::vector<MidiEntityInfo> SQLMidiConnection::searchGrooveRows(GrooveQuery filter, int limit)
{
    if (limit > 0)
        rowLimit = limit;
    clearResultRows();
    searchGrooves(std::move(filter), false);
    return rowsToEntityInfos();
}

void SQLMidiConnection::listFolderGrooves(GrooveQuery filter)
{
    std::string limit = limitClause();
    const std::string offset = offsetClause();
    if (limit.empty() && !offset.empty())
        limit = " LIMIT -1";   // SQLite takes an OFFSET only after a LIMIT
    std::vector<std::string> prefixes;
    for (const std::string& folder : filter.folderPaths)
    {
        if (folder.empty())
            logError("Database %s: an empty folder text lists no grooves\n", path.c_str());
        else
            prefixes.push_back(groovedb::folderPrefix(folder));
    }
    std::string restriction;
    if (!filter.folderPaths.empty())
    {
        restriction = prefixes.empty() ? " where 0"
                                       : " where MIDIENTITY.PathID in(select PATHS.ID from PATHS where "
                                             + groovedb::folderPrefixTest("PATHS.Path", 1, prefixes.size()) + ")";
    }
    // Ordered by id inside and out: pages neither repeat nor skip grooves.
    const std::string sql = std::string("select ") + groovedb::kStandardColumns
                            + ", 0, 0, 0 from (select * from MIDIENTITY" + restriction + " order by MIDIENTITY.ID"
                            + limit + offset + ") as MIDIENTITY" + groovedb::kDisplayJoins
                            + " order by MIDIENTITY.ID";
    runInBackground(sql, std::move(prefixes));
}

std::vector<MidiEntityInfo> SQLMidiConnection::getAllGrooveRows()
{
    const int code = runForeground(std::string("select ") + groovedb::kStandardColumns + " from MIDIENTITY"
                                   + groovedb::kDisplayJoins);
    if (code == kRefusedBusy)
        return {};
    return rowsToEntityInfos();
}
