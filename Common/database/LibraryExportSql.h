// The statements that write one library of the user's groove database, every
// row keeping its id, into a new groove database file attached as schema B,
// in the form the library merge (LibraryMergeSql.h) reads.
#pragma once

#include <string>
#include <vector>

#include "database/PendingSql.h"

namespace groovedb {

// In order, in one transaction: the emptied default rows of the new file
// first, then every referenced row before the rows that refer to it, then
// the fixed resolutions the library's grooves use none of. Parameter ?1 of
// the library's statements is its Path.
std::vector<PendingStatement> libraryExportStatements(const std::string& libraryPath);

}  // namespace groovedb
