// A statement run once, for callers that do not keep it prepared: its text
// values bound to parameters 1..n, executed on the caller's thread on the
// connection's handle and finalized.
#pragma once

#include <string>
#include <vector>

#include "database/ResultRow.h"

class SQLConnection;

namespace groovedb {

// SQLQuery::execute's answer: 0 when the statement ran to its end, else
// SQLite's result code. Rows go to rows when given, else nowhere; the text
// of a failure goes to failure when given.
int queryOnce(SQLConnection& connection, const std::string& sql, std::vector<std::string> values = {},
              std::vector<ResultRow>* rows = nullptr, std::string* failure = nullptr);

}  // namespace groovedb
