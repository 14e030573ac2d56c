// Queued changes of library rows, tag groups, tags and their assignments to
// grooves, the name tables, and the deletion and renaming of grooves. Names,
// paths and versions are bound as texts; ids are bound as integers once they
// have passed the decimal-id check.
#include <sqlite3.h>

#include "database/FolderPrefix.h"
#include "database/GrooveIds.h"
#include "database/IdArray.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"

namespace {

// Bit masks of PendingStatement::integerValues.
constexpr uint64_t kFirstTwoValues = 3u;
// Bit 0 stands for the first bound value, bit 1 for the second and so on: 3 is binary 11 and
// covers two values, 7 is binary 111 and covers three. A statement that gains or loses an id needs
// its mask changed with it.
constexpr uint64_t kFirstThreeValues = 7u;

// The result is spliced into the SQL text instead of being bound, which works because it can only
// be one of two fixed literals.
const char* factoryFlag(bool isFactory)
{
    return isFactory ? "1" : "0";
}

}  // namespace

// The updates come before the insert so that one list serves both cases. For a known path the
// updates change the row and the insert has no effect; for a new path the updates match nothing
// and the insert creates the row.
std::vector<PendingStatement> SQLMidiConnection::libraryUpsertStatements(const std::string& library,
                                                                         std::string version)
{
    std::vector<PendingStatement> statements;
    // An empty version means "leave it alone": no version update is added, so an existing row
    // keeps the version it has, while a new row starts with "0". With version "2" the list has
    // three statements, with an empty one two.
    if (version.empty())
        version = "0";   // for a new row only
    else
        statements.push_back({"UPDATE LIBRARY set Version=? where Path=?;", {version, library}, true, 0, 0});
    const std::string displayName = libraryDisplayName(library, false);
    statements.push_back({"UPDATE LIBRARY set FormattedName=? where Path=?;", {displayName, library}, true, 0, 0});
    // Ignored (unique Path) when the row exists.
    statements.push_back({"INSERT into LIBRARY(Name,FormattedName,Path,Version) values(?,?,?,?);",
                          {library, displayName, library, version},
                          true,
                          0,
                          0});
    return statements;
}

void SQLMidiConnection::queueLibraryUpsert(std::string library, std::string version)
{
    // Path is the key that both updates search by, so without one there is no row to address and
    // nothing is queued.
    if (library.empty())
        return;
    for (PendingStatement& statement : libraryUpsertStatements(library, std::move(version)))
        pendingSql.append(std::move(statement));
}

// The group has to be queued first: the tag's insert looks up the group's ID by name when it runs,
// and for a new group it would find no row in the opposite order. The name is copied for the first
// call and moved only in the second.
void SQLMidiConnection::addTagGroupWithTag(std::string groupName, std::string tagName, bool isFactory)
{
    queueInsertTagGroup(groupName, isFactory);
    queueInsertTag(std::move(tagName), std::move(groupName), isFactory);
}

void SQLMidiConnection::queueInsertTagGroup(std::string groupName, bool isFactory)
{
    if (groupName.empty())
        return;
    appendPendingStatement(std::string("INSERT into TAGGROUP(Name, IsFactory) values(?, ") + factoryFlag(isFactory)
                               + ");",
                           {std::move(groupName)});
}

void SQLMidiConnection::queueInsertTag(std::string tagName, std::string groupName, bool isFactory)
{
    if (tagName.empty() || groupName.empty())
        return;
    // A tag without its group would get GroupID NULL, escape the unique
    // (Name, GroupID) and belong to no group in any list: no group, no tag.
    appendPendingStatement(std::string("INSERT into TAGS(Name, GroupID, IsFactory) select ?, ID, ")
                               + factoryFlag(isFactory) + " from TAGGROUP where Name = ?;",
                           {std::move(tagName), std::move(groupName)});
}

void SQLMidiConnection::queueAddTagToGroove(std::string entityId, std::string tagId, std::string isFactory)
{
    if (entityId.empty() || tagId.empty())
    {
        logError("Trying to insert to REL_ENT_TAGS with EntID: %s and TagID: %s \n", entityId.c_str(), tagId.c_str());
        return;
    }
    // The factory flag arrives as text here and is bound as an integer like the two ids, so
    // nothing but "0" or "1" is accepted.
    if (!groovedb::isDecimalId(entityId) || !groovedb::isDecimalId(tagId) || (isFactory != "0" && isFactory != "1"))
    {
        logError("Not a groove id, tag id and factory flag: '%s', '%s', '%s'\n", entityId.c_str(), tagId.c_str(),
                 isFactory.c_str());
        return;
    }
    // The number is parsed before the statement is built, because the id string is moved away
    // there.
    int64_t document = 0;
    groovedb::parseDecimalId(entityId, document);
    appendEditStatement("INSERT into REL_ENT_TAGS(EntID,TagID,IsFactory) values(?,?,?);",
                        {std::move(entityId), std::move(tagId), std::move(isFactory)}, kFirstThreeValues, document);
}

