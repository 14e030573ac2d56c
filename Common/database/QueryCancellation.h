// The flag that holds back the rows of a connection's queries, as the end of
// a search sets it from the thread that finished the search.
#pragma once

class QueryCancellation
{
public:
    // While set, queries on this connection deliver no rows: the end of a
    // search sets it so that a late row cannot reach a finished result list;
    // the provider's idle step clears it.
    virtual void setCancelled(bool cancelled) = 0;

protected:
    ~QueryCancellation() = default;
};
