// The pieces groove result queries are assembled from: the full-text MATCH
// text of a filter, the sort order with its ranking keys, the OFFSET piece;
// the filter values still available under a filter; result rows and records
// of grooves given by id.
#include "FullTextDocument.h"
#include "GrooveIds.h"
#include "GrooveRows.h"
#include "Log.h"
#include "SQLMidiConnection.h"
#include "SQLQuery.h"

using groovedb::column;

namespace {

// Skip groups of buildMatchText: which one-of group a pass leaves out.
constexpr int32_t kSkipNothing = 9;
constexpr int32_t kSkipLibraries = 2;
constexpr int32_t kSkipGenres = 3;
constexpr int32_t kSkipTimeSignatures = 4;
constexpr int32_t kSkipResolutions = 5;
constexpr int32_t kSkipPowerHands = 6;

// The expression of a sort column; null outside the table (-1 has none).
const char* grooveSortExpression(int sortColumn)
{
    switch (sortColumn)
    {
    case 0: return "MIDIENTITY.Name COLLATE naturalSortOrder";
    case 1: return "LIBRARY.FormattedName";
    case 2: return "RESOLUTION.Name COLLATE naturalSortOrder";
    case 3: return "MIDIENTITY.Tempo";
    case 4: return "MIDIENTITY.Intensity";
    case 5: return "MIDIENTITY.Intensity2";
    case 6: return "KITPIECES.Name";
    case 7: return "TIMESIGS.Name COLLATE naturalSortOrder";
    case 8: return "MIDIENTITY.Length";
    case 9: return "PATHS.Path";
    case 10: return "MIDIENTITY.ExtraInfo";
    case 11: return "HEADER.Name COLLATE naturalSortOrder";
    case 12: return "KITCOUNT.KitCount";
    case 21: return "MIDIENTITY.Favorite";
    case -1: return "";
    default: return nullptr;
    }
}

// The filter with every id list reduced to its decimal ids (the others logged).
GrooveQuery checkedFilter(GrooveQuery filter)
{
    auto check = [](GrooveQuery::IdList& list, const char* what) { list = groovedb::decimalIds(list, what); };
    check(filter.tagIds, "tag");
    check(filter.excludedTagIds, "tag");
    check(filter.kitPieceIds, "kit piece");
    check(filter.excludedKitPieceIds, "kit piece");
    check(filter.libraryIds, "library");
    check(filter.excludedLibraryIds, "library");
    check(filter.genreIds, "genre");
    check(filter.excludedGenreIds, "genre");
    check(filter.timeSigIds, "time signature");
    check(filter.excludedTimeSigIds, "time signature");
    check(filter.resolutionIds, "resolution");
    check(filter.excludedResolutionIds, "resolution");
    check(filter.powerHandIds, "power hand");
    check(filter.excludedPowerHandIds, "power hand");
    return filter;
}

bool hasNoIds(const GrooveQuery& filter)
{
    return filter.tagIds.empty() && filter.excludedTagIds.empty() && filter.libraryIds.empty()
           && filter.excludedLibraryIds.empty() && filter.kitPieceIds.empty() && filter.excludedKitPieceIds.empty()
           && filter.genreIds.empty() && filter.excludedGenreIds.empty() && filter.timeSigIds.empty()
           && filter.excludedTimeSigIds.empty() && filter.resolutionIds.empty()
           && filter.excludedResolutionIds.empty() && filter.powerHandIds.empty()
           && filter.excludedPowerHandIds.empty();
}

}  // namespace

void SQLMidiConnection::setSortOrder(int column, int descending)
{
    sortColumn = column;
    sortDescending = descending;
    searchQueryStale = true;
}

std::string SQLMidiConnection::orderByClause(bool withRanking)
{
    if (!withRanking && sortColumn == -1)
        return {};
    const char* expression = grooveSortExpression(sortColumn);
    if (expression == nullptr)
        return {};
    std::string text = std::string(" order by ") + expression;
    if (sortColumn != -1)
        text += sortDescending != 0 ? " DESC" : " ASC";
    if (withRanking)
    {
        if (sortColumn != -1)
            text += ",";
        if (sortColumn == 3)
            text += "TIMESIGDIFF DESC,PRIO DESC";
        else if (sortColumn == 7)
            text += "PRIO DESC, TEMPODIFF ASC";
        else
            text += " TIMESIGDIFF DESC,PRIO DESC, TEMPODIFF ASC";
    }
    return text;
}

