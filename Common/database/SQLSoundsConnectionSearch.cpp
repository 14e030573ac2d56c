// The sounds database's search: the MATCH text of a filter, the sort
// clause, the paged search in its two forms, the row of one sound; and the
// filter lists narrowed by a filter, the tag tree and the tag edits.
#include <sqlite3.h>

#include <array>

#include "database/FullTextDocument.h"
#include "database/GrooveIds.h"
#include "foundation/Log.h"
#include "database/SQLQuery.h"
#include "database/SQLSoundsConnection.h"

namespace {

// Sort columns whose expression belongs to SOUNDENTITY (or that have none):
// the page is cut inside the full-text subquery, before the joins.
bool sortsInside(int column)
{
    // A column may be listed here only if its sort text needs nothing but SOUNDENTITY, because the
    // subquery joins just ENT_FTS and SOUNDENTITY; a LIBRARY or GENRE name would not resolve
    // there.
    switch (column)
    {
    case -1:
    case 0:
    case 4:
    case 8:
    case 16:
    case 17:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

// Each text ends in a space so that ASC or DESC can follow directly. The result is nullptr for -1
// and for a column without a sort text, such as 22; orderByClause tells those two cases apart.
const char* soundSortExpression(int column)
{
    switch (column)
    {
    case 0: return "SOUNDENTITY.Name ";
    case 1: return "LIBRARY.FormattedName ";
    case 4: return "SOUNDENTITY.Intensity ";
    case 8: return "SOUNDENTITY.Length ";
    case 10: return "SOUNDENTITY.ExtraInfo ";
    case 14: return "GENRE.Name ";
    case 15: return "TOOLS.Name ";
    case 16: return "SOUNDENTITY.Height ";
    case 17: return "SOUNDENTITY.Width ";
    case 18: return "MANUFACTURER.Name ";
    case 20: return "KITPIECES.Name ";
    case 21: return "SOUNDENTITY.Favorite ";
    default: return nullptr;
    }
}

// The 25 result columns: expression and alias.
constexpr std::array<std::array<const char*, 2>, 25> kColumns = {{
    {"SOUNDENTITY.ID", "EntityID"},
    {"SOUNDENTITY.Name", "EntityName"},
    {"SOUNDENTITY.Intensity", "Intensity"},
    {"SOUNDENTITY.Length", "Length"},
    {"SOUNDENTITY.ExtraInfo", "ExtraInfo"},
    {"SOUNDENTITY.Favorite", "Favorite"},
    {"SOUNDENTITY.Height", "Height"},
    {"SOUNDENTITY.Width", "Width"},
    {"SOUNDENTITY.PosIx", "PosIx"},
    {"SOUNDENTITY.DrumIx", "DrumIx"},
    {"SOUNDENTITY.ToolIx", "ToolIx"},
    {"SOUNDENTITY.SnareOn", "SnareOn"},
    {"LIBRARY.LibId", "LibName"},
    {"LIBRARY.FormattedName", "LibFormattedName"},
    {"LIBRARY.Path", "LibPath"},
    {"LIBRARY.Version", "LibVersion"},
    {"LIBRARY.ID", "LibID"},
    {"KITPIECES.Name", "KitpieceName"},
    {"KITPIECES.ID", "KitpieceID"},
    {"GENRE.Name", "GenreName"},
    {"GENRE.ID", "GenreID"},
    {"TOOLS.ID", "ToolID"},
    {"TOOLS.Name", "ToolName"},
    {"MANUFACTURER.ID", "ManufacturerID"},
    {"MANUFACTURER.Name", "ManufacturerName"},
}};

// The field of each alias, in the order of kColumns.
constexpr std::array<std::string SoundEntityInfo::*, 25> kFields = {
    &SoundEntityInfo::EntityID,     &SoundEntityInfo::EntityName,      &SoundEntityInfo::Intensity,
    &SoundEntityInfo::Length,       &SoundEntityInfo::ExtraInfo,       &SoundEntityInfo::Favorite,
    &SoundEntityInfo::Height,       &SoundEntityInfo::Width,           &SoundEntityInfo::PosIx,
    &SoundEntityInfo::DrumIx,       &SoundEntityInfo::ToolIx,          &SoundEntityInfo::SnareOn,
    &SoundEntityInfo::LibName,      &SoundEntityInfo::LibFormattedName, &SoundEntityInfo::LibPath,
    &SoundEntityInfo::LibVersion,   &SoundEntityInfo::LibID,           &SoundEntityInfo::KitpieceName,
    &SoundEntityInfo::KitpieceID,   &SoundEntityInfo::GenreName,       &SoundEntityInfo::GenreID,
    &SoundEntityInfo::ToolID,       &SoundEntityInfo::ToolName,        &SoundEntityInfo::ManufacturerID,
    &SoundEntityInfo::ManufacturerName,
};

// These are inner joins, so a sound drops out of the result when one of its five ids has no row in
// the joined table. When the page is cut inside the subquery, such a sound has already used up a
// place and the page comes back shorter.
constexpr const char* kJoins = " join SOUNDENTITY on(SOUNDENTITY.ID=FTS.entID)"
                               " join LIBRARY on(LIBRARY.ID=SOUNDENTITY.LibraryID)"
                               " join KITPIECES on(KITPIECES.ID=SOUNDENTITY.KitpieceID)"
                               " join GENRE on(GENRE.ID=SOUNDENTITY.GenreID)"
                               " join TOOLS on(TOOLS.ID=SOUNDENTITY.ToolID)"
                               " join MANUFACTURER on(MANUFACTURER.ID=SOUNDENTITY.ManufacturerID)";

// A one-of category: its included ids as one group, else its excluded ids
// as NOT terms after " all".
void appendCategory(std::string& expression, const std::vector<std::string>& included,
                    const std::vector<std::string>& excluded, char letter, const char* what)
{
    // Included ids win: once there is one, the excluded ids are not looked at. With the letter l,
    // included 3 and 7 give " (l3 OR l7)"; with nothing included, excluded 3 and 7 give " all NOT
    // l3 NOT l7".
    const std::vector<std::string> in = groovedb::decimalIds(included, what);
    if (!in.empty())
    {
        expression += " (";
        for (size_t i = 0; i < in.size(); ++i)
            expression += (i > 0 ? " OR " : "") + std::string(1, letter) + in[i];
        expression += ")";
        return;
    }
    const std::vector<std::string> out = groovedb::decimalIds(excluded, what);
    if (out.empty())
        return;
    // NOT needs a term on its left to subtract from, and this category may be the first thing in
    // the expression. The word "all" serves as that term, which relies on the indexed text of the
    // sounds containing it.
    expression += " all";
    for (const std::string& id : out)
        expression += std::string(" NOT ") + letter + id;
}

}  // namespace

// Terms set side by side must all match, so a sound needs every included tag but just one of the
// included ids of a category. The letter in front of an id keeps tag 7 (t7) apart from library 7
// (l7). Tags 4 and 9 with genre 2 excluded give " t4 t9 all NOT g2". skipCategory leaves one
// category out, but tags are always applied.
std::string SQLSoundsConnection::buildMatchExpression(const SoundQuery& filter, int skipCategory) const
{
    std::string expression;
    for (const std::string& id : groovedb::decimalIds(filter.tagIds, "tag"))
        expression += " t" + id;
    // Unlike the categories, tags apply their included and their excluded ids together.
    const std::vector<std::string> excludedTags = groovedb::decimalIds(filter.excludedTagIds, "tag");
    if (!excludedTags.empty())
    {
        expression += " all";
        for (const std::string& id : excludedTags)
            expression += " NOT t" + id;
    }
    if (skipCategory != kSoundCategoryLibrary)
        appendCategory(expression, filter.libraryIds, filter.excludedLibraryIds, 'l', "library");
    if (skipCategory != kSoundCategoryGenre)
        appendCategory(expression, filter.genreIds, filter.excludedGenreIds, 'g', "genre");
    if (skipCategory != kSoundCategoryManufacturer)
        appendCategory(expression, filter.manufacturerIds, filter.excludedManufacturerIds, 'm', "manufacturer");
    if (skipCategory != kSoundCategoryKitPiece)
        appendCategory(expression, filter.kitPieceIds, filter.excludedKitPieceIds, 'k', "kit piece");
    // An empty MATCH text would not select every row, so a filter without conditions asks for the
    // word "all" instead.
    return expression.empty() ? "all" : expression;
}

// Column 0 descending with priority gives " order by SOUNDENTITY.Name DESC,PRIO DESC"; column -1
// with priority gives " order by PRIO DESC". PRIO carries no table name, so it must resolve
// wherever the clause is placed, and searchStatement may place it both inside and outside the
// subquery.
std::string SQLSoundsConnection::orderByClause(bool withPriority)
{
    if (!withPriority && sortColumn == -1)
        return {};
    // A column other than -1 that has no sort text gives no clause at all, not even the priority
    // part.
    const char* expression = soundSortExpression(sortColumn);
    if (sortColumn != -1 && expression == nullptr)
        return {};
    std::string clause = " order by ";
    if (sortColumn != -1)
        clause += std::string(expression) + (sortDescending != 0 ? "DESC" : "ASC");
    if (withPriority)
        clause += std::string(sortColumn != -1 ? "," : "") + "PRIO DESC";
    return clause;
}

// The aliases set here are the names by which getEntity finds its fields again, so the statement
// around this list must keep them and must join all six tables that kColumns refers to.
std::string SQLSoundsConnection::selectList()
{
    std::string list = "select ";
    for (size_t i = 0; i < kColumns.size(); ++i)
        list += std::string(i > 0 ? ", " : "") + "\t" + kColumns[i][0] + " as " + kColumns[i][1];
    return list + " ";
}

// The sort is part of the SQL text and cannot be bound as a value, so the flag makes the next
// search() rebuild its statement. Nothing is run or sorted again here.
void SQLSoundsConnection::setSortOrder(int column, int descending)
{
    sortColumn = column;
    sortDescending = descending;
    searchSqlStale = true;
}

// Both forms take their parameters in the same order: match text, limit, offset. search() binds
// them by that order, so a new parameter has to be added in both forms and there.
std::string SQLSoundsConnection::searchStatement()
{
    std::string sql = selectList() + "from(select SOUNDENTITY.ID as entID"
                                     " from ENT_FTS join SOUNDENTITY on(SOUNDENTITY.ID = ENT_FTS.RowID)"
                                     " where content match ?";
    // The sound id breaks the ties of the sort, so that pages cut with
    // different offsets never repeat or skip a sound.
    std::string order = orderByClause(true);
    // Without an order by there is nothing to append the id to, and the text must stay empty to
    // remain valid SQL.
    if (!order.empty())
        order += ",SOUNDENTITY.ID";
    // The joins around the page may be planned in any order: the page is
    // sorted again after them, or its rows come out of order.
    if (sortsInside(sortColumn))
        return sql + order + " limit ?" + " offset ?" + " ) as FTS" + kJoins + order;
    // The sort column may come from a joined table, so the limit can apply only after the joins,
    // and every match is joined before the page is cut.
    return sql + " ) as FTS" + kJoins + order + " limit ?" + " offset ?";
}

void SQLSoundsConnection::search(SoundQuery filter, bool inBackground)
{
    // A search still running on the worker owns resultRows until it ends.
    if (searchQuery)
        searchQuery->waitUntilDone();
    // This has to come after the wait, or the rows would be cleared while the worker is still
    // filling them.
    clearResultRows();
    if (!searchQuery)
    {
        // A new statement is built from the current sort, so an earlier setSortOrder needs no
        // second rebuild.
        searchQuery = std::make_unique<SQLQuery>(searchStatement());
        searchSqlStale = false;
    }
    else if (searchSqlStale)
    {
        searchSqlStale = false;
        searchQuery->setSql(searchStatement());
    }
    // The filter is turned into text before any worker starts, so a background search does not
    // depend on the caller's filter. A page size of 50 with offset 100 returns the 101st to the
    // 150th match.
    searchQuery->setBindValues(
        {buildMatchExpression(filter, kSoundCategoryNone), std::to_string(pageSize), std::to_string(pageOffset)});
    if (!inBackground)
        executeQuery(searchQuery.get(), &resultRows);
    else
        executeQueryAsync(searchQuery.get(), &resultRows);
}

SoundEntityInfo SQLSoundsConnection::getEntity(const std::string& soundId)
{
    // The lookup shares resultRows with the searches, so the rows of an earlier search are gone
    // after this call.
    clearResultRows();
    SoundEntityInfo info;
    const std::string sql = selectList() + "from SOUNDENTITY"
                            " \t\t\t\tjoin LIBRARY on(LIBRARY.ID = SOUNDENTITY.LibraryID)"
                            " \t\t\t\tjoin KITPIECES on(KITPIECES.id = SOUNDENTITY.KitpieceID)"
                            " \t\t\t\tjoin GENRE on(GENRE.ID = SOUNDENTITY.GenreID)"
                            " \t\t\t\tjoin TOOLS on(TOOLS.ID = SOUNDENTITY.ToolID)"
                            " \t\t\t\tjoin MANUFACTURER on(MANUFACTURER.ID = SOUNDENTITY.ManufacturerID)"
                            " \t\t\t\twhere SOUNDENTITY.ID in(? ) limit 1";
    SQLQuery query(sql, std::vector<std::string> {soundId});
    query.execute(this, &resultRows, nullptr);
    // An unknown id, or a sound missing one of its joined rows, gives an info whose fields were
    // never filled.
    if (resultRows.empty())
        return info;
    const ResultRow& row = resultRows.front();
    // Values are assigned by alias, not by position. kColumns and kFields are read with the same
    // index k, so an entry added to or moved in one must be changed in the other too.
    for (size_t c = 0; c < row.values.size() && c < row.names.size(); ++c)
    {
        for (size_t k = 0; k < kColumns.size(); ++k)
        {
            if (row.names[c] == kColumns[k][1])
                info.*kFields[k] = row.values[c];
        }
    }
    return info;
}

int SQLSoundsConnection::executeQuery(SQLQuery* query, std::vector<ResultRow>* rows)
{
    return SQLConnection::executeQuery(query, rows);
}

bool SQLSoundsConnection::executeQueryAsync(SQLQuery* query, std::vector<ResultRow>* rows)
{
    return SQLConnection::executeQueryAsync(query, rows);
}

// Filter lists -----------------------------------------------------------------

SoundFilterLists SQLSoundsConnection::getFilterLists(SoundQuery filter)
{
    interruptAndStopExecute();
    if (!filterListQuery)
        filterListQuery = std::make_unique<SQLQuery>("select wdistinct(content) from rel_fts where content match ?");
    // One transaction spans the five passes, so that the lists describe the same state of the
    // database.
    beginTransaction();
    SoundFilterLists lists;
    struct Pass
    {
        int skip;
        char letter;
        std::vector<std::string> SoundFilterLists::*list;
    };
    // Each category is listed without its own condition: with library 3 chosen, the other
    // libraries that fit the rest of the filter stay on offer. Tags skip nothing, because chosen
    // tags add up and the list should hold those that can still narrow the result.
    static constexpr Pass kPasses[] = {
        {kSoundCategoryNone, 't', &SoundFilterLists::tagIds},
        {kSoundCategoryLibrary, 'l', &SoundFilterLists::libraryIds},
        {kSoundCategoryGenre, 'g', &SoundFilterLists::genreIds},
        {kSoundCategoryManufacturer, 'm', &SoundFilterLists::manufacturerIds},
        {kSoundCategoryKitPiece, 'k', &SoundFilterLists::kitPieceIds},
    };
    for (const Pass& pass : kPasses)
    {
        filterListQuery->setBindText(buildMatchExpression(filter, pass.skip));
        clearResultRows();
        filterListQuery->execute(this, &resultRows, nullptr);
        // The lists of the passes already done are kept, the later ones stay empty, and the
        // transaction is still closed below.
        if (resultRows.empty())
            break;   // the statement failed (and was logged)
        // One pass yields a single text with the distinct words of all matching rows. The pass for
        // g takes "2" from the word g2 and passes over l5 and "all".
        const std::string words = resultRows.front().values.empty() ? std::string() : resultRows.front().values[0];
        groovedb::forEachWord(words, [&](std::string_view word) {
            if (word.size() > 1 && word[0] == pass.letter)
                (lists.*pass.list).emplace_back(word.substr(1));
        });
    }
    commitTransaction();
    return lists;
}

SoundFilterLists SQLSoundsConnection::getAllFilterLists()
{
    SoundFilterLists lists;
    for (const LibraryEntry& entry : libraries)
        lists.libraryIds.push_back(entry.id);
    for (const auto& [name, id] : getUsedGenres())
        lists.genreIds.push_back(id);
    for (const auto& [name, id] : getUsedKitPieces())
        lists.kitPieceIds.push_back(id);
    for (const auto& [name, id] : getManufacturers())
        lists.manufacturerIds.push_back(id);
    for (const TagRecord& tag : getUsedTags())
        lists.tagIds.push_back(tag.id);
    return lists;
}

// Tags ------------------------------------------------------------------------

void SQLSoundsConnection::addTag(std::string name, std::string groupId, bool isFactory)
{
    if (name.empty() || groupId.empty())
        return;
    SQLQuery query("INSERT INTO TAGS(Name, GroupID, IsFactory) values(?, ?, ?)",
                   std::vector<std::string> {name, groupId, isFactory ? "1" : "0"});
    query.execute(this, nullptr, nullptr);
}

void SQLSoundsConnection::queueAddEntityTag(const std::string& soundId, const std::string& tagId,
                                            const std::string& isFactory)
{
    if (tagId.empty() || soundId.empty())
    {
        logError("Trying to insert to REL_ENT_TAGS with EntID: %s and TagID: %s \n", soundId.c_str(), tagId.c_str());
        return;
    }
    if (!groovedb::isDecimalId(soundId) || !groovedb::isDecimalId(tagId) || (isFactory != "0" && isFactory != "1"))
    {
        logError("Tag link not queued: sound '%s', tag '%s', factory '%s' are not ids and a 0 or 1 flag\n",
                 soundId.c_str(), tagId.c_str(), isFactory.c_str());
        return;
    }
    appendPendingStatement("INSERT into REL_ENT_TAGS(EntID,TagID,IsFactory) values(?,?,?);",
                           {soundId, tagId, isFactory}, 7);
}

void SQLSoundsConnection::queueRemoveEntityTag(const std::string& soundId, const std::string& tagId)
{
    if (!groovedb::isDecimalId(soundId) || !groovedb::isDecimalId(tagId))
    {
        logError("Tag removal not queued: sound '%s' or tag '%s' is not an id\n", soundId.c_str(), tagId.c_str());
        return;
    }
    appendPendingStatement("DELETE from REL_ENT_TAGS where EntID = ? and TagID = ?;", {soundId, tagId}, 3);
}
