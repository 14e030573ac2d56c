// Copying the tags of one version of a library onto another version of it in
// the same groove database.
#pragma once

#include <string>

class SQLConnection;

namespace groovedb {

// Copies, on a groove database's connection, the tags, genre and priority of
// every tagged groove of the source library onto the target library's groove
// at the same relative folder (below the "@" root folder) with the same file
// name, replacing the target's tags, and refreshes the target's search
// documents; one unit.
// False, with a log line and nothing changed, for ids that are no library
// ids or equal, a busy connection, folders without an "@" root, a source
// without tagged grooves or no corresponding groove.
bool copyLibraryTags(SQLConnection& connection, const std::string& sourceLibraryId,
                     const std::string& targetLibraryId);

}  // namespace groovedb
