/*
 * Parses a groove id text and queues its number for document rewriting.
 */
#include "database/FullTextRefresh.h"

#include "database/GrooveIds.h"

bool FullTextRefresh::addGroove(std::string_view id)
{
    int64_t value = 0;
    if (!groovedb::parseDecimalId(id, value))
        return false;
    grooveIds.push_back(value);
    return true;
}
