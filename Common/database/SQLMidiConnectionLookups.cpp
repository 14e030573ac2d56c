// Questions about one groove: its id from its file, and from its id its tags,
// time signature, resolution, tempo, intensity, kit pieces, power hand,
// library, genre and header; plus the header lookups of song suggestions.
#include "database/GrooveIds.h"
#include "database/GrooveRows.h"
#include "foundation/Log.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"


// Shared path of the lookups that start from one id: the id is bound as the statement's single
// parameter, and the buffered rows come back by reference, without a copy. Callers here turn the
// rows into their own values at once, before another statement runs on the connection.
const std::vector<ResultRow>& SQLMidiConnection::rowsForGroove(const char* sql, const std::string& entityId)
{
    // Static, because the early exits return a reference that has to outlive the call.
    static const std::vector<ResultRow> kNoRows;
    // An empty id is how callers say "not in the database": no statement.
    if (entityId.empty())
        return kNoRows;
    if (!groovedb::isDecimalId(entityId))
    {
        // Only a non-empty malformed id is logged; both early exits look the same to the caller,
        // as no rows.
        logError("Not a groove id: '%s'\n", entityId.c_str());
        return kNoRows;
    }
    return rowsAfter(runForeground(sql, {entityId}));
}

std::string SQLMidiConnection::findEntityIdByFile(const std::string& folderPath, const std::string& fileName)
{
    // Built on the first call and kept, so later calls reuse the compiled statement and only bind
    // new values.
    if (!entityIdByFileQuery)
    {
        entityIdByFileQuery = std::make_unique<SQLQuery>(
            "SELECT MIDIENTITY.ID from MIDIENTITY join PATHS on(PATHS.ID=MIDIENTITY.PathID)"
            " join FILENAMES on(FILENAMES.ID=MIDIENTITY.FileNameID) where FILENAMES.Name = ? and PATHS.Path = ?;");
    }
    // The values follow the order of the question marks: here the file name comes first, then the
    // folder.
    entityIdByFileQuery->setBindValues({fileName, folderPath});
    // execute appends to the vector it is given, so rows left from an earlier statement would
    // otherwise come first and be returned as this file's id.
    clearResultRows();
    entityIdByFileQuery->execute(this, &resultRows, nullptr);
    return groovedb::firstValue(resultRows);
}

std::vector<std::string> SQLMidiConnection::getTagIdsByFile(const std::string& folderPath, const std::string& fileName)
{
    if (!tagIdsByFileQuery)
    {
        tagIdsByFileQuery = std::make_unique<SQLQuery>(
            "SELECT TagID from REL_ENT_TAGS join MIDIENTITY on(MIDIENTITY.ID = REL_ENT_TAGS.EntID)"
            " join PATHS on(PATHS.ID = MIDIENTITY.PathID) join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
            " where PATHS.Path = ? and FILENAMES.Name = ?");
    }
    // Folder first, then file name: the reverse of findEntityIdByFile, because this statement
    // tests the path first.
    tagIdsByFileQuery->setBindValues({folderPath, fileName});
    clearResultRows();
    tagIdsByFileQuery->execute(this, &resultRows, nullptr);
    return groovedb::firstColumn(resultRows);
}

std::vector<std::string> SQLMidiConnection::getEntityTagIds(const std::string& entityId)
{
    // The inner join with TAGS drops relations whose tag row no longer exists. getTagIdsByFile has
    // no such join and returns the related ids as they stand.
    return groovedb::firstColumn(rowsForGroove(
        "SELECT TagID from REL_ENT_TAGS join TAGS on(TAGS.ID = REL_ENT_TAGS.TagID) where EntID = ?", entityId));
}

std::string SQLMidiConnection::getEntityTimeSigId(const std::string& entityId)
{
    // Read straight from the groove's row, so an id comes back even when TIMESIGS has no row for
    // it; getEntityTimeSigName joins that table and finds nothing in the same case.
    return groovedb::firstValue(rowsForGroove("SELECT TimeSigID from MIDIENTITY where ID = ?", entityId));
}