std::string SQLMidiConnection::offsetClause()
{
    return rowOffset > 0 ? " OFFSET " + std::to_string(rowOffset) : std::string();
}

std::string SQLMidiConnection::buildMatchText(GrooveQuery filter, int32_t skipGroup)
{
    // Only decimal ids reach the text: an "id" such as "3 OR all" would
    // change what the query matches.
    const GrooveQuery checked = checkedFilter(std::move(filter));
    std::string text;
    auto required = [&](const GrooveQuery::IdList& ids, const char* letter) {
        for (const std::string& id : ids)
            text += std::string(" ") + letter + id;
    };
    auto forbidden = [&](const GrooveQuery::IdList& ids, const char* letter) {
        if (ids.empty())
            return;
        text += " all";
        for (const std::string& id : ids)
            text += std::string(" NOT ") + letter + id;
    };
    required(checked.tagIds, "t");
    forbidden(checked.excludedTagIds, "t");
    required(checked.kitPieceIds, "k");
    forbidden(checked.excludedKitPieceIds, "k");

    struct OneOfGroup
    {
        const GrooveQuery::IdList& included;
        const GrooveQuery::IdList& excluded;
        const char* letter;
        int32_t skip;
    };
    const OneOfGroup groups[] = {
        {checked.libraryIds, checked.excludedLibraryIds, "l", kSkipLibraries},
        {checked.genreIds, checked.excludedGenreIds, "g", kSkipGenres},
        {checked.timeSigIds, checked.excludedTimeSigIds, "s", kSkipTimeSignatures},
        {checked.resolutionIds, checked.excludedResolutionIds, "r", kSkipResolutions},
        {checked.powerHandIds, checked.excludedPowerHandIds, "p", kSkipPowerHands},
    };
    for (const OneOfGroup& group : groups)
    {
        if (group.skip == skipGroup)
            continue;
        if (!group.included.empty())
        {
            text += " (";
            for (size_t i = 0; i < group.included.size(); ++i)
            {
                if (i > 0)
                    text += " OR ";
                text += group.letter + group.included[i];
            }
            text += ")";
        }
        else
        {
            forbidden(group.excluded, group.letter);
        }
    }
    return text.empty() ? "all" : text;
}

FilterIdSets SQLMidiConnection::getAvailableFilterIds(GrooveQuery filter)
{
    interruptAndStopExecute();
    const GrooveQuery checked = checkedFilter(std::move(filter));
    if (hasNoIds(checked))
    {
        // The cached values answer the empty filter as long as nothing has
        // written to the database since they were read.
        if (!allFilterIdsCurrent())
        {
            const ChangeStamp before = changeStamp();
            libraries = getLibraries();
            allFilterIds = getAllFilterIds();
            allFilterIdsStamp_ = before;
            allFilterIdsStamped_ = true;
        }
        return allFilterIds;
    }

    if (!filterAvailabilityQuery)
    {
        filterAvailabilityQuery =
            std::make_unique<SQLQuery>("select wdistinct(content) from rel_fts where content match ?");
    }
    FilterIdSets sets;
    // Per pass: the group left out of the MATCH text, and where each word
    // letter of the gathered words goes.
    struct Pass
    {
        int32_t skip;
        char letter;
        std::vector<std::string>* target;
        char secondLetter;
        std::vector<std::string>* secondTarget;
    };
    const Pass passes[] = {
        {kSkipNothing, 't', &sets.tagIds, 'k', &sets.kitPieceIds},
        {kSkipLibraries, 'l', &sets.libraryIds, 0, nullptr},
        {kSkipGenres, 'g', &sets.genreIds, 0, nullptr},
        {kSkipTimeSignatures, 's', &sets.timeSigIds, 0, nullptr},
        {kSkipResolutions, 'r', &sets.resolutionIds, 0, nullptr},
        {kSkipPowerHands, 'p', &sets.powerHandIds, 0, nullptr},
    };
    // One transaction for the six passes; an abort from another thread
    // interrupts the running pass and waits for the batch to end.
    beginBatch();
    for (const Pass& pass : passes)
    {
        filterAvailabilityQuery->setBindValues({buildMatchText(checked, pass.skip)});
        clearResultRows();
        filterAvailabilityQuery->execute(this, &resultRows, nullptr);
        if (resultRows.empty())
            break;
        groovedb::forEachWord(column(resultRows.front(), 0), [&](std::string_view word) {
            if (word.front() == pass.letter)
                pass.target->emplace_back(word.substr(1));
            else if (pass.secondTarget != nullptr && word.front() == pass.secondLetter)
                pass.secondTarget->emplace_back(word.substr(1));
        });
    }
    endBatch();
    return sets;
}

