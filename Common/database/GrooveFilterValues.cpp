/*
 * Reads the value lists, ranges, counts and ids that filters need from a groove database.
 * Statements with fixed text or a list of library ids run through the ForegroundRows object, and
 * helpers turn their rows into pairs, kit pieces, tag groups or ranges. Lookups by a text value go
 * straight to the connection and use the row vector shared with the owner, while the library list
 * uses row vectors of its own. The kit-piece cache also belongs to the owner: loadKitPieces
 * replaces it and getKitPieces fills it when it is empty. Column order in each select is a
 * contract with the code that reads the rows by position.
 */
#include "database/GrooveFilterValues.h"

#include <sqlite3.h>

#include <utility>

#include "database/ForegroundRows.h"
#include "database/IdArray.h"
#include "database/GrooveRows.h"
#include "database/MidiLibraryInfo.h"
#include "foundation/Parse.h"
#include "database/SQLQuery.h"
#include "database/TagGroupInfo.h"
#include "database/TagInfo.h"
#include "kit/PieceMapping.h"

using groovedb::column;

namespace {

// "1" exactly: "01", "true" and the empty text are not factory rows.
bool isFactoryFlag(const std::string& text)
{
    return text == "1";
}

// The prio of the piece named exactly like name: each top-level piece's
// direct children first, then the piece itself; -1 without a match.
int32_t prioOfPieceNamed(const PieceMapping* mapping, const std::string& name)
{
    if (mapping == nullptr)
        return -1;
    // The first match in this order wins: a child of the first piece is taken before a second
    // piece that bears the same name itself.
    for (size_t i = 0; i < mapping->pieceCount(); ++i)
    {
        const PieceParser* piece = mapping->getPiece(static_cast<int64_t>(i));
        if (piece == nullptr)
            continue;
        for (size_t c = 0; c < piece->childCount(); ++c)
        {
            if (const PieceParser* child = piece->child(c); child != nullptr && child->name() == name)
                return child->prio();
        }
        if (piece->name() == name)
            return piece->prio();
    }
    return -1;
}

}  // namespace

// All four arguments are kept by reference and must outlive this object. Writing to the cache or
// the row vector here changes what the owner sees.
GrooveFilterValues::GrooveFilterValues(SQLConnection& connection, std::vector<ResultRow>& rows, ForegroundRows& runs,
                                       std::vector<KitPieceInfo>& kitPieceCache)
    : connection_(connection), rows_(rows), runs_(runs), kitPieceCache_(kitPieceCache)
{
}

// The statement must select the id first and the name second. nameFirst only decides the order
// inside the returned pairs: (name, id) when true, (id, name) when false.
std::vector<IdNamePair> GrooveFilterValues::readIdNamePairs(const std::string& sql, bool nameFirst)
{
    return groovedb::idNamePairs(runs_.foregroundRows(sql), nameFirst);
}

std::vector<KitPieceInfo> GrooveFilterValues::readKitPieces(const std::string& sql)
{
    return groovedb::kitPieces(runs_.foregroundRows(sql));
}

// Runs a statement with a single ? bound to value and returns the first value of its rows. Callers
// get no error code, so a failed statement is not reported to them. Anything the owner had in the
// shared row vector is gone afterwards.
std::string GrooveFilterValues::lookUpByText(const char* sql, const std::string& value)
{
    // The vector form binds an empty text too.
    SQLQuery query(sql, std::vector<std::string> {value});
    // Emptied first so that the value returned cannot be one left by an earlier statement.
    rows_.clear();
    query.execute(&connection_, &rows_, nullptr);
    return groovedb::firstValue(rows_);
}

std::vector<IdNamePair> GrooveFilterValues::getTimeSignatures()
{
    return readIdNamePairs("select ID,Name from TIMESIGS", false);
}

// Used means that at least one groove refers to the row; getTimeSignatures lists the whole table
// instead. The other getUsed readers of this class draw the same line.
std::vector<IdNamePair> GrooveFilterValues::getUsedTimeSignatures()
{
    return readIdNamePairs("select id,name from TIMESIGS where id in(select distinct TimeSigID from midientity)",
                           false);
}

