// The ids a connection keeps at hand (default tags, the genre 'Any', time
// signatures and resolutions by name, the library list, the filter values in
// use, the default ending groove), the percussion grooves that fit a groove
// and the count of inserted grooves.
#include <sqlite3.h>

#include <iterator>

#include "database/GrooveIds.h"
#include "database/GrooveRows.h"
#include "database/GrooveSchema.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"

namespace {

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

void SQLMidiConnection::loadDefaultIds(bool librariesOnly)
{
    if (!librariesOnly)
    {
        auto lookUp = [this](const std::string& sql, std::string& member) {
            const std::vector<ResultRow>& rows = rowsAfter(runForeground(sql));
            if (!rows.empty() && !rows.front().values.empty())
                member = rows.front().values.front();
        };
        lookUp("SELECT GENRE.ID from GENRE where GENRE.Name = 'Any'", anyGenreId);
        std::string* const typeTagIds[] = {&beatTagId,       &fillTagId,       &endingTagId,     &straightTagId,
                                           &swingTagId,      &halfTimeTagId,   &normalTimeTagId, &doubleTimeTagId,
                                           &softHitsTagId,   &mediumHitsTagId, &hardHitsTagId};
        static_assert(std::size(typeTagIds) == std::size(grooveschema::kTypeTags));
        for (size_t i = 0; i < std::size(typeTagIds); ++i)
            lookUp(tagLookup("Type", grooveschema::kTypeTags[i]), *typeTagIds[i]);
        lookUp(tagLookup("Play Style", "Shuffle"), shuffleTagId);
    }

    logErrors.store(false, std::memory_order_release);
    libraries = getLibraries();
    if (librariesOnly)
    {
        logErrors.store(true, std::memory_order_release);
        return;
    }
    allFilterIds = getAllFilterIds();
    markAllFilterIdsCurrent();
    storeIdsByName(rowsAfter(runForeground("select ID,name from TIMESIGS")), grooveschema::kTimeSignatureNames,
                   timeSigIdByName);
    storeIdsByName(rowsAfter(runForeground("select ID,name from RESOLUTION")), grooveschema::kResolutionNames,
                   resolutionIdByName);
    defaultGroove = getEntityInfoById(findEntityIdByFile(kDefaultEndingFolder, kDefaultEndingFile));
    logErrors.store(true, std::memory_order_release);
}

void SQLMidiConnection::findPercussionGrooves(std::string powerHandId, std::string timeSigId, bool swing)
{
    const std::string& tagId = swing ? swingTagId : straightTagId;
    if (!groovedb::isDecimalId(powerHandId) || !groovedb::isDecimalId(timeSigId) || !groovedb::isDecimalId(tagId))
    {
        logError("No percussion grooves for power hand '%s', time signature '%s' and tag '%s'\n",
                 powerHandId.c_str(), timeSigId.c_str(), tagId.c_str());
        if (idle.load(std::memory_order_acquire))
            clearResultRows();
        return;
    }
    // The ids are bound as integers, the library path is compared exactly.
    constexpr uint64_t kIdValues = 3u;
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

int SQLMidiConnection::onRowChanged(int operation, const char*, const char* table, int64_t)
{
    if (operation == SQLITE_INSERT && table != nullptr && std::string_view(table) == "MIDIENTITY")
        insertedEntities.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}