FilterIdSets SQLMidiConnection::getAllFilterIds()
{
    FilterIdSets sets;
    for (const TagInfo& tag : getUsedTagList())
        sets.tagIds.push_back(tag.id);
    for (const KitPieceInfo& piece : getUsedKitPieces())
        sets.kitPieceIds.push_back(piece.id);
    for (const KitPieceInfo& piece : getUsedPowerHands())
        sets.powerHandIds.push_back(piece.id);
    for (const MidiLibraryInfo& library : libraries)
        sets.libraryIds.push_back(library.id);
    for (const IdNamePair& timeSignature : getUsedTimeSignatures())
        sets.timeSigIds.push_back(timeSignature.first);
    for (const IdNamePair& resolution : getUsedResolutions())
        sets.resolutionIds.push_back(resolution.first);
    for (const IdNamePair& genre : getUsedGenres())
        sets.genreIds.push_back(genre.first);
    return sets;
}

void SQLMidiConnection::queryRowsForIds(std::vector<std::string> ids, bool inBackground)
{
    const std::string sql = std::string("select ") + groovedb::kStandardColumns
                            + ", coalesce(KITCOUNT.KitCount, 0), 0 as tempoDiff, 0 as timesigDiff from MIDIENTITY"
                              " left join KITCOUNT on(KITCOUNT.EntID = MIDIENTITY.ID)"
                            + groovedb::kDisplayJoins + " where MIDIENTITY.ID in(select value from json_each(?))"
                            + orderByClause(true);
    std::vector<std::string> values {groovedb::idArray(groovedb::decimalIds(ids, "groove"))};
    if (inBackground)
        runInBackground(sql, std::move(values));
    else
        runForeground(sql, std::move(values));
}

std::vector<MidiEntityInfo> SQLMidiConnection::getEntityInfosForIds(std::vector<std::string> ids)
{
    const int code = runForeground(
        "select MIDIENTITY.ID, MIDIENTITY.Name, FILENAMES.Name,FILENAMES.ID, PATHS.Path, PATHS.ID, LIBRARY.Name,"
        "LIBRARY.FormattedName,LIBRARY.Path,LIBRARY.Version,LIBRARY.ID,HEADER.Name, HEADER.ID, KITPIECES.Name, "
        "KITPIECES.ID, RESOLUTION.Name,RESOLUTION.ID,TIMESIGS.Name,TIMESIGS.ID,MIDIENTITY.Tempo,MIDIENTITY.Intensity,"
        "MIDIENTITY.Intensity2,MIDIENTITY.Length,MIDIENTITY.ExtraInfo, MIDIENTITY.Favorite, GENRE.ID, GENRE.Name, "
        "coalesce(KITCOUNT.KitCount, 0) from MIDIENTITY"
            + std::string(groovedb::kDisplayJoins)
            + " left join KITCOUNT on(KITCOUNT.EntID = MIDIENTITY.ID)"
              " where MIDIENTITY.ID in(select value from json_each(?))",
        {groovedb::idArray(groovedb::decimalIds(ids, "groove"))});
    std::vector<MidiEntityInfo> infos;
    for (const ResultRow& row : rowsAfter(code))
        infos.push_back(groovedb::entityInfoFromRecordRow(row));
    return infos;
}

MidiEntityInfo SQLMidiConnection::getEntityInfoById(const std::string& entityId)
{
    if (entityId.empty())
        return {};
    std::vector<MidiEntityInfo> infos = getEntityInfosForIds({entityId});
    return infos.empty() ? MidiEntityInfo() : std::move(infos.front());
}

std::vector<MidiEntityInfo> SQLMidiConnection::rowsToEntityInfos()
{
    std::vector<MidiEntityInfo> infos;
    infos.reserve(resultRows.size());
    for (const ResultRow& row : resultRows)
        infos.push_back(groovedb::entityInfoFromStandardRow(row));
    return infos;
}
