// The ids a connection keeps at hand (default tags, the genre 'Any', time
// signatures and resolutions by name, the library list, the filter values in
// use, the default ending groove), the grooves that fit a groove (the
// percussion grooves, the candidates of a song part nearest in intensity),
// the favourite marks and the count of inserted grooves.
#include <sqlite3.h>

#include <iterator>

#include "database/FolderPrefix.h"
#include "database/GrooveIds.h"
#include "database/GrooveRows.h"
#include "database/GrooveSchema.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"
#include "foundation/StringList.h"

namespace {

// Both names are joined into the text unescaped, so an apostrophe in either would end the SQL
// literal early. The group is part of the test because a tag is looked up by its name within one
// group, not by its name alone.
std::string tagLookup(const char* group, const char* tag)
{
    // Program constants only: the group and tag names of the default rows.
    return std::string("SELECT TAGS.ID from TAGS join TAGGROUP on(TAGS.GroupID=TAGGROUP.ID) where TAGGROUP.Name = '")
           + group + "' and TAGS.Name = '" + tag + "'";
}

// Stores the id of every row whose name is exactly one of names in the
// entry of the same index.
template <size_t N>
void storeIdsByName(const std::vector<ResultRow>& rows, const char* const (&names)[N],
                    std::array<std::string, N>& ids)
{
    // Each row has to carry the id in column 0 and the name in column 1, as both callers select
    // them. A name that no row holds leaves its entry as it was, and if two rows share a name the
    // later one wins.
    for (const ResultRow& row : rows)
    {
        const std::string& name = groovedb::column(row, 1);
        for (size_t i = 0; i < N; ++i)
        {
            if (name == names[i])
                ids[i] = groovedb::column(row, 0);
        }
    }
}

}  // namespace

// Runs its queries one after another in the foreground. The tag ids read here are what
// findPercussionGrooves, getCandidatesByIntensity and the tag tests depend on, so those need a
// full load first; with librariesOnly set, just the library list is read again and the other ids
// stay as they are.
void SQLMidiConnection::loadDefaultIds(bool librariesOnly)
{
    if (!librariesOnly)
    {
        // Takes the first value of the first row. When nothing is found the member keeps its
        // earlier value instead of being emptied.
        auto lookUp = [this](const std::string& sql, std::string& member) {
            const std::vector<ResultRow>& rows = rowsAfter(runForeground(sql));
            if (!rows.empty() && !rows.front().values.empty())
                member = rows.front().values.front();
        };
        lookUp("SELECT GENRE.ID from GENRE where GENRE.Name = 'Any'", anyGenreId);
        // Entry i receives the id of the tag named by kTypeTags[i], so the members have to stand
        // in the order of that table. The assertion below compares the lengths alone and would not
        // notice two swapped entries.
        std::string* const typeTagIds[] = {&beatTagId,       &fillTagId,       &endingTagId,     &straightTagId,
                                           &swingTagId,      &halfTimeTagId,   &normalTimeTagId, &doubleTimeTagId,
                                           &softHitsTagId,   &mediumHitsTagId, &hardHitsTagId};
        static_assert(std::size(typeTagIds) == std::size(grooveschema::kTypeTags));
        for (size_t i = 0; i < std::size(typeTagIds); ++i)
            lookUp(tagLookup("Type", grooveschema::kTypeTags[i]), *typeTagIds[i]);
        // Shuffle is looked up in the group 'Play Style', not 'Type', and so cannot join the loop
        // above.
        lookUp(tagLookup("Play Style", "Shuffle"), shuffleTagId);
    }

    // The flag stays down for all the reads that follow. Both ways out of the method raise it
    // again, and a further return added in between has to do the same.
    logErrors.store(false, std::memory_order_release);
    libraries = getLibraries();
    if (librariesOnly)
    {
        logErrors.store(true, std::memory_order_release);
        return;
    }
    // The filter values are stored before they are marked current; the other order would mark the
    // old list.
    allFilterIds = getAllFilterIds();
    markAllFilterIdsCurrent();
    storeIdsByName(rowsAfter(runForeground("select ID,name from TIMESIGS")), grooveschema::kTimeSignatureNames,
                   timeSigIdByName);
    storeIdsByName(rowsAfter(runForeground("select ID,name from RESOLUTION")), grooveschema::kResolutionNames,
                   resolutionIdByName);
    // The default groove is found by its folder and file name, not by a fixed id.
    defaultGroove = getEntityInfoById(findEntityIdByFile(kDefaultEndingFolder, kDefaultEndingFile));
    logErrors.store(true, std::memory_order_release);
}

// The rows stay in the connection's result rows for the caller to read: id, folder, file name and
// intensity, lowest intensity first.
void SQLMidiConnection::findPercussionGrooves(std::string powerHandId, std::string timeSigId, bool swing)
{
    const std::string& tagId = swing ? swingTagId : straightTagId;
    // The tag id is checked as well as the arguments, since it comes from the default ids and is
    // only there once they have been loaded.
    if (!groovedb::isDecimalId(powerHandId) || !groovedb::isDecimalId(timeSigId) || !groovedb::isDecimalId(tagId))
    {
        logError("No percussion grooves for power hand '%s', time signature '%s' and tag '%s'\n",
                 powerHandId.c_str(), timeSigId.c_str(), tagId.c_str());
        // Rows of an earlier query must not pass for the answer to this one, but they may be
        // cleared only while no run is using them.
        if (idle.load(std::memory_order_acquire))
            clearResultRows();
        return;
    }
    // The ids are bound as integers, the library path is compared exactly.
    constexpr uint64_t kIdValues = 3u;
    // kIdValues is a bit mask: 3 is binary 11, so the first two values are bound as integers and
    // the last two as text. The full-text content holds a tag as the letter t and its id, so tag
    // 12 is matched as t12.
    runForeground("select M.ID,paths.path,filenames.name,intensity"
                  " from (select * from MIDIENTITY where MIDIENTITY.PowerhandID = ?1"
                  " and MIDIENTITY.timesigID = ?2) as M"
                  " join paths on paths.id = M.pathid"
                  " join filenames on filenames.id = M.filenameid"
                  " join Library on library.id=M.libraryid and library.path = ?3"
                  " join ent_fts on(ent_fts.docid = M.id) where content match ?4"
                  " order by intensity",
                  {std::move(powerHandId), std::move(timeSigId), kPercussionLibraryPath, "t" + tagId}, kIdValues);
}