void SQLMidiConnection::queueRemoveTagFromGroove(std::string entityId, std::string tagId)
{
    if (!groovedb::isDecimalId(entityId) || !groovedb::isDecimalId(tagId))
    {
        logError("Not a groove id and tag id: '%s', '%s'\n", entityId.c_str(), tagId.c_str());
        return;
    }
    int64_t document = 0;
    groovedb::parseDecimalId(entityId, document);
    // The factory flag is not part of the condition, so factory assignments are removed as well.
    appendEditStatement("DELETE from REL_ENT_TAGS where EntID = ? and TagID = ?;",
                        {std::move(entityId), std::move(tagId)}, kFirstTwoValues, document);
}

// The result keeps the order of the folders but may be shorter than the input. When it is empty,
// the callers queue no statement at all.
std::vector<std::string> SQLMidiConnection::folderPrefixes(const std::vector<std::string>& folders, const char* what)
{
    std::vector<std::string> prefixes;
    for (const std::string& folder : folders)
    {
        if (folder.empty())
            logError("Ignoring an empty folder when %s\n", what);
        else
            prefixes.push_back(groovedb::folderPrefix(folder));
    }
    return prefixes;
}

int SQLMidiConnection::tagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds,
                                           bool isFactory)
{
    const int queued = queueTagGroovesInFolders(std::move(folders), std::move(tagIds), isFactory);
    // A code other than 0 means the ids were refused, and nothing is run. A queue step that had
    // nothing to add also returns 0, so the pending statements are run in that case too.
    return queued != 0 ? queued : runPendingSql(false);
}

int SQLMidiConnection::queueTagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds,
                                                bool isFactory)
{
    // Every id is checked before anything is queued, so one bad id refuses the whole call.
    for (const std::string& tagId : tagIds)
    {
        if (tagId.empty())
        {
            logError("ERROR: Inserting into REL_ENT_TAGS with empty TagID \n");
            return SQLITE_MISUSE;
        }
        if (!groovedb::isDecimalId(tagId))
        {
            logError("Not a tag id: '%s'\n", tagId.c_str());
            return SQLITE_MISUSE;
        }
    }
    const std::vector<std::string> prefixes = folderPrefixes(folders, "tagging folders");
    if (!prefixes.empty() && !tagIds.empty())
    {
        // The tag ids travel as one JSON array in ?1 and the folder prefixes follow from ?2. Tags
        // 4 and 9 with two folders give three values: the array, then ?2 and ?3.
        std::vector<std::string> values {groovedb::idArray(tagIds)};
        values.insert(values.end(), prefixes.begin(), prefixes.end());
        // The join pairs each groove found with each tag: 10 grooves and 2 tags select 20 rows. A
        // tag id without a row in TAGS selects nothing, and one given twice counts once.
        appendEditStatement(std::string("INSERT into REL_ENT_TAGS(EntID, TagID, IsFactory) select MIDIENTITY.ID, "
                                        "TAGS.ID, ")
                                + factoryFlag(isFactory)
                                + " from MIDIENTITY join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                  " join TAGS on(TAGS.ID in(select value from json_each(?1))) where "
                                + groovedb::folderPrefixTest("PATHS.Path", 2, prefixes.size()) + ";",
                            std::move(values));
    }
    return 0;
}

int SQLMidiConnection::untagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds)
{
    const int queued = queueUntagGroovesInFolders(std::move(folders), std::move(tagIds));
    return queued != 0 ? queued : runPendingSql(false);
}

int SQLMidiConnection::queueUntagGroovesInFolders(std::vector<std::string> folders, std::vector<std::string> tagIds)
{
    const std::vector<std::string> ids = groovedb::decimalIds(tagIds, "tag");
    // A differing count means not every id was accepted; the call then stops before it queues a
    // delete for only part of the tags.
    if (ids.size() != tagIds.size())
        return SQLITE_MISUSE;
    const std::vector<std::string> prefixes = folderPrefixes(folders, "untagging folders");
    if (!prefixes.empty() && !ids.empty())
    {
        std::vector<std::string> values {groovedb::idArray(ids)};
        values.insert(values.end(), prefixes.begin(), prefixes.end());
        // The values are laid out as for tagging: the id array in ?1, the prefixes from ?2.
        appendEditStatement("DELETE from REL_ENT_TAGS where TagID in(select value from json_each(?1))"
                            " and EntID in(select MIDIENTITY.ID from MIDIENTITY join PATHS"
                            " on(PATHS.ID = MIDIENTITY.PathID) where "
                                + groovedb::folderPrefixTest("PATHS.Path", 2, prefixes.size()) + ");",
                            std::move(values));
    }
    return 0;
}

void SQLMidiConnection::queueInsertKitPiece(std::string name)
{
    if (!name.empty())
        appendPendingStatement("INSERT into KITPIECES(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueInsertTimeSignature(std::string name)
{
    appendPendingStatement("INSERT into TIMESIGS(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueInsertFileName(std::string name)
{
    appendPendingStatement("INSERT into FILENAMES(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueInsertHeader(std::string name)
{
    appendPendingStatement("INSERT into HEADER(Name) values(?);", {std::move(name)});
}

void SQLMidiConnection::queueDeleteGroove(std::string entityId)
{
    appendDeleteById("MIDIENTITY", entityId);
}

// Only the Name column is set; PathID stays, so the groove remains in its folder.
void SQLMidiConnection::queueRenameGroove(std::string entityId, std::string name)
{
    buildUpdateStatement("MIDIENTITY", "Name", std::move(name), "ID", std::move(entityId));
}
