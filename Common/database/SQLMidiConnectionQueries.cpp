// The pieces groove result queries are assembled from: the full-text MATCH
// text of a filter, the sort order with its ranking keys, the OFFSET piece;
// the filter values still available under a filter; result rows of grooves
// given by id and the buffered standard rows as records.
#include "database/DatabaseChangeStamp.h"
#include "database/FullTextDocument.h"
#include "database/GrooveQueryIds.h"
#include "database/IdArray.h"
#include "database/GrooveIndex.h"
#include "database/GrooveRows.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"

using groovedb::column;

namespace {

// Skip groups of buildMatchText: which one-of group a pass leaves out.
constexpr int32_t kSkipLibraries = 2;
constexpr int32_t kSkipGenres = 3;
constexpr int32_t kSkipTimeSignatures = 4;
constexpr int32_t kSkipResolutions = 5;
constexpr int32_t kSkipPowerHands = 6;

using groovedb::checkedFilterIds;
using groovedb::hasNoFilterIds;

}  // namespace

void SQLMidiConnection::setSortOrder(int column, int descending)
{
    SQLConnection::setSortOrder(column, descending);
    searchQueryStale = true;
}

std::string SQLMidiConnection::orderByClause(bool withRanking)
{
    if (!withRanking && sortColumn == -1)
        return {};
    const char* expression = groovedb::GrooveIndex::sortExpression(sortColumn);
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
    const GrooveQuery checked = checkedFilterIds(std::move(filter));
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
    const GrooveQuery checked = checkedFilterIds(std::move(filter));
    if (hasNoFilterIds(checked))
    {
        // The cached values answer the empty filter as long as nothing has
        // written to the database since they were read.
        if (!allFilterIdsStamp_.current(handle()))
        {
            const DatabaseChangeStamp::Reading before = DatabaseChangeStamp::read(handle());
            libraries = getLibraries();
            allFilterIds = getAllFilterIds();
            allFilterIdsStamp_.mark(before);
        }
        return allFilterIds;
    }

    // One walk over the file's distinct documents for the six lists; the
    // batch marks the connection executing, so that an abort from another
    // thread interrupts a build of the index and waits for its end.
    beginBatch();
    const std::shared_ptr<const groovedb::GrooveIndex> index = grooveIndex();
    FilterIdSets sets = index ? index->availableFilterIds(checked) : FilterIdSets();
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
    // Rows equal in the ranking keys come in the order of the ids (each id
    // once, at its first place): the rhythm ranking hands its ids nearest
    // first, and its order of equal distances is the one the browser keeps.
    std::string order = orderByClause(true);
    order += order.empty() ? " order by LISTED.place" : ", LISTED.place";
    const std::string sql = std::string("select ") + groovedb::kStandardColumns
                            + ", coalesce(KITCOUNT.KitCount, 0), 0 as tempoDiff, 0 as timesigDiff"
                              " from (select value as id, min(key) as place from json_each(?) group by value) as LISTED"
                              " join MIDIENTITY on(MIDIENTITY.ID = LISTED.id)"
                              " left join KITCOUNT on(KITCOUNT.EntID = MIDIENTITY.ID)"
                            + groovedb::kDisplayJoins + order;
    std::vector<std::string> values {groovedb::checkedIdArray(ids, "groove")};
    if (inBackground)
        runInBackground(sql, std::move(values));
    else
        runForeground(sql, std::move(values));
}

std::vector<MidiEntityInfo> SQLMidiConnection::rowsToEntityInfos()
{
    std::vector<MidiEntityInfo> infos;
    infos.reserve(resultRows.size());
    for (const ResultRow& row : resultRows)
        infos.push_back(groovedb::entityInfoFromStandardRow(row));
    return infos;
}