// Candidates share the groove's header and time signature, carry the tag of the wanted type and of
// the groove's own feel, and lie under the parent of its folder.
std::vector<MidiEntityInfo> SQLMidiConnection::getCandidatesByIntensity(std::string entityId, int32_t partType,
                                                                        int32_t rowCount)
{
    if (!groovedb::isDecimalId(entityId))
    {
        logError("Not a groove id: '%s'\n", entityId.c_str());
        return {};
    }
    // A groove without the straight tag counts as swing, even if it carries neither tag. The test
    // also clears the connection's result rows.
    const std::string feelTagId = isTagSetOnEntity(entityId, straightTagId) ? straightTagId : swingTagId;

    const std::string folder = groovedb::firstValue(lookups_.rowsForGroove(
        "SELECT PATHS.Path FROM PATHS join MIDIENTITY on(MIDIENTITY.PathID = PATHS.ID) where MIDIENTITY.ID = ?",
        entityId));
    if (folder.empty())
        return {};
    const StringList pieces(folder, '/');
    StringList parent;
    // The last folder is dropped so that sibling folders take part too: Rock/Fast gives Rock.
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
    // Two terms side by side mean that both must be present: with beat tag 4 and straight tag 9
    // the text is "t4 t9".
    const std::string matchText = "t" + typeTagId + " t" + feelTagId;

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
    // Only the groove id is bound as an integer. The intensity arrives as text, which is why the
    // statement casts it before subtracting; from 60, a groove at 55 (distance 5) comes before one
    // at 72 (distance 12).
    const int code = runForeground(sql, {entityId, intensity, matchText, parentFolder}, kFirstValueInteger);
    if (code != 0)
        return {};
    return rowsToEntityInfos();
}

int SQLMidiConnection::setFavorite(std::string entityId, std::string value)
{
    // Exactly one character is accepted, so values such as "01" or "true" are refused before any
    // statement is built.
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
    buildUpdateStatement("MIDIENTITY", "Favorite", std::move(value), "ID", std::move(entityId), true);
    return runPendingSql(false);
}

int SQLMidiConnection::setFavoriteByFile(std::string folderPath, std::string fileName, std::string value)
{
    const std::string entityId = findEntityIdByFile(folderPath, fileName);
    // A file the database does not know is no error: nothing is marked and the caller gets
    // SQLITE_OK.
    if (entityId.empty())
        return SQLITE_OK;
    return setFavorite(entityId, std::move(value));
}

int SQLMidiConnection::markFavorites(const std::vector<FavoriteEntry>& entries)
{
    if (entries.empty())
        return SQLITE_OK;
    // Tested before the pending SQL is touched, because the statements of a running job must not
    // be replaced under it.
    if (!idle.load(std::memory_order_acquire))
        return kRefusedBusy;
    // The entries go into a temporary table, one bound insert each, and one
    // join marks them all: no statement grows with the number of entries
    // (an OR of one term per entry hits SQLite's expression depth limit at
    // a few hundred).
    setPendingSql("CREATE TEMP TABLE IF NOT EXISTS favorite_marks(Path text, FileName text, LibraryPath text);"
                  "DELETE FROM temp.favorite_marks;");
    for (const FavoriteEntry& entry : entries)
    {
        appendPendingStatement("INSERT INTO temp.favorite_marks(Path, FileName, LibraryPath) values(?,?,?);",
                               {entry.path, entry.fileName, entry.libraryPath});
    }
    // An entry marks a groove only if folder, file name and library path all match; one without a
    // match is passed over silently. Marks are only set here, never taken away.
    appendPendingSql("UPDATE MIDIENTITY SET FAVORITE = 1 where ID in(select MIDIENTITY.ID from temp.favorite_marks F"
                     " join PATHS on(PATHS.Path = F.Path) join FILENAMES on(FILENAMES.Name = F.FileName)"
                     " join LIBRARY on(LIBRARY.Path = F.LibraryPath)"
                     " join MIDIENTITY on(MIDIENTITY.PathID = PATHS.ID and MIDIENTITY.FilenameID = FILENAMES.ID"
                     " and MIDIENTITY.LibraryID = LIBRARY.ID));"
                     "DROP TABLE temp.favorite_marks;");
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

// The parameters follow SQLite's update hook. Updates and deletes are not counted, so the number
// only grows here.
int SQLMidiConnection::onRowChanged(int operation, const char*, const char* table, int64_t)
{
    // The null test has to come first, since a string_view cannot be made from a null pointer. The
    // table name is compared with its case.
    if (operation == SQLITE_INSERT && table != nullptr && std::string_view(table) == "MIDIENTITY")
        insertedEntities.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}