// Time signatures of the grooves in the given libraries, each once. The ids travel as one JSON
// array bound to a single ?, which json_each unfolds into rows, so the statement text is the same
// for any number of libraries. An empty array matches nothing; it does not mean all libraries.
std::vector<IdNamePair> GrooveFilterValues::getTimeSignaturesOfLibraries(
    const std::vector<MidiLibraryInfo>& libraryList)
{
    std::vector<std::string> ids;
    for (const MidiLibraryInfo& library : libraryList)
        ids.push_back(library.id);
    const std::vector<ResultRow>& rows = runs_.foregroundRows(
        "select distinct TIMESIGS.ID,TIMESIGS.Name from MIDIENTITY join TIMESIGS on(TIMESIGS.ID=MIDIENTITY.TimeSigID)"
        " join library on(MIDIENTITY.libraryid=LIBRARY.id)"
        " where library.id in(select value from json_each(?))",
        {groovedb::checkedIdArray(ids, "library")}, 0);
    return groovedb::idNamePairs(rows, false);
}

std::vector<IdNamePair> GrooveFilterValues::getResolutions()
{
    return readIdNamePairs("select ID,Name from RESOLUTION", false);
}

std::vector<IdNamePair> GrooveFilterValues::getUsedResolutions()
{
    return readIdNamePairs(
        "select id,name from resolution where id in(select distinct resolutionid from midientity)", false);
}

// The pairs come back as (name, id) here, whereas getUsedGenres gives (id, name). Code that takes
// .first as the id works with the latter only.
std::vector<IdNamePair> GrooveFilterValues::getGenres()
{
    return readIdNamePairs("select ID,Name from GENRE", true);
}

std::vector<IdNamePair> GrooveFilterValues::getUsedGenres()
{
    return readIdNamePairs("select ID,Name from GENRE where id in(select distinct genreid from MIDIENTITY)", false);
}

// The factory flag is set to false without being read from the table; getTags is the reader that
// fetches it.
std::vector<TagInfo> GrooveFilterValues::getTagList()
{
    std::vector<TagInfo> tags;
    // The list is a temporary that lives until the loop ends, so its strings can be moved out
    // instead of copied.
    for (auto& [id, name] : readIdNamePairs("select ID,Name from TAGS", false))
        tags.push_back({std::move(id), std::move(name), false});
    return tags;
}

std::vector<TagInfo> GrooveFilterValues::getUsedTagList()
{
    std::vector<TagInfo> tags;
    for (auto& [id, name] :
         readIdNamePairs("select id,name from tags where id in(select distinct tagID from REL_ENT_TAGS)", false))
        tags.push_back({std::move(id), std::move(name), false});
    return tags;
}

// Folds joined tag and group rows into groups. With factory flags the columns are tag id, name,
// flag, then group id, name, flag; without them tag id, name, then group id, name. A new group
// starts whenever the group id changes, so rows must be sorted by it: ids 1, 1, 2 give two groups,
// but 1, 2, 1 would give three.
std::vector<TagGroupInfo> GrooveFilterValues::tagGroupsOfRows(const std::vector<ResultRow>& rows,
                                                             bool withFactoryFlags)
{
    const size_t groupColumn = withFactoryFlags ? 3 : 2;
    std::vector<TagGroupInfo> groups;
    std::string currentGroup;
    for (const ResultRow& row : rows)
    {
        const std::string& groupId = column(row, groupColumn);
        // The test for an empty list matters for a first row whose group id is empty text: it
        // equals the initial currentGroup, and back() below would then be called on an empty
        // vector.
        if (groups.empty() || groupId != currentGroup)
        {
            TagGroupInfo group;
            group.id = groupId;
            group.name = column(row, groupColumn + 1);
            group.isFactory = withFactoryFlags && isFactoryFlag(column(row, 5));
            groups.push_back(std::move(group));
            currentGroup = groupId;
        }
        const bool factory = withFactoryFlags && isFactoryFlag(column(row, 2));
        groups.back().tags.push_back({column(row, 0), column(row, 1), factory});
    }
    return groups;
}

// The inner join leaves out tags without a group and groups without tags. Rows are sorted by group
// only, as tagGroupsOfRows needs, so the order of tags inside a group is not fixed.
std::vector<TagGroupInfo> GrooveFilterValues::getTags()
{
    const std::vector<ResultRow>& rows =
        runs_.foregroundRows("select TAGS.ID, TAGS.Name,TAGS.IsFactory, TAGGROUP.ID,TAGGROUP.Name, "
                             "TAGGROUP.IsFactory from TAGS join TAGGROUP on(TAGGROUP.ID=TAGS.GroupID) "
                             "order by taggroup.ID;");
    return tagGroupsOfRows(rows, true);
}

