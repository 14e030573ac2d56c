/*
 * Turns buffered result rows, which hold texts by column position, into ids, pairs, kit pieces,
 * ranges and groove or library records. Every read goes through column(), so a row with too few
 * columns gives empty texts instead of reading past its end. The record readers list their target
 * fields in the order of the query's columns and let fill() copy by position, so a query and its
 * reader must change together.
 */
#include "database/GrooveRows.h"

#include "foundation/Parse.h"

namespace groovedb {

const std::string& column(const ResultRow& row, size_t i)
{
    // Static because a reference is returned: this text outlives the call, while any other result
    // refers into the row and lasts only as long as the row does.
    static const std::string kEmpty;
    return i < row.values.size() ? row.values[i] : kEmpty;
}

std::string firstValue(const std::vector<ResultRow>& rows)
{
    return rows.empty() ? std::string() : column(rows.front(), 0);
}

std::vector<std::string> firstColumn(const std::vector<ResultRow>& rows)
{
    std::vector<std::string> values;
    values.reserve(rows.size());
    for (const ResultRow& row : rows)
        values.push_back(column(row, 0));
    return values;
}

std::vector<IdNamePair> idNamePairs(const std::vector<ResultRow>& rows, bool nameFirst)
{
    std::vector<IdNamePair> pairs;
    pairs.reserve(rows.size());
    for (const ResultRow& row : rows)
    {
        // With nameFirst a row ("Swing", "7") gives the pair ("7", "Swing"), so both column orders
        // end in the same pair order.
        if (nameFirst)
            pairs.emplace_back(column(row, 1), column(row, 0));
        else
            pairs.emplace_back(column(row, 0), column(row, 1));
    }
    return pairs;
}

std::vector<KitPieceInfo> kitPieces(const std::vector<ResultRow>& rows)
{
    std::vector<KitPieceInfo> pieces;
    pieces.reserve(rows.size());
    for (const ResultRow& row : rows)
        pieces.push_back({column(row, 0), column(row, 1), -1});
    return pieces;
}

ValueRanges valueRanges(const std::vector<ResultRow>& rows)
{
    ValueRanges ranges;
    if (rows.empty())
        return ranges;
    const ResultRow& row = rows.front();
    ranges.minIntensity = parseDouble(column(row, 0));
    ranges.maxIntensity = parseDouble(column(row, 1));
    ranges.minIntensity2 = parseDouble(column(row, 2));
    ranges.maxIntensity2 = parseDouble(column(row, 3));
    ranges.minTempo = parseDouble(column(row, 4));
    ranges.maxTempo = parseDouble(column(row, 5));
    return ranges;
}

namespace {

// Fills the texts, in order, from the row's columns.
template <size_t N>
void fill(std::string* const (&targets)[N], const ResultRow& row)
{
    // N is deduced from the array, so the target list alone decides how many columns are read; a
    // missing column empties its target.
    for (size_t i = 0; i < N; ++i)
        *targets[i] = column(row, i);
}

}  // namespace

MidiEntityInfo entityInfoFromStandardRow(const ResultRow& row)
{
    MidiEntityInfo info;
    // Must match kStandardColumns entry by entry: the path comes before its id, but time
    // signature, resolution and genre put the id first. The fields fileNameId and kitCount have no
    // column here and are not set.
    std::string* const targets[] = {
        &info.entityId,      &info.name,          &info.fileName,       &info.path,
        &info.pathId,        &info.libraryName,   &info.libraryFormattedName, &info.libraryPath,
        &info.libraryVersion, &info.libraryId,    &info.headerName,     &info.headerId,
        &info.powerHandName, &info.powerHandId,   &info.tempo,          &info.intensity,
        &info.intensity2,    &info.timeSigId,     &info.timeSigName,    &info.length,
        &info.extraInfo,     &info.favorite,      &info.resolutionId,   &info.resolutionName,
        &info.genreId,       &info.genreName,
    };
    fill(targets, row);
    info.noLibraryVersion = info.libraryVersion.empty();
    return info;
}

std::vector<MidiEntityInfo> entityInfosFromStandardRows(const std::vector<ResultRow>& rows)
{
    std::vector<MidiEntityInfo> infos;
    infos.reserve(rows.size());
    for (const ResultRow& row : rows)
        infos.push_back(entityInfoFromStandardRow(row));
    return infos;
}

MidiEntityInfo entityInfoFromRecordRow(const ResultRow& row)
{
    MidiEntityInfo info;
    // Unlike in the standard row, the file name id sits at index 3 and the resolution and time
    // signature names precede their ids. A swapped pair would still compile, since all targets are
    // strings.
    std::string* const targets[] = {
        &info.entityId,     &info.name,           &info.fileName,      &info.fileNameId,
        &info.path,         &info.pathId,         &info.libraryName,   &info.libraryFormattedName,
        &info.libraryPath,  &info.libraryVersion, &info.libraryId,     &info.headerName,
        &info.headerId,     &info.powerHandName,  &info.powerHandId,   &info.resolutionName,
        &info.resolutionId, &info.timeSigName,    &info.timeSigId,     &info.tempo,
        &info.intensity,    &info.intensity2,     &info.length,        &info.extraInfo,
        &info.favorite,     &info.genreId,        &info.genreName,     &info.kitCount,
    };
    fill(targets, row);
    info.noLibraryVersion = info.libraryVersion.empty();
    return info;
}

MidiLibraryInfo libraryFromRow(const ResultRow& row)
{
    MidiLibraryInfo library;
    std::string* const targets[] = {&library.id, &library.name, &library.formattedName, &library.path,
                                    &library.version};
    fill(targets, row);
    // Tests the text just read, so it has to follow the fill.
    library.noVersion = library.version.empty();
    return library;
}

}  // namespace groovedb
