// The groove search: a filter becomes a ranked page of grooves, in the
// background for the browser or in the foreground as records; the listing of
// the grooves below chosen folders; every groove for the missing-file check;
// the tap-rhythm match on the file's indexes.
//
// The page is chosen from the file's in-memory index (GrooveIndex), in the
// order of the search statement of the browser: the sort column, then the
// time signature match, the priority and the tempo distance, the join form
// (sorting by a display table) and the subquery form (by a MIDIENTITY
// column) alike; only the page's rows are then read, by id, in that order.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <string>

#include "database/FolderPrefix.h"
#include "database/GrooveQueryIds.h"
#include "database/IdArray.h"
#include "database/GrooveIndex.h"
#include "database/GrooveRows.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "database/SQLTaskThread.h"
#include "database/TapRhythmMatch.h"

namespace {

// Sort columns of MIDIENTITY itself (or none): the statement's subquery form,
// whose ranking columns read 0 in the rows.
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

// The rows of a page (a JSON array of ids) in its order: the standard row,
// the kit count (0 without kit pieces) and the two ranking columns.
std::string pageRowsStatement(bool withRankingValues)
{
    return std::string("select ") + groovedb::kStandardColumns + ", coalesce(KITCOUNT.KitCount, 0), "
           + (withRankingValues ? kRankingColumns : "0, 0")
           + " from json_each(?) as PAGE join MIDIENTITY on(MIDIENTITY.ID = PAGE.value)"
             " left join KITCOUNT on(KITCOUNT.EntID=MIDIENTITY.ID)"
           + groovedb::kDisplayJoins + " order by PAGE.key";
}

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

void SQLMidiConnection::runSearch(const GrooveQuery& filter, bool tempoRange, int64_t minTempo, int64_t maxTempo,
                                  int64_t limit, int64_t offset, int column, bool descending,
                                  SQLConnectionCallbackListener* target, std::vector<ResultRow>* rows)
{
    const std::shared_ptr<const groovedb::GrooveIndex> index = grooveIndex();
    if (!index)
        return;
    groovedb::SearchPageRequest request;
    request.filter = groovedb::checkedFilterIds(filter);
    request.sortColumn = column;
    request.descending = descending;
    request.tempoRange = tempoRange;
    request.minTempo = minTempo;
    request.maxTempo = maxTempo;
    request.limit = limit;
    request.offset = offset;
    std::shared_ptr<const std::vector<uint32_t>> ranks;
    if (column >= 0 && groovedb::GrooveIndex::sortExpression(column) != nullptr)
    {
        std::string error;
        ranks = index->sortOrder(handle(), column, error);
        if (!ranks)
            logError("Database %s: the order of sort column %d could not be read: %s\n", path.c_str(), column,
                     error.c_str());
    }
    const std::vector<int64_t> page = index->searchPage(request, ranks.get());
    if (page.empty())
        return;
    const bool rankingValues = !sortsInsideTheHits(column);
    const std::string sql = pageRowsStatement(rankingValues);
    if (!searchQuery)
        searchQuery = std::make_unique<SQLQuery>(sql);
    else if (searchQuery->sqlText() != sql)
        searchQuery->setSql(sql);
    std::vector<std::string> values;
    // The song's tempo and time signature id as numbers: a text would be
    // converted again for every row.
    uint64_t numeric = 0;
    if (rankingValues)
    {
        values = {filter.tempo, filter.tempo, filter.tempo, filter.timeSigId};
        numeric = 0xf;
    }
    values.push_back(groovedb::idArray(page));
    searchQuery->setBindValues(std::move(values), numeric);
    searchQuery->execute(this, rows, target);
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
    searchQueryStale = false;
    const int64_t limit = rowLimit;
    const int64_t offset = rowOffset;
    const int column = sortColumn;
    const bool descending = sortDescending != 0;
    SQLConnectionCallbackListener* target = runListener();
    if (!inBackground)
    {
        beginBatch();
        runSearch(filter, tempoRange, minTempo, maxTempo, limit, offset, column, descending, target, &resultRows);
        endBatch();
        return;
    }
    if (searchTask_)
    {
        searchTask_->join();
        searchTask_.reset();
    }
    // Set before the worker starts, so that an abort or a destructor that
    // comes first still waits for it.
    backgroundRunning.store(true, std::memory_order_release);
    executing.store(true, std::memory_order_release);
    searchTask_ = std::make_unique<SQLTaskThread>(
        *this, "sql search",
        [this, filter = std::move(filter), tempoRange, minTempo, maxTempo, limit, offset, column, descending, target] {
            runSearch(filter, tempoRange, minTempo, maxTempo, limit, offset, column, descending, target, nullptr);
        });
    if (!searchTask_->start())
    {
        logError("Database %s: the search could not start\n", path.c_str());
        searchTask_.reset();
        backgroundRunning.store(false, std::memory_order_release);
        executing.store(false, std::memory_order_release);
    }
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

void SQLMidiConnection::matchHitPatterns(float compareLength, int kickGroup, int snareGroup, int leadGroup,
                                         std::vector<std::vector<std::string>> patterns, int barCount,
                                         GrooveQuery filter, std::vector<RhythmMatch>& results, size_t maxResults)
{
    std::vector<HitPatternReading> readings(1);
    readings[0] = {compareLength, kickGroup, snareGroup, leadGroup, std::move(patterns), barCount, 0.0f, {}};
    matchHitPatternReadings(std::move(readings), std::move(filter), results, maxResults);
}

void SQLMidiConnection::matchHitPatternReadings(std::vector<HitPatternReading> readings, GrooveQuery filter,
                                                std::vector<RhythmMatch>& results, size_t maxResults)
{
    struct ExecutingMark
    {
        std::atomic<bool>& flag;
        explicit ExecutingMark(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
        ~ExecutingMark() { flag.store(false, std::memory_order_release); }
    } mark(executing);
    groovedb::matchRhythmReadings(*this, std::move(readings), std::move(filter), results,
                                  std::min(maxResults, kMaxRhythmMatches));
}
