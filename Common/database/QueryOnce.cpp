#include "database/QueryOnce.h"

#include <utility>

#include "database/SQLQuery.h"

namespace groovedb {

int queryOnce(SQLConnection& connection, const std::string& sql, std::vector<std::string> values,
              std::vector<ResultRow>* rows)
{
    SQLQuery query(sql, std::move(values));
    return query.execute(&connection, rows, nullptr);
}

}  // namespace groovedb
