/*
 * Reads grooves and favourites from the database and turns result rows into records. The record
 * lookups all go through getEntityInfosForIds, so one select and one row conversion serve single
 * grooves and lists alike; the detailed lookup then adds kit pieces and grouped tags through the
 * lookups object. Favourites are read through the foreground runs, while the tag test queries the
 * connection directly into the shared result rows. Result columns are read by position, so each
 * select list and the code that reads it must change together.
 */
#include "database/GrooveDetails.h"

#include <charconv>
#include <utility>

#include "database/ForegroundRows.h"
#include "database/GrooveIds.h"
#include "database/GrooveLookups.h"
#include "database/GrooveRows.h"
#include "database/IdArray.h"
#include "foundation/Log.h"
#include "database/PendingSql.h"
#include "database/QueryOnce.h"
#include "database/TagGroupInfo.h"

namespace {

// from_chars leaves the value untouched when it finds no number or one out of range, so such text
// yields -1. Parsing stops at the first other character: "12a" gives 12.
int64_t decimalValue(const std::string& text)
{
    int64_t value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

GrooveDetails::GrooveDetails(SQLConnection& connection, std::vector<ResultRow>& rows, ForegroundRows& runs,
                             GrooveLookups& lookups)
    : connection_(connection), rows_(rows), runs_(runs), lookups_(lookups)
{
}

// The ids travel as one JSON array in a single parameter, so the statement text is the same for
// any number of them. The IN test returns a groove once even if its id is repeated, leaves out
// unknown ids, and promises no order, so callers must not match results to ids by position.
std::vector<MidiEntityInfo> GrooveDetails::getEntityInfosForIds(const std::vector<std::string>& ids)
{
    // The column order is what entityInfoFromRecordRow expects. KITCOUNT is left-joined so that a
    // groove without a count row is still found, with a count of 0.
    const std::vector<ResultRow>& rows = runs_.foregroundRows(
        "select MIDIENTITY.ID, MIDIENTITY.Name, FILENAMES.Name,FILENAMES.ID, PATHS.Path, PATHS.ID, LIBRARY.Name,"
        "LIBRARY.FormattedName,LIBRARY.Path,LIBRARY.Version,LIBRARY.ID,HEADER.Name, HEADER.ID, KITPIECES.Name, "
        "KITPIECES.ID, RESOLUTION.Name,RESOLUTION.ID,TIMESIGS.Name,TIMESIGS.ID,MIDIENTITY.Tempo,MIDIENTITY.Intensity,"
        "MIDIENTITY.Intensity2,MIDIENTITY.Length,MIDIENTITY.ExtraInfo, MIDIENTITY.Favorite, GENRE.ID, GENRE.Name, "
        "coalesce(KITCOUNT.KitCount, 0) from MIDIENTITY"
            + std::string(groovedb::kDisplayJoins)
            + " left join KITCOUNT on(KITCOUNT.EntID = MIDIENTITY.ID)"
              " where MIDIENTITY.ID in(select value from json_each(?))",
        {groovedb::checkedIdArray(ids, "groove")}, 0);
    std::vector<MidiEntityInfo> infos;
    for (const ResultRow& row : rows)
        infos.push_back(groovedb::entityInfoFromRecordRow(row));
    return infos;
}

MidiEntityInfo GrooveDetails::getEntityInfoById(const std::string& entityId)
{
    if (entityId.empty())
        return {};
    std::vector<MidiEntityInfo> infos = getEntityInfosForIds({entityId});
    // An unknown id gives the default record, the same as an empty one.
    return infos.empty() ? MidiEntityInfo() : std::move(infos.front());
}

MidiEntityDetails GrooveDetails::getEntityInfo(const std::string& entityId)
{
    MidiEntityDetails details;
    // An empty id returns quietly, while any other text that is not a decimal id is logged as an
    // error.
    if (entityId.empty() || !groovedb::isDecimalId(entityId))
    {
        if (!entityId.empty())
            logError("Not a groove id: '%s'\n", entityId.c_str());
        return details;
    }
    std::vector<MidiEntityInfo> infos = getEntityInfosForIds({entityId});
    // An unknown groove ends here, before the kit-piece and tag queries run.
    if (infos.empty())
        return details;
    details.info = std::move(infos.front());

    for (const ResultRow& row : lookups_.rowsForGroove("SELECT REL_ENT_KITS.KitID, KITPIECES.Name from REL_ENT_KITS"
                                                       " join KITPIECES on(KITPIECES.ID=REL_ENT_KITS.KitID)"
                                                       " where REL_ENT_KITS.EntID = ?",
                                                       entityId))
        details.kitPieces.push_back({groovedb::column(row, 0), groovedb::column(row, 1), -1});

    // Tags are read whether or not the groove has kit pieces: a groove
    // without any still shows its tags.
    int64_t currentGroup = -1;
    // Ordering by group id keeps the tags of one group next to each other, which the single pass
    // below relies on. Rows for groups 2, 2 and 5 give two entries, the first with two tags;
    // unordered rows could open the same group twice.
    for (const ResultRow& row : lookups_.rowsForGroove("SELECT TAGGROUP.ID,TAGGROUP.Name, TAGS.id, TAGS.name"
                                                       " from TAGGROUP join TAGS on(TAGS.GroupID = TAGGROUP.ID)"
                                                       " join REL_ENT_TAGS on(REL_ENT_TAGS.TagID=TAGS.ID)"
                                                       " where REL_ENT_TAGS.EntID = ? order by TAGGROUP.ID",
                                                       entityId))
    {
        const int64_t group = decimalValue(groovedb::column(row, 0));
        // The empty test opens the first entry even if its group id parses to -1, the starting
        // value; without it, back() below could be called on an empty list.
        if (group != currentGroup || details.tagGroups.empty())
        {
            TagGroupInfo info;
            info.id = groovedb::column(row, 0);
            info.name = groovedb::column(row, 1);
            details.tagGroups.push_back(std::move(info));
            currentGroup = group;
        }
        details.tagGroups.back().tags.push_back({groovedb::column(row, 2), groovedb::column(row, 3), false});
    }
    return details;
}

bool GrooveDetails::isTagSetOnEntity(const std::string& entityId, const std::string& tagId)
{
    // Cleared before the early return, so no rows of an earlier query remain and the answer rests
    // on this query alone.
    rows_.clear();
    if (entityId.empty() || tagId.empty())
        return false;
    groovedb::queryOnce(connection_,
                        "select REL_ENT_TAGS.EntID from REL_ENT_TAGS where REL_ENT_TAGS.TagID = ?"
                        " and REL_ENT_TAGS.EntID = ? LIMIT 1",
                        {tagId, entityId}, &rows_);
    return !rows_.empty();
}

std::vector<FavoriteEntry> GrooveDetails::favoriteEntries(const char* libraryColumn, const std::string& libraryId)
{
    static constexpr const char* kJoins = " FROM MIDIENTITY JOIN PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                          " JOIN FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                          " JOIN LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                                          " where MIDIENTITY.Favorite = 1";
    // A column name cannot be bound as a parameter, so libraryColumn becomes part of the statement
    // and must be program text. It fills the third column, which ends up in libraryPath.
    std::string sql = std::string("SELECT PATHS.Path, FILENAMES.Name, ") + libraryColumn + kJoins;
    // An empty id means the favourites of all libraries. An id that is not decimal gives an empty
    // list instead of falling back to all of them.
    if (!libraryId.empty() && !groovedb::isDecimalId(libraryId))
    {
        logError("Not a library id: '%s'\n", libraryId.c_str());
        return {};
    }
    const std::vector<ResultRow>& rows =
        libraryId.empty() ? runs_.foregroundRows(sql)
                          : runs_.foregroundRows(sql + " and MIDIENTITY.LibraryID = ?", {libraryId},
                                                 kFirstValueInteger);
    std::vector<FavoriteEntry> entries;
    for (const ResultRow& row : rows)
        entries.push_back({groovedb::column(row, 0), groovedb::column(row, 1), groovedb::column(row, 2), 0});
    return entries;
}

// Two runs split the favourites by whether their library has a LIBRARY_PARENTS row: the first
// takes those without, the second joins the parents and adds the rewritten folders.
std::vector<FavoriteEntry> GrooveDetails::getFavoriteFilesWithParents()
{
    static constexpr const char* kJoins = " FROM MIDIENTITY JOIN PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                          " JOIN FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                          " JOIN LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)";
    std::vector<FavoriteEntry> entries;
    // NOT EXISTS: one LIBRARY_PARENTS row with a NULL library would make a
    // NOT IN test drop every favourite.
    for (const ResultRow& row :
         runs_.foregroundRows(std::string("SELECT PATHS.Path, FILENAMES.Name, LIBRARY.Path") + kJoins
                              + " where MIDIENTITY.Favorite = 1 and not exists(select 1 from LIBRARY_PARENTS"
                                " where LIBRARY_PARENTS.LibraryID = MIDIENTITY.LibraryID)"))
        entries.push_back({groovedb::column(row, 0), groovedb::column(row, 1), groovedb::column(row, 2), 0});

    for (const ResultRow& row :
         runs_.foregroundRows(std::string("SELECT PATHS.Path, FILENAMES.Name, LIBRARY.Path, LIBRARY_PARENTS.ParentKey")
                              + kJoins
                              + " JOIN LIBRARY_PARENTS on(MIDIENTITY.LibraryID = LIBRARY_PARENTS.LibraryID)"
                                " where MIDIENTITY.Favorite = 1"))
    {
        FavoriteEntry stored {groovedb::column(row, 0), groovedb::column(row, 1), groovedb::column(row, 2), 0};
        const std::string& parentKey = groovedb::column(row, 3);
        // Searching for an empty text succeeds at position 0 and would put the parent key in front
        // of the folder, so an empty library path counts as not found.
        const size_t at = stored.libraryPath.empty() ? std::string::npos : stored.path.find(stored.libraryPath);
        // Copied before the folder is rewritten, so the list keeps the stored form as well.
        entries.push_back(stored);
        // A folder without the library path has no place for the parent key:
        // only the entry as stored.
        if (at != std::string::npos)
        {
            // With library path "/Lib/Rock" and parent key "/Packs", the folder "/Lib/Rock/Fills"
            // becomes "/Packs/Fills". Only the first occurrence is replaced, and libraryPath keeps
            // its stored value.
            stored.path.replace(at, stored.libraryPath.size(), parentKey);
            entries.push_back(std::move(stored));
        }
    }
    return entries;
}
