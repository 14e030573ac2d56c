// The pieces groove result queries are made of and the readers of their
// buffered rows: the 26 columns of the standard result row, the joins that
// bring in their display tables, and conversions of rows into records.
#pragma once

#include <string>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/MidiLibraryInfo.h"
#include "database/MidiEntityInfo.h"
#include "database/ResultRow.h"

namespace groovedb {

// The standard result row over a table or subquery named MIDIENTITY: ids,
// names, tempo, intensities, time signature, length, extra info, favourite,
// resolution and genre, in the fixed order rowsToEntityInfos reads.
inline constexpr const char* kStandardColumns =
    "MIDIENTITY.ID, MIDIENTITY.Name, FILENAMES.Name, PATHS.Path, PATHS.ID, LIBRARY.Name, LIBRARY.FormattedName, "
    "LIBRARY.Path, LIBRARY.Version, LIBRARY.ID, HEADER.Name, HEADER.ID, KITPIECES.Name, KITPIECES.ID, "
    "MIDIENTITY.Tempo, MIDIENTITY.Intensity, MIDIENTITY.Intensity2, TIMESIGS.ID, TIMESIGS.Name, MIDIENTITY.Length, "
    "MIDIENTITY.ExtraInfo, MIDIENTITY.Favorite, RESOLUTION.ID, RESOLUTION.Name, GENRE.ID, GENRE.Name";

// The display tables of the standard row. Left joins: a groove whose folder,
// header, power hand or other named value has no row still comes back, with
// empty texts there, instead of going missing from every result.
inline constexpr const char* kDisplayJoins =
    " left join PATHS on(PATHS.ID=MIDIENTITY.PathID)"
    " left join FILENAMES on(FILENAMES.ID=MIDIENTITY.FilenameID)"
    " left join LIBRARY on(LIBRARY.ID=MIDIENTITY.LibraryID)"
    " left join HEADER on(HEADER.ID=MIDIENTITY.HeaderID)"
    " left join KITPIECES on(KITPIECES.ID=MIDIENTITY.PowerHandID)"
    " left join TIMESIGS on(TIMESIGS.ID=MIDIENTITY.TimeSigID)"
    " left join RESOLUTION on(RESOLUTION.ID=MIDIENTITY.ResolutionID)"
    " left join GENRE on(GENRE.ID=MIDIENTITY.GenreID)";

// Column i of the row, or the empty text past its end.
const std::string& column(const ResultRow& row, size_t i);
// The first column of the first row, or the empty text.
std::string firstValue(const std::vector<ResultRow>& rows);
// The first column of every row, in row order.
std::vector<std::string> firstColumn(const std::vector<ResultRow>& rows);
// (column 0, column 1) per row; (column 1, column 0) with nameFirst.
std::vector<IdNamePair> idNamePairs(const std::vector<ResultRow>& rows, bool nameFirst);
// Kit pieces from (id, name) rows, prio -1.
std::vector<KitPieceInfo> kitPieces(const std::vector<ResultRow>& rows);
// The six range columns of the first row; zeros without one or for NULLs.
ValueRanges valueRanges(const std::vector<ResultRow>& rows);
// A record from a standard result row (columns past 25 are ignored).
MidiEntityInfo entityInfoFromStandardRow(const ResultRow& row);
// A record from each standard result row, in row order.
std::vector<MidiEntityInfo> entityInfosFromStandardRows(const std::vector<ResultRow>& rows);
// A record from the 28 columns of a groove's full record: ids and names with
// the file name id, resolution and time signature name first, and the kit
// count last.
MidiEntityInfo entityInfoFromRecordRow(const ResultRow& row);
// A library from (ID, Name, FormattedName, Path, Version); hasGrooves false.
MidiLibraryInfo libraryFromRow(const ResultRow& row);

}  // namespace groovedb
