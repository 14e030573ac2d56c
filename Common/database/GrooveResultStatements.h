// The order and offset clauses of a groove database's result queries, from
// the connection's sort column, direction and row offset, and the query of
// the result rows of grooves given by id.
#pragma once

#include <functional>
#include <string>
#include <vector>

class ForegroundRows;

class GrooveResultStatements
{
public:
    // One statement with bound values run in the background, its rows to
    // the run's listener.
    using RunInBackground = std::function<void(const std::string& sql, std::vector<std::string> values)>;

    // The sort column (-1 none), the direction (0 ascending) and the row
    // offset are the connection's; foreground runs go through runs.
    GrooveResultStatements(const int& sortColumn, const int& sortDescending, const int& rowOffset,
                           ForegroundRows& runs, RunInBackground runInBackground);

    // " order by " the sort column's expression and direction, then with
    // ranking the keys TIMESIGDIFF DESC, PRIO DESC, TEMPODIFF ASC (tempo sorts
    // drop the tempo key, time-signature sorts the time-signature key). Empty
    // without ranking and sort column, and for columns outside the table.
    std::string orderByClause(bool withRanking) const;
    // " OFFSET n" while the row offset is above 0, else empty.
    std::string offsetClause() const;
    // Result rows of these grooves, ranked, to the run's listener; rows equal
    // in the ranking keys in the order of the ids.
    void queryRowsForIds(const std::vector<std::string>& ids, bool inBackground);

private:
    const int& sortColumn_;
    const int& sortDescending_;
    const int& rowOffset_;
    ForegroundRows& runs_;
    RunInBackground runInBackground_;
};
