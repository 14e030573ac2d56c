/*
 * Builds the ordering and offset parts of result statements and runs the statement that lists
 * grooves for given ids, in the background or the foreground.
 */
#include "database/GrooveResultStatements.h"

#include <utility>

#include "database/ForegroundRows.h"
#include "database/GrooveIndex.h"
#include "database/GrooveRows.h"
#include "database/IdArray.h"

GrooveResultStatements::GrooveResultStatements(const int& sortColumn, const int& sortDescending,
                                               const int& rowOffset, ForegroundRows& runs,
                                               RunInBackground runInBackground)
    : sortColumn_(sortColumn),
      sortDescending_(sortDescending),
      rowOffset_(rowOffset),
      runs_(runs),
      runInBackground_(std::move(runInBackground))
{
}

std::string GrooveResultStatements::orderByClause(bool withRanking) const
{
    // Without ranking and without a chosen column there is nothing to order by.
    if (!withRanking && sortColumn_ == -1)
        return {};
    const char* expression = groovedb::GrooveIndex::sortExpression(sortColumn_);
    if (expression == nullptr)
        return {};
    std::string text = std::string(" order by ") + expression;
    if (sortColumn_ != -1)
        text += sortDescending_ != 0 ? " DESC" : " ASC";
    if (withRanking)
    {
        if (sortColumn_ != -1)
            text += ",";
        // Columns 3 and 7 each leave a ranking key out: 3 drops TEMPODIFF, 7 drops TIMESIGDIFF.
        if (sortColumn_ == 3)
            text += "TIMESIGDIFF DESC,PRIO DESC";
        else if (sortColumn_ == 7)
            text += "PRIO DESC, TEMPODIFF ASC";
        else
            text += " TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC";
    }
    return text;
}

std::string GrooveResultStatements::offsetClause() const
{
    // SQLite accepts OFFSET only after a LIMIT, so the text this is appended to must end with one.
    return rowOffset_ > 0 ? " OFFSET " + std::to_string(rowOffset_) : std::string();
}

void GrooveResultStatements::queryRowsForIds(const std::vector<std::string>& ids, bool inBackground)
{
    // Rows equal in the ranking keys come in the order of the ids (each id
    // once, at its first place): the rhythm ranking hands its ids nearest
    // first, and its order of equal distances is the one the browser keeps.
    std::string order = orderByClause(true);
    order += order.empty() ? " order by LISTED.place" : ", LISTED.place";
    // For the ids 5, 9, 5 the grouping gives 5 place 0 and 9 place 1. Ids without a groove fall
    // out at the join; a groove without a kit count stays, with 0. The two constant columns exist
    // because the ranking keys name them.
    const std::string sql = std::string("select ") + groovedb::kStandardColumns
                            + ", coalesce(KITCOUNT.KitCount, 0), 0 as tempoDiff, 0 as timesigDiff"
                              " from (select value as id, min(key) as place from json_each(?) group by value) as LISTED"
                              " join MIDIENTITY on(MIDIENTITY.ID = LISTED.id)"
                              " left join KITCOUNT on(KITCOUNT.EntID = MIDIENTITY.ID)"
                            + groovedb::kDisplayJoins + order;
    // The whole list is bound as one JSON value, so the statement text does not depend on how many
    // ids there are.
    std::vector<std::string> values {groovedb::checkedIdArray(ids, "groove")};
    if (inBackground)
        runInBackground_(sql, std::move(values));
    else
        runs_.foregroundRows(sql, std::move(values), 0);
}
