// One groove in detail (row, kit pieces, tags by group) and its library, the
// tag tests the song-part suggestions rely on, the candidates of a song part
// nearest in intensity, and the favourites: their lists and their marks.
#include <sqlite3.h>

#include <charconv>

#include "database/FolderPrefix.h"
#include "database/GrooveIds.h"
#include "database/GrooveRows.h"
#include "foundation/Log.h"
#include "database/QueryOnce.h"
#include "database/SQLMidiConnection.h"
#include "foundation/StringList.h"

namespace {


// Gives -1 for text that does not begin with a number or that overflows, since from_chars then
// leaves the value alone. Digits followed by other text still count: "12a" gives 12.
int64_t decimalValue(const std::string& text)
{
    int64_t value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// Collects the details with three separate reads: the groove's row, its kit pieces and its tags.
// An empty, malformed or unknown id gives empty details, and only the malformed one is logged.
MidiEntityDetails SQLMidiConnection::getEntityInfo(std::string entityId)
{
    MidiEntityDetails details;
    if (entityId.empty() || !groovedb::isDecimalId(entityId))
    {
        if (!entityId.empty())
            logError("Not a groove id: '%s'\n", entityId.c_str());
        return details;
    }
    std::vector<MidiEntityInfo> infos = getEntityInfosForIds({entityId});
    // Without the groove's own row the other two reads are skipped, so details never hold kit
    // pieces or tags without a groove.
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
    // The order by group is what the loop below relies on. It opens a new group whenever the group
    // id changes, so unsorted rows would split one group into several.
    for (const ResultRow& row : lookups_.rowsForGroove("SELECT TAGGROUP.ID,TAGGROUP.Name, TAGS.id, TAGS.name"
                                                       " from TAGGROUP join TAGS on(TAGS.GroupID = TAGGROUP.ID)"
                                                       " join REL_ENT_TAGS on(REL_ENT_TAGS.TagID=TAGS.ID)"
                                                       " where REL_ENT_TAGS.EntID = ? order by TAGGROUP.ID",
                                                       entityId))
    {
        const int64_t group = decimalValue(groovedb::column(row, 0));
        // The emptiness test covers a first row whose group id reads as -1, the same as the
        // starting value; without it, back() would be called on an empty list. Rows of groups 2,
        // 2, 5 give two groups, the first with two tags.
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

// Gives a default library when the groove or its library row is not found.
MidiLibraryInfo SQLMidiConnection::getEntityLibrary(const std::string& entityId)
{
    // libraryFromRow reads the row by position, so the selected columns and their order belong
    // together with it.
    const auto& rows = lookups_.rowsForGroove("select library.id, library.name, library.FormattedName, library.path, "
                                              "library.version from MIDIENTITY join LIBRARY on libraryid = library.id "
                                              "where MIDIENTITY.id = ?",
                                              entityId);
    return rows.empty() ? MidiLibraryInfo() : groovedb::libraryFromRow(rows.front());
}

// Uses the connection's shared result rows for its answer. Rows of an earlier query are gone after
// this call, even when it returns early, so a caller that still needs them has to copy them first.
bool SQLMidiConnection::isTagSetOnEntity(const std::string& entityId, const std::string& tagId)
{
    clearResultRows();
    // An empty tag id means a default tag that has not been found; no groove counts as having it.
    if (entityId.empty() || tagId.empty())
        return false;
    // One row is enough to prove that the tag is set, hence the limit.
    groovedb::queryOnce(*this,
                        "select REL_ENT_TAGS.EntID from REL_ENT_TAGS where REL_ENT_TAGS.TagID = ?"
                        " and REL_ENT_TAGS.EntID = ? LIMIT 1",
                        {tagId, entityId}, &resultRows);
    return !resultRows.empty();
}

// The answer is false for every groove while beatTagId is empty, so a false result says nothing
// before loadDefaultIds has run. The two tests below depend on their ids in the same way.
bool SQLMidiConnection::hasBeatTag(const std::string& entityId)
{
    return isTagSetOnEntity(entityId, beatTagId);
}

bool SQLMidiConnection::hasShuffleTag(const std::string& entityId)
{
    return isTagSetOnEntity(entityId, shuffleTagId);
}

bool SQLMidiConnection::hasStraightTag(const std::string& entityId)
{
    return isTagSetOnEntity(entityId, straightTagId);
}

// Works in steps that each need the one before: the feel from the tags, the parent folder from the
// path, then the intensity, and last one query that ranks the grooves by their distance from it.
// Any missing piece ends the search with an empty list.
std::vector<MidiEntityInfo> SQLMidiConnection::getCandidatesByIntensity(std::string entityId, int32_t partType,
                                                                        int32_t rowCount)
{
    if (!groovedb::isDecimalId(entityId))
    {
        logError("Not a groove id: '%s'\n", entityId.c_str());
        return {};
    }
    // Copied into a string of its own. Grooves not tagged straight are matched with swing ones.
    const std::string feelTagId = isTagSetOnEntity(entityId, straightTagId) ? straightTagId : swingTagId;

    const std::string folder = groovedb::firstValue(lookups_.rowsForGroove(
        "SELECT PATHS.Path FROM PATHS join MIDIENTITY on(MIDIENTITY.PathID = PATHS.ID) where MIDIENTITY.ID = ?",
        entityId));
    // Also taken when no groove has this id, since the lookup then gives no row.
    if (folder.empty())
        return {};
    const StringList pieces(folder, '/');
    StringList parent;
    // The condition i + 1 < size() leaves out the last piece and also holds for an empty list,
    // where size() - 1 would wrap around. A path of one piece gives an empty parent.
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        parent.insertBack(pieces[i]);
    const std::string parentFolder = groovedb::folderPrefix(parent.join('/'));

    const std::string intensity = getEntityIntensity(entityId);
    if (intensity.empty())
    {
        logError("Groove %s has no intensity: no candidates\n", entityId.c_str());
        return {};
    }

    // A type outside beat, fill and ending leaves the bare letter, which no
    // document holds.
    std::string typeTagId;
    if (partType == 0)
        typeTagId = beatTagId;
    else if (partType == 1)
        typeTagId = fillTagId;
    else if (partType == 2)
        typeTagId = endingTagId;
    // Beat tag 7 and swing tag 3 give "t7 t3", and a document must hold both terms to match.
    const std::string matchText = "t" + typeTagId + " t" + feelTagId;

    // Zero or a negative count leaves the limit as it stands. The limit has to be set before the
    // statement is put together, because limitClause() is called there.
    if (rowCount > 0)
        rowLimit = rowCount;
    // ?1 groove id (integer), ?2 its intensity, ?3 the MATCH text, ?4 the
    // parent folder as a prefix.
    const std::string sql = std::string("select ") + groovedb::kStandardColumns
                          + ",case when CAST(?2 AS REAL) - intensity < 0 then intensity - CAST(?2 AS REAL)"
                            " else CAST(?2 AS REAL) - intensity end as intDiff"
                            " from MIDIENTITY"
                            " join HEADER on(MIDIENTITY.HeaderID = HEADER.ID)"
                            " join RESOLUTION on(MIDIENTITY.ResolutionID = RESOLUTION.ID)"
                            " join GENRE on(MIDIENTITY.GenreID = GENRE.ID)"
                            " join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                            " join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                            " join LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                            " join KITPIECES on(KITPIECES.id=MIDIENTITY.PowerhandID)"
                            " join TIMESIGS on(TIMESIGS.ID=MIDIENTITY.TimeSigID)"
                            " join ent_fts on(ent_fts.docid = MIDIENTITY.ID)"
                            " where headerID = (select headerID from MIDIENTITY where id = ?1)"
                            " and timesigID = (select timesigID from MIDIENTITY where id = ?1)"
                            " and ent_fts.content match ?3"
                            " and substr(PATHS.Path, 1, length(?4)) = ?4"
                            " order by intDiff, MIDIENTITY.ID"
                          + limitClause();
    // The groove itself is not left out by the statement. If it has the wanted type it can come
    // back as well, at distance 0; equal distances are ordered by id, so the result is stable.
    const int code = runForeground(sql, {entityId, intensity, matchText, parentFolder}, kFirstValueInteger);
    if (code != 0)
        return {};
    return rowsToEntityInfos();
}

// An empty id asks for the favourites of all libraries.
std::vector<FavoriteEntry> SQLMidiConnection::getFavoriteFiles(std::string libraryId)
{
    return favoriteEntries("LIBRARY.Path", libraryId);
}

// The argument is still a library id; only the column returned differs. The third field of each
// entry then holds the library's name, whereas markFavorites compares that field with the
// library's path.
std::vector<FavoriteEntry> SQLMidiConnection::getFavoriteFilesByLibraryName(std::string libraryId)
{
    return favoriteEntries("LIBRARY.Name", libraryId);
}

// The column name is pasted into the statement and so has to be a constant of the program, while
// the library id is checked and bound.
std::vector<FavoriteEntry> SQLMidiConnection::favoriteEntries(const char* libraryColumn, const std::string& libraryId)
{
    static constexpr const char* kJoins = " FROM MIDIENTITY JOIN PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                          " JOIN FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                          " JOIN LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                                          " where MIDIENTITY.Favorite = 1";
    std::string sql = std::string("SELECT PATHS.Path, FILENAMES.Name, ") + libraryColumn + kJoins;
    int code = 0;
    if (libraryId.empty())
    {
        code = runForeground(sql);
    }
    else
    {
        // A malformed id gives an empty list, not the favourites of all libraries as an empty id
        // does.
        if (!groovedb::isDecimalId(libraryId))
        {
            logError("Not a library id: '%s'\n", libraryId.c_str());
            return {};
        }
        // The joins already end in a where clause, so the library test can be added with a plain
        // and.
        code = runForeground(sql + " and MIDIENTITY.LibraryID = ?", {libraryId}, kFirstValueInteger);
    }
    std::vector<FavoriteEntry> entries;
    for (const ResultRow& row : rowsAfter(code))
        entries.push_back({groovedb::column(row, 0), groovedb::column(row, 1), groovedb::column(row, 2), 0});
    return entries;
}

// Two queries fill one list: first the favourites whose library has no parent, once each, then
// those with a parent, as stored and again with the parent key put in place of the library path.
std::vector<FavoriteEntry> SQLMidiConnection::getFavoriteFilesWithParents()
{
    static constexpr const char* kJoins = " FROM MIDIENTITY JOIN PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                          " JOIN FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                          " JOIN LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)";
    std::vector<FavoriteEntry> entries;
    // NOT EXISTS: one LIBRARY_PARENTS row with a NULL library would make a
    // NOT IN test drop every favourite.
    int code = runForeground(std::string("SELECT PATHS.Path, FILENAMES.Name, LIBRARY.Path") + kJoins
                             + " where MIDIENTITY.Favorite = 1 and not exists(select 1 from LIBRARY_PARENTS"
                               " where LIBRARY_PARENTS.LibraryID = MIDIENTITY.LibraryID)");
    for (const ResultRow& row : rowsAfter(code))
        entries.push_back({groovedb::column(row, 0), groovedb::column(row, 1), groovedb::column(row, 2), 0});

    // This join gives one row for each parent, so a favourite whose library has two parents passes
    // through the loop twice.
    code = runForeground(std::string("SELECT PATHS.Path, FILENAMES.Name, LIBRARY.Path, LIBRARY_PARENTS.ParentKey")
                         + kJoins
                         + " JOIN LIBRARY_PARENTS on(MIDIENTITY.LibraryID = LIBRARY_PARENTS.LibraryID)"
                           " where MIDIENTITY.Favorite = 1");
    for (const ResultRow& row : rowsAfter(code))
    {
        FavoriteEntry stored {groovedb::column(row, 0), groovedb::column(row, 1), groovedb::column(row, 2), 0};
        const std::string& parentKey = groovedb::column(row, 3);
        // An empty library path would be found at position 0 of any folder and put the parent key
        // in front of it, so it is treated as not found.
        const size_t at = stored.libraryPath.empty() ? std::string::npos : stored.path.find(stored.libraryPath);
        // The entry is added before its path is changed, so the list holds the stored form first.
        entries.push_back(stored);
        // A folder without the library path has no place for the parent key:
        // only the entry as stored.
        if (at != std::string::npos)
        {
            // Only the first occurrence is replaced, and the library path of the entry stays. With
            // library path Lib and parent key Top, Lib/Rock/A becomes Top/Rock/A.
            stored.path.replace(at, stored.libraryPath.size(), parentKey);
            entries.push_back(std::move(stored));
        }
    }
    return entries;
}

// Checks both arguments first, so a refused call leaves the pending SQL as it was. Refusals return
// SQLITE_MISUSE; otherwise the caller gets the result of the run.
int SQLMidiConnection::setFavorite(std::string entityId, std::string value)
{
    if (value != "0" && value != "1")
    {
        logError("Not a favourite mark: '%s'\n", value.c_str());
        return SQLITE_MISUSE;
    }
    if (!groovedb::isDecimalId(entityId))
    {
        logError("Not a groove id: '%s'\n", entityId.c_str());
        return SQLITE_MISUSE;
    }
    // This only prepares the statement, and the next line runs it. Nothing may set other pending
    // SQL between the two.
    buildUpdateStatement("MIDIENTITY", "Favorite", std::move(value), "ID", std::move(entityId), true);
    return runPendingSql(false);
}

// Turns the file into a groove id and leaves the check of the value to setFavorite. For an unknown
// file the value is therefore never checked.
int SQLMidiConnection::setFavoriteByFile(std::string folderPath, std::string fileName, std::string value)
{
    const std::string entityId = findEntityIdByFile(folderPath, fileName);
    if (entityId.empty())
        return SQLITE_OK;
    return setFavorite(entityId, std::move(value));
}

int SQLMidiConnection::markFavorites(const std::vector<FavoriteEntry>& entries)
{
    if (entries.empty())
        return SQLITE_OK;
    // The busy test has to precede setPendingSql, which would otherwise replace statements still
    // in use.
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    // The entries go into a temporary table, one bound insert each, and one
    // join marks them all: no statement grows with the number of entries
    // (an OR of one term per entry hits SQLite's expression depth limit at
    // a few hundred).
    setPendingSql("CREATE TEMP TABLE IF NOT EXISTS favorite_marks(Path text, FileName text, LibraryPath text);"
                  "DELETE FROM temp.favorite_marks;");
    // The texts are bound, so quotes in folder or file names need no escaping. A file listed twice
    // does no harm, as the update tests for membership of a set.
    for (const FavoriteEntry& entry : entries)
    {
        appendPendingStatement("INSERT INTO temp.favorite_marks(Path, FileName, LibraryPath) values(?,?,?);",
                               {entry.path, entry.fileName, entry.libraryPath});
    }
    // The update has to follow all the inserts, and the drop has to come last, since the update
    // reads the table.
    appendPendingSql("UPDATE MIDIENTITY SET FAVORITE = 1 where ID in(select MIDIENTITY.ID from temp.favorite_marks F"
                     " join PATHS on(PATHS.Path = F.Path) join FILENAMES on(FILENAMES.Name = F.FileName)"
                     " join LIBRARY on(LIBRARY.Path = F.LibraryPath)"
                     " join MIDIENTITY on(MIDIENTITY.PathID = PATHS.ID and MIDIENTITY.FilenameID = FILENAMES.ID"
                     " and MIDIENTITY.LibraryID = LIBRARY.ID));"
                     "DROP TABLE temp.favorite_marks;");
    // Raised before the run starts so that it holds from the first statement on, and lowered again
    // below if the run fails.
    suppressCallbacks.store(true, std::memory_order_release);
    const int code = runPendingSql(false);
    if (code != SQLITE_OK)
    {
        suppressCallbacks.store(false, std::memory_order_release);
        // A failed run is rolled back; the temporary table must not linger.
        exec("DROP TABLE IF EXISTS temp.favorite_marks;");
    }
    return code;
}
