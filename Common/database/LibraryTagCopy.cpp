// Copying the tags, genre and priority of one library's grooves onto the
// corresponding grooves of another library (two versions of one library):
// grooves correspond by their folder below the library's "@" root folder and
// their file name.
#include "database/LibraryTagCopy.h"

#include <sqlite3.h>

#include <string_view>
#include <unordered_map>

#include "database/GrooveIds.h"
#include "database/GrooveRows.h"
#include "database/PendingSql.h"
#include "database/ResultRow.h"
#include "database/GrooveSearchData.h"
#include "database/SQLConnection.h"
#include "foundation/Log.h"

namespace {

// One tagged groove of the source library.
struct CopyTagsGroove
{
    std::string grooveId;
    std::string priority;
    std::string relativeFolder;
    std::string fileNameId;
    std::vector<std::string> tagIds;
    std::string genreId;
};

// The folder below the library's root folder, the one whose name holds the
// first "@": "/" for the root itself, "/A/B/" for B in A. False when the
// folder has no "@" or no "/" after it.
bool relativeFolder(const std::string& folder, std::string& relative)
{
    const size_t at = folder.find('@');
    const size_t slash = at == std::string::npos ? std::string::npos : folder.find('/', at);
    if (slash == std::string::npos)
        return false;
    relative = folder.substr(slash);
    return true;
}

// A JSON string: quotes, backslashes and control characters escaped, other
// bytes as they are.
void appendJsonString(std::string& json, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    json += '"';
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            json += '\\';
            json += c;
        }
        else if (byte < 0x20)
        {
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 0xF];
        }
        else
        {
            json += c;
        }
    }
    json += '"';
}

}  // namespace

namespace groovedb {

bool copyLibraryTags(SQLConnection& connection, const std::string& sourceLibraryId,
                     const std::string& targetLibraryId)
{
    auto refuse = [&](const char* why) {
        logError("Tags of library %s were not copied to library %s: %s\n", sourceLibraryId.c_str(),
                 targetLibraryId.c_str(), why);
        return false;
    };
    if (!isDecimalId(sourceLibraryId) || !isDecimalId(targetLibraryId))
        return refuse("not two library ids");
    if (sourceLibraryId == targetLibraryId)
        return refuse("they are the same library");
    if (!connection.idle.load(std::memory_order_acquire) || sqlite3_get_autocommit(connection.handle()) == 0)
        return refuse("the connection is busy");

    // One row per groove and tag; grooves without tags give none.
    std::vector<ResultRow> sourceRows = connection.rowsAfter(connection.runForeground(
        "select midientity.id, paths.path, filenames.id, tags.id, midientity.genreid, midientity.prio"
        " from midientity join paths on(paths.id = midientity.pathid)"
        " join filenames on(filenames.id = midientity.filenameid)"
        " join rel_ent_tags on(rel_ent_tags.entid = midientity.id) join tags on(tags.id = rel_ent_tags.tagid)"
        " where midientity.libraryid = ? order by paths.path, filenames.name, midientity.id, rel_ent_tags.rowid",
        {sourceLibraryId}, kFirstValueInteger));
    if (sourceRows.empty())
        return refuse("no groove of the source library has tags");

    std::vector<CopyTagsGroove> sources;
    for (const ResultRow& row : sourceRows)
    {
        const std::string& grooveId = column(row, 0);
        if (sources.empty() || sources.back().grooveId != grooveId)
        {
            CopyTagsGroove groove;
            groove.grooveId = grooveId;
            if (!relativeFolder(column(row, 1), groove.relativeFolder))
                return refuse("a folder of the source library lies in no \"@\" root folder");
            groove.fileNameId = column(row, 2);
            groove.genreId = column(row, 4);
            groove.priority = column(row, 5);
            sources.push_back(std::move(groove));
        }
        sources.back().tagIds.push_back(column(row, 3));
    }
    std::unordered_map<std::string, size_t> sourceByPlace;
    for (size_t i = 0; i < sources.size(); ++i)
        sourceByPlace.try_emplace(sources[i].relativeFolder + '\0' + sources[i].fileNameId, i);

    const std::vector<ResultRow> targetRows = connection.rowsAfter(connection.runForeground(
        "select midientity.id, paths.path, filenames.id from midientity"
        " join paths on(paths.id = midientity.pathid) join filenames on(filenames.id = midientity.filenameid)"
        " where midientity.libraryid = ? order by paths.path, filenames.name",
        {targetLibraryId}, kFirstValueInteger));

    std::string tagPairs = "[";      // [target groove, tag]
    std::string valueRows = "[";     // [target groove, genre or null, priority or null]
    std::vector<int64_t> targetIds;
    size_t paired = 0;
    for (const ResultRow& row : targetRows)
    {
        int64_t targetId = 0;
        if (parseDecimalId(column(row, 0), targetId))
            targetIds.push_back(targetId);
        std::string relative;
        if (!relativeFolder(column(row, 1), relative))
            return refuse("a folder of the target library lies in no \"@\" root folder");
        const auto found = sourceByPlace.find(relative + '\0' + column(row, 2));
        if (found == sourceByPlace.end())
            continue;
        const CopyTagsGroove& source = sources[found->second];
        const std::string& target = column(row, 0);
        for (const std::string& tagId : source.tagIds)
            tagPairs += (tagPairs.size() > 1 ? ",[" : "[") + target + "," + tagId + "]";
        valueRows += (paired > 0 ? ",[" : "[") + target + ",";
        // A NULL genre or priority (an empty text here) keeps the target's.
        valueRows += source.genreId.empty() ? "null" : source.genreId;
        valueRows += ",";
        if (source.priority.empty())
            valueRows += "null";
        else
            appendJsonString(valueRows, source.priority);
        valueRows += "]";
        ++paired;
    }
    tagPairs += "]";
    valueRows += "]";
    if (paired == 0)
        return refuse("no groove of the target library corresponds to a tagged groove of the source");

    // One unit: the target's tags are replaced, genres and priorities set and
    // the search documents rewritten together, or nothing changes.
    if (connection.savepoint("CopyTags") != SQLITE_OK)
        return refuse("no transaction could be opened");
    connection.setPendingStatement("delete from rel_ent_tags where entid in(select midientity.id from midientity"
                                   " where libraryid = ?);",
                                   {targetLibraryId}, kFirstValueInteger);
    connection.appendPendingStatement("insert into REL_ENT_TAGS(EntID, TagID, IsFactory)"
                                      " select json_extract(value, '$[0]'), json_extract(value, '$[1]'), 1"
                                      " from json_each(?);",
                                      {tagPairs});
    connection.appendPendingStatement("UPDATE MIDIENTITY set GenreID = coalesce(copied.genre, MIDIENTITY.GenreID),"
                                      " Prio = coalesce(copied.prio, MIDIENTITY.Prio)"
                                      " from (select json_extract(value, '$[0]') as id,"
                                      " json_extract(value, '$[1]') as genre,"
                                      " json_extract(value, '$[2]') as prio from json_each(?)) as copied"
                                      " where MIDIENTITY.ID = copied.id;",
                                      {valueRows});
    int code = connection.runPendingSql(false);
    if (code == SQLITE_OK)
        code = GrooveSearchData(connection).refresh({std::move(targetIds), {}});
    if (code != SQLITE_OK)
    {
        connection.abandonSavepoint("CopyTags");
        return refuse("writing the tags failed");
    }
    if (connection.release("CopyTags") != SQLITE_OK)
        return refuse("the commit failed");
    return true;
}

}  // namespace groovedb