std::string SQLMidiConnection::getEntityTimeSigName(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT TIMESIGS.Name from TIMESIGS join MIDIENTITY "
                                              "on(TIMESIGS.ID=MIDIENTITY.TimeSigID) where MIDIENTITY.ID = ?",
                                              entityId));
}

IdNamePair SQLMidiConnection::getEntityResolution(const std::string& entityId)
{
    const auto pairs = groovedb::idNamePairs(
        rowsForGroove("select Resolution.ID,Resolution.Name from RESOLUTION join MIDIENTITY "
                      "on(MIDIENTITY.ResolutionID = RESOLUTION.ID) where MIDIENTITY.ID = ?",
                      entityId),
        false);
    // No pair comes from an empty or malformed id, an unknown groove, or a ResolutionID without a
    // row in RESOLUTION; all of them give a default pair.
    return pairs.empty() ? IdNamePair() : pairs.front();
}

std::string SQLMidiConnection::getEntityTempo(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT Tempo from MIDIENTITY where ID = ?", entityId));
}

std::string SQLMidiConnection::getEntityIntensity(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT Intensity from MIDIENTITY where ID = ?", entityId));
}

std::vector<KitPieceInfo> SQLMidiConnection::getEntityKitPieces(const std::string& entityId)
{
    // A groove can have several rows in REL_ENT_KITS, so this returns a list where most lookups
    // here take one value.
    return groovedb::kitPieces(rowsForGroove("SELECT KitID,KITPIECES.Name from REL_ENT_KITS join KITPIECES "
                                             "on(REL_ENT_KITS.KitID=KITPIECES.ID) where EntID = ?",
                                             entityId));
}

std::string SQLMidiConnection::getEntityPowerHandId(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT PowerHandID from MIDIENTITY where ID = ?", entityId));
}

MidiLibraryInfo SQLMidiConnection::getEntityLibrary(const std::string& entityId)
{
    // Refers to the connection's buffer or to the static empty list, so it must be used before the
    // next statement runs.
    const auto& rows = rowsForGroove("select library.id, library.name, library.FormattedName, library.path, "
                                     "library.version from MIDIENTITY join LIBRARY on libraryid = library.id "
                                     "where MIDIENTITY.id = ?",
                                     entityId);
    return rows.empty() ? MidiLibraryInfo() : groovedb::libraryFromRow(rows.front());
}

IdNamePair SQLMidiConnection::getEntityGenre(const std::string& entityId)
{
    const auto pairs = groovedb::idNamePairs(
        rowsForGroove("select genre.id, genre.name from MIDIENTITY join GENRE on(genreid = GENRE.id) "
                      "where MIDIENTITY.id = ?",
                      entityId),
        false);
    // As with the resolution, the inner join leaves no row when the groove's genre id matches
    // nothing, and the result is a default pair.
    return pairs.empty() ? IdNamePair() : pairs.front();
}

std::string SQLMidiConnection::getEntityHeaderId(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("select headerID from MIDIENTITY where ID = ?", entityId));
}

std::string SQLMidiConnection::findHeaderIdByName(const std::string& name)
{
    // A name is free text, which the decimal check in rowsForGroove would turn away, so this goes
    // through the text lookup instead.
    return lookUpByText("SELECT ID from HEADER where Name = ?", name);
}

std::vector<std::string> SQLMidiConnection::getEndingHeaderIds()
{
    // The cached "Ending" tag id: empty until the default ids are loaded.
    if (endingTagId.empty())
        return {};
    // The bound id is a tag's, not a groove's; rowsForGroove only asks that it be decimal. Grooves
    // can share a header, hence distinct: tagged grooves with headers 7, 7 and 9 give 7 and 9.
    return groovedb::firstColumn(rowsForGroove("select distinct headerID from MIDIENTITY JOIN REL_ENT_TAGS "
                                               "on(REL_ENT_TAGS.EntID = MIDIENTITY.ID and REL_ENT_TAGS.tagID = ?)",
                                               endingTagId));
}