// Sorted by group id first, which the grouping depends on, and by tag name within a group. No
// factory flags are selected, so they are all false in the result.
std::vector<TagGroupInfo> GrooveFilterValues::queryTagGroups(bool usedOnly)
{
    std::string sql = "select distinct TAGS.ID, TAGS.Name, TAGGROUP.ID,TAGGROUP.Name from TAGS"
                      " join TAGGROUP on(TAGGROUP.ID=TAGS.GroupID)";
    // The leading blank separates the clause from the text before it, and the order clause has to
    // be appended after it.
    if (usedOnly)
        sql += " where TAGS.ID IN(select distinct tagid from rel_ent_tags)";
    sql += " order by taggroup.ID, tags.name;";
    return tagGroupsOfRows(runs_.foregroundRows(sql), false);
}

// Reads all kit pieces, gives each the prio of the mapping's piece of the same name, and replaces
// the shared cache with them. A null mapping or a name it does not hold gives prio -1.
std::vector<KitPieceInfo> GrooveFilterValues::loadKitPieces(const PieceMapping* mapping)
{
    std::vector<KitPieceInfo> pieces = readKitPieces("SELECT id,name FROM KITPIECES;");
    for (KitPieceInfo& piece : pieces)
        piece.prio = prioOfPieceNamed(mapping, piece.name);
    kitPieceCache_ = pieces;
    return pieces;
}

// Later calls answer from the cache, so changes to the table are not seen until the cache is
// emptied or replaced. Pieces read here get no prio from a mapping; loadKitPieces does that. While
// the table has no rows, each call reads it again.
std::vector<KitPieceInfo> GrooveFilterValues::getKitPieces()
{
    if (kitPieceCache_.empty())
        kitPieceCache_ = readKitPieces("SELECT distinct KITPIECES.id,KITPIECES.name FROM KITPIECES;");
    return kitPieceCache_;
}

// Reads the database each time and neither uses nor fills the cache, so the prios set by
// loadKitPieces are not carried over.
std::vector<KitPieceInfo> GrooveFilterValues::getUsedKitPieces()
{
    return readKitPieces(
        "select kitpieces.id, kitpieces.name from kitpieces where id in(select distinct kitid from rel_ent_kits)");
}

std::vector<KitPieceInfo> GrooveFilterValues::getUsedPowerHands()
{
    return readKitPieces(
        "select id,name from kitpieces where kitpieces.id in(select distinct powerhandid from midientity)");
}

// Lists the libraries by formatted name and marks which of them have grooves. The order of the
// selected columns has to fit libraryFromRow, which gets the whole row.
std::vector<MidiLibraryInfo> GrooveFilterValues::getLibraries()
{
    std::vector<ResultRow> rows;
    SQLQuery list("SELECT ID,Name,FormattedName,Path,Version FROM LIBRARY order by FormattedName");
    list.execute(&connection_, &rows, nullptr);
    // A user MIDI folder (no version) counts as having grooves only when one
    // refers to it; the statement is prepared once for the whole list.
    SQLQuery grooves("SELECT ID from MIDIENTITY where LibraryID = ? limit 1");
    std::vector<MidiLibraryInfo> libraryList;
    libraryList.reserve(rows.size());
    for (const ResultRow& row : rows)
    {
        MidiLibraryInfo library = groovedb::libraryFromRow(row);
        // A library with a version is taken to have grooves without asking the database; only
        // those without one cost a query.
        library.hasGrooves = !library.noVersion;
        if (library.noVersion)
        {
            grooves.setBindValues({library.id});
            // A new vector for each library, so that a row found for one cannot count for the
            // next.
            std::vector<ResultRow> scratch;
            // A query that fails counts as no grooves, and the library still stays in the list.
            library.hasGrooves = grooves.execute(&connection_, &scratch, nullptr) == SQLITE_OK && !scratch.empty();
        }
        libraryList.push_back(std::move(library));
    }
    return libraryList;
}

// Takes the limits stored in RANGES instead of computing them from the grooves.
// getValueRangesOfLibraries must select the same six values in the same order, as both results go
// through valueRanges.
ValueRanges GrooveFilterValues::getValueRanges()
{
    return groovedb::valueRanges(runs_.foregroundRows(
        "select minIntensity, maxIntensity,minIntensity2, maxIntensity2, minTempo, maxTempo from RANGES"));
}

