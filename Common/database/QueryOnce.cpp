/*
 * Runs one statement through a temporary SQLQuery and passes back its result code.
 */
#include "database/QueryOnce.h"

#include <utility>

#include "database/SQLQuery.h"

namespace groovedb {

int queryOnce(SQLConnection& connection, const std::string& sql, std::vector<std::string> values,
              std::vector<ResultRow>* rows, std::string* failure)
{
    SQLQuery query(sql, std::move(values));
    const int code = query.execute(&connection, rows, nullptr);
    // The text is taken before query is destroyed; on success failure keeps its old content.
    if (code != 0 && failure != nullptr)
        *failure = query.failureText();
    return code;
}

}  // namespace groovedb
