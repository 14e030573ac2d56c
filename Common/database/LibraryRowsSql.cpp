#include "database/LibraryRowsSql.h"

#include <sqlite3.h>

#include <cstdint>
#include <utility>

#include "database/FolderPrefix.h"
#include "database/GrooveIds.h"
#include "database/IdArray.h"
#include "foundation/Log.h"

namespace groovedb {

namespace {

// Bit masks of PendingStatement::integerValues.
constexpr uint64_t kFirstTwoValues = 3u;
constexpr uint64_t kFirstThreeValues = 7u;

const char* factoryFlag(bool isFactory)
{
    return isFactory ? "1" : "0";
}

// The folder texts as bound whole-folder prefixes; empty ones are logged and
// left out.
std::vector<std::string> folderPrefixes(const std::vector<std::string>& folders, const char* what)
{
    std::vector<std::string> prefixes;
    for (const std::string& folder : folders)
    {
        if (folder.empty())
            logError("Ignoring an empty folder when %s\n", what);
        else
            prefixes.push_back(folderPrefix(folder));
    }
    return prefixes;
}

}  // namespace

std::vector<PendingStatement> libraryUpsertStatements(const std::string& library, std::string version,
                                                      const std::string& displayName)
{
    std::vector<PendingStatement> statements;
    if (version.empty())
        version = "0";   // for a new row only
    else
        statements.push_back({"UPDATE LIBRARY set Version=? where Path=?;", {version, library}, true, 0, 0});
    statements.push_back({"UPDATE LIBRARY set FormattedName=? where Path=?;", {displayName, library}, true, 0, 0});
    // Ignored (unique Path) when the row exists.
    statements.push_back({"INSERT into LIBRARY(Name,FormattedName,Path,Version) values(?,?,?,?);",
                          {library, displayName, library, version},
                          true,
                          0,
                          0});
    return statements;
}

std::vector<PendingStatement> tagGroupInsert(std::string groupName, bool isFactory)
{
    if (groupName.empty())
        return {};
    return {boundStatement(std::string("INSERT into TAGGROUP(Name, IsFactory) values(?, ") + factoryFlag(isFactory)
                               + ");",
                           {std::move(groupName)})};
}

std::vector<PendingStatement> tagInsert(std::string tagName, std::string groupName, bool isFactory)
{
    if (tagName.empty() || groupName.empty())
        return {};
    // A tag without its group would get GroupID NULL, escape the unique
    // (Name, GroupID) and belong to no group in any list: no group, no tag.
    return {boundStatement(std::string("INSERT into TAGS(Name, GroupID, IsFactory) select ?, ID, ")
                               + factoryFlag(isFactory) + " from TAGGROUP where Name = ?;",
                           {std::move(tagName), std::move(groupName)})};
}

std::vector<PendingStatement> tagAssignment(std::string entityId, std::string tagId, std::string isFactory)
{
    if (entityId.empty() || tagId.empty())
    {
        logError("Trying to insert to REL_ENT_TAGS with EntID: %s and TagID: %s \n", entityId.c_str(), tagId.c_str());
        return {};
    }
    if (!isDecimalId(entityId) || !isDecimalId(tagId) || (isFactory != "0" && isFactory != "1"))
    {
        logError("Not a groove id, tag id and factory flag: '%s', '%s', '%s'\n", entityId.c_str(), tagId.c_str(),
                 isFactory.c_str());
        return {};
    }
    int64_t document = 0;
    parseDecimalId(entityId, document);
    return {editStatement("INSERT into REL_ENT_TAGS(EntID,TagID,IsFactory) values(?,?,?);",
                          {std::move(entityId), std::move(tagId), std::move(isFactory)}, kFirstThreeValues,
                          document)};
}

std::vector<PendingStatement> tagRemoval(std::string entityId, std::string tagId)
{
    if (!isDecimalId(entityId) || !isDecimalId(tagId))
    {
        logError("Not a groove id and tag id: '%s', '%s'\n", entityId.c_str(), tagId.c_str());
        return {};
    }
    int64_t document = 0;
    parseDecimalId(entityId, document);
    return {editStatement("DELETE from REL_ENT_TAGS where EntID = ? and TagID = ?;",
                          {std::move(entityId), std::move(tagId)}, kFirstTwoValues, document)};
}

int folderTagging(const std::vector<std::string>& folders, const std::vector<std::string>& tagIds, bool isFactory,
                  std::vector<PendingStatement>& statements)
{
    for (const std::string& tagId : tagIds)
    {
        if (tagId.empty())
        {
            logError("ERROR: Inserting into REL_ENT_TAGS with empty TagID \n");
            return SQLITE_MISUSE;
        }
        if (!isDecimalId(tagId))
        {
            logError("Not a tag id: '%s'\n", tagId.c_str());
            return SQLITE_MISUSE;
        }
    }
    const std::vector<std::string> prefixes = folderPrefixes(folders, "tagging folders");
    if (!prefixes.empty() && !tagIds.empty())
    {
        std::vector<std::string> values {idArray(tagIds)};
        values.insert(values.end(), prefixes.begin(), prefixes.end());
        statements.push_back(editStatement(
            std::string("INSERT into REL_ENT_TAGS(EntID, TagID, IsFactory) select MIDIENTITY.ID, TAGS.ID, ")
                + factoryFlag(isFactory)
                + " from MIDIENTITY join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                  " join TAGS on(TAGS.ID in(select value from json_each(?1))) where "
                + folderPrefixTest("PATHS.Path", 2, prefixes.size()) + ";",
            std::move(values), 0, 0));
    }
    return 0;
}

int folderUntagging(const std::vector<std::string>& folders, const std::vector<std::string>& tagIds,
                    std::vector<PendingStatement>& statements)
{
    const std::vector<std::string> ids = decimalIds(tagIds, "tag");
    if (ids.size() != tagIds.size())
        return SQLITE_MISUSE;
    const std::vector<std::string> prefixes = folderPrefixes(folders, "untagging folders");
    if (!prefixes.empty() && !ids.empty())
    {
        std::vector<std::string> values {idArray(ids)};
        values.insert(values.end(), prefixes.begin(), prefixes.end());
        statements.push_back(editStatement("DELETE from REL_ENT_TAGS where TagID in(select value from json_each(?1))"
                                           " and EntID in(select MIDIENTITY.ID from MIDIENTITY join PATHS"
                                           " on(PATHS.ID = MIDIENTITY.PathID) where "
                                               + folderPrefixTest("PATHS.Path", 2, prefixes.size()) + ");",
                                           std::move(values), 0, 0));
    }
    return 0;
}

}  // namespace groovedb
