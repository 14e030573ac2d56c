// The sort order a connection's result queries use, as the result list sets
// and reads it.
#pragma once

class ResultSortOrder
{
public:
    virtual ~ResultSortOrder() = default;

    // Stores the sort column (-1 none) and the direction (0 ascending).
    virtual void setSortOrder(int column, int descending) = 0;
    virtual int getSortColumn() const = 0;
    virtual int getSortDescending() const = 0;
};
