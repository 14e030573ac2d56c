// The statements that change library rows, tag groups, tags and their
// assignments to grooves, as a connection queues them among its pending
// statements. Names, paths and versions are bound as texts; ids are bound as
// integers once they have passed the decimal-id check, and a value that fails
// it is logged and gives no statement.
#pragma once

#include <string>
#include <vector>

#include "database/PendingSql.h"

namespace groovedb {

// Creates the library row (Name and Path both the library text) or updates
// its version (unless empty) and its display name.
std::vector<PendingStatement> libraryUpsertStatements(const std::string& library, std::string version,
                                                      const std::string& displayName);
// None for an empty name.
std::vector<PendingStatement> tagGroupInsert(std::string groupName, bool isFactory);
// Only when the group exists when the statement runs; none for an empty name.
std::vector<PendingStatement> tagInsert(std::string tagName, std::string groupName, bool isFactory);
// User edits (PendingStatement::edit) of one groove's tags; isFactory "0" or
// "1".
std::vector<PendingStatement> tagAssignment(std::string entityId, std::string tagId, std::string isFactory);
std::vector<PendingStatement> tagRemoval(std::string entityId, std::string tagId);
// Tags (or untags) every groove whose folder lies below one of the folder
// texts (a case-sensitive path prefix ending on a folder boundary) into
// statements; empty folder texts are logged and left out. SQLITE_MISUSE,
// with nothing added, for a tag id that is no decimal id, else 0.
int folderTagging(const std::vector<std::string>& folders, const std::vector<std::string>& tagIds, bool isFactory,
                  std::vector<PendingStatement>& statements);
int folderUntagging(const std::vector<std::string>& folders, const std::vector<std::string>& tagIds,
                    std::vector<PendingStatement>& statements);

}  // namespace groovedb