// Computes the limits from the grooves of the given libraries. When no groove matches, an
// aggregate without grouping still returns one row, with all six values NULL.
ValueRanges GrooveFilterValues::getValueRangesOfLibraries(const std::vector<MidiLibraryInfo>& libraryList)
{
    std::vector<std::string> ids;
    for (const MidiLibraryInfo& library : libraryList)
        ids.push_back(library.id);
    return groovedb::valueRanges(runs_.foregroundRows(
        "select min(intensity), max(intensity),min(intensity2), max(intensity2), min(tempo), max(tempo)"
        " from MIDIENTITY join LIBRARY on(LIBRARY.id=MIDIENTITY.libraryid)"
        " where library.id in(select value from json_each(?));",
        {groovedb::checkedIdArray(ids, "library")}, 0));
}

// The path has to equal the stored one in full; countEntitiesInPathsLike is the variant for part
// of a path.
int32_t GrooveFilterValues::countEntitiesOfLibraryPath(const std::string& libraryPath)
{
    return parseInt(lookUpByText("select count(MIDIENTITY.id) from MIDIENTITY join LIBRARY "
                                 "on(LIBRARY.ID = MIDIENTITY.LibraryID) where LIBRARY.Path = ?",
                                 libraryPath));
}

int32_t GrooveFilterValues::countGrooves()
{
    return parseInt(groovedb::firstValue(runs_.foregroundRows("select count(*) from MIDIENTITY")));
}

// Counts grooves whose path contains the text anywhere: "Rock" matches "Kits/Rock/Slow" but not
// "Kits/rock". An empty text is found at position 1 of any path, so it excludes none.
int32_t GrooveFilterValues::countEntitiesInPathsLike(const std::string& text)
{
    // instr: the text is a literal, case-sensitive substring; LIKE would read
    // '%' and '_' in folder names as wildcards and fold ASCII case.
    return parseInt(lookUpByText("select count(*) from MIDIENTITY join PATHS on(PATHS.ID=MIDIENTITY.PathID) "
                                 "where instr(PATHS.Path, ?) > 0",
                                 text));
}

std::string GrooveFilterValues::findTimeSigIdByName(const std::string& name)
{
    return lookUpByText("SELECT ID from TIMESIGS where Name = ?", name);
}

std::string GrooveFilterValues::findKitPieceIdByName(const std::string& name)
{
    return lookUpByText("SELECT ID FROM KITPIECES where Name = ?", name);
}

std::string GrooveFilterValues::findHeaderIdByName(const std::string& name)
{
    return lookUpByText("SELECT ID from HEADER where Name = ?", name);
}

std::string GrooveFilterValues::findResolutionIdByGrid(uint32_t grid)
{
    // The single quotes belong to the string, because the name is pasted into the statement as an
    // SQL literal and not bound. A new entry needs them too.
    const char* name = "'1/4'";
    switch (grid)
    {
    case 6: name = "'1/4 Triplet'"; break;
    case 8: name = "'1/8'"; break;
    case 12: name = "'1/8 Triplet'"; break;
    case 16: name = "'1/16'"; break;
    case 24: name = "'1/16 Triplet'"; break;
    case 32: name = "'1/32'"; break;
    case 48: name = "'1/32 Triplet'"; break;
    default: break;   // 4 and anything unknown: quarter notes
    }
    return groovedb::firstValue(
        runs_.foregroundRows(std::string("SELECT RESOLUTION.ID FROM RESOLUTION where NAME=") + name));
}

// Collects the ids that grooves really use, one set for each kind of filter. Libraries are the
// exception: they are taken from the argument as given, with no check for grooves.
FilterIdSets GrooveFilterValues::getAllFilterIds(const std::vector<MidiLibraryInfo>& libraryList)
{
    FilterIdSets sets;
    for (const TagInfo& tag : getUsedTagList())
        sets.tagIds.push_back(tag.id);
    for (const KitPieceInfo& piece : getUsedKitPieces())
        sets.kitPieceIds.push_back(piece.id);
    for (const KitPieceInfo& piece : getUsedPowerHands())
        sets.powerHandIds.push_back(piece.id);
    for (const MidiLibraryInfo& library : libraryList)
        sets.libraryIds.push_back(library.id);
    // For this and the two loops below, .first is the id because their readers ask for id-first
    // pairs. Making one of them name-first would fill the set with names.
    for (const IdNamePair& timeSignature : getUsedTimeSignatures())
        sets.timeSigIds.push_back(timeSignature.first);
    for (const IdNamePair& resolution : getUsedResolutions())
        sets.resolutionIds.push_back(resolution.first);
    for (const IdNamePair& genre : getUsedGenres())
        sets.genreIds.push_back(genre.first);
    return sets;
}
