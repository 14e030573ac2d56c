/*
 * Small read-only lookups about one groove, in two kinds. Those that start from a groove id go
 * through rowsForGroove, which checks the id and runs the SQL through ForegroundRows. Those that
 * start from a folder and file name use prepared SQLQuery objects, made on first use and kept for
 * later calls, with results in a row buffer shared with the owner. Both kinds turn the rows into
 * values before returning, so callers hold no reference into a buffer.
 */
#include "database/GrooveLookups.h"

#include "database/ForegroundRows.h"
#include "database/GrooveIds.h"
#include "database/GrooveRows.h"
#include "foundation/Log.h"
#include "database/SQLQuery.h"

// The row buffer and both query slots belong to the caller and must outlive this object. If the
// owner resets a slot, the next lookup that uses it makes the query again.
GrooveLookups::GrooveLookups(SQLConnection& connection, std::vector<ResultRow>& rows, ForegroundRows& runs,
                             std::unique_ptr<SQLQuery>& entityIdByFile, std::unique_ptr<SQLQuery>& tagIdsByFile)
    : connection_(connection), rows_(rows), runs_(runs), entityIdByFileQuery_(entityIdByFile),
      tagIdsByFileQuery_(tagIdsByFile)
{
}

// The SQL must have exactly one placeholder, which takes the id. The result is a reference, so
// callers convert it at once; the empty result is static to keep that reference valid after the
// return.
const std::vector<ResultRow>& GrooveLookups::rowsForGroove(const char* sql, const std::string& entityId)
{
    static const std::vector<ResultRow> kNoRows;
    // An empty id is how callers say "not in the database": no statement.
    if (entityId.empty())
        return kNoRows;
    if (!groovedb::isDecimalId(entityId))
    {
        logError("Not a groove id: '%s'\n", entityId.c_str());
        return kNoRows;
    }
    return runs_.foregroundRows(sql, {entityId}, 0);
}

std::string GrooveLookups::findEntityIdByFile(const std::string& folderPath, const std::string& fileName)
{
    if (!entityIdByFileQuery_)
    {
        entityIdByFileQuery_ = std::make_unique<SQLQuery>(
            "SELECT MIDIENTITY.ID from MIDIENTITY join PATHS on(PATHS.ID=MIDIENTITY.PathID)"
            " join FILENAMES on(FILENAMES.ID=MIDIENTITY.FileNameID) where FILENAMES.Name = ? and PATHS.Path = ?;");
    }
    // Bound in the order of the placeholders, file name before folder; getTagIdsByFile has them
    // the other way round.
    entityIdByFileQuery_->setBindValues({fileName, folderPath});
    // The buffer may hold rows of an earlier query; clearing it keeps them from being taken for
    // this file's id when nothing matches.
    rows_.clear();
    entityIdByFileQuery_->execute(&connection_, &rows_, nullptr);
    return groovedb::firstValue(rows_);
}

// Reads the tag links without joining TAGS, so a link whose tag row is gone is still returned,
// unlike in getEntityTagIds.
std::vector<std::string> GrooveLookups::getTagIdsByFile(const std::string& folderPath, const std::string& fileName)
{
    if (!tagIdsByFileQuery_)
    {
        tagIdsByFileQuery_ = std::make_unique<SQLQuery>(
            "SELECT TagID from REL_ENT_TAGS join MIDIENTITY on(MIDIENTITY.ID = REL_ENT_TAGS.EntID)"
            " join PATHS on(PATHS.ID = MIDIENTITY.PathID) join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
            " where PATHS.Path = ? and FILENAMES.Name = ?");
    }
    tagIdsByFileQuery_->setBindValues({folderPath, fileName});
    rows_.clear();
    tagIdsByFileQuery_->execute(&connection_, &rows_, nullptr);
    return groovedb::firstColumn(rows_);
}

// The join selects nothing from TAGS but acts as a filter: a link to a tag id that TAGS lacks is
// dropped.
std::vector<std::string> GrooveLookups::getEntityTagIds(const std::string& entityId)
{
    return groovedb::firstColumn(rowsForGroove(
        "SELECT TagID from REL_ENT_TAGS join TAGS on(TAGS.ID = REL_ENT_TAGS.TagID) where EntID = ?", entityId));
}

std::string GrooveLookups::getEntityTimeSigId(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT TimeSigID from MIDIENTITY where ID = ?", entityId));
}

// The inner join gives no row when TIMESIGS lacks the groove's id, in which case
// getEntityTimeSigId still returns the stored id.
std::string GrooveLookups::getEntityTimeSigName(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT TIMESIGS.Name from TIMESIGS join MIDIENTITY "
                                              "on(TIMESIGS.ID=MIDIENTITY.TimeSigID) where MIDIENTITY.ID = ?",
                                              entityId));
}

IdNamePair GrooveLookups::getEntityResolution(const std::string& entityId)
{
    const auto pairs = groovedb::idNamePairs(
        rowsForGroove("select Resolution.ID,Resolution.Name from RESOLUTION join MIDIENTITY "
                      "on(MIDIENTITY.ResolutionID = RESOLUTION.ID) where MIDIENTITY.ID = ?",
                      entityId),
        false);
    // An empty id, an unknown groove and a groove whose ResolutionID matches no RESOLUTION row all
    // end as a default pair, so the caller cannot tell them apart.
    return pairs.empty() ? IdNamePair() : pairs.front();
}

std::string GrooveLookups::getEntityTempo(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT Tempo from MIDIENTITY where ID = ?", entityId));
}

std::string GrooveLookups::getEntityIntensity(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT Intensity from MIDIENTITY where ID = ?", entityId));
}

// One entry per link in REL_ENT_KITS that has a KITPIECES row; links without one are left out by
// the inner join.
std::vector<KitPieceInfo> GrooveLookups::getEntityKitPieces(const std::string& entityId)
{
    return groovedb::kitPieces(rowsForGroove("SELECT KitID,KITPIECES.Name from REL_ENT_KITS join KITPIECES "
                                             "on(REL_ENT_KITS.KitID=KITPIECES.ID) where EntID = ?",
                                             entityId));
}

std::string GrooveLookups::getEntityPowerHandId(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("SELECT PowerHandID from MIDIENTITY where ID = ?", entityId));
}

IdNamePair GrooveLookups::getEntityGenre(const std::string& entityId)
{
    const auto pairs = groovedb::idNamePairs(
        rowsForGroove("select genre.id, genre.name from MIDIENTITY join GENRE on(genreid = GENRE.id) "
                      "where MIDIENTITY.id = ?",
                      entityId),
        false);
    // As with the resolution, a groove without a matching GENRE row gives a default pair.
    return pairs.empty() ? IdNamePair() : pairs.front();
}

std::string GrooveLookups::getEntityHeaderId(const std::string& entityId)
{
    return groovedb::firstValue(rowsForGroove("select headerID from MIDIENTITY where ID = ?", entityId));
}

// The id bound here is a tag's, but it passes through the same decimal check as a groove id.
// distinct lists a header once even if several of its grooves carry the tag: grooves with headers
// 4, 4 and 9 give 4 and 9.
std::vector<std::string> GrooveLookups::getHeaderIdsOfTag(const std::string& tagId)
{
    if (tagId.empty())
        return {};
    return groovedb::firstColumn(rowsForGroove("select distinct headerID from MIDIENTITY JOIN REL_ENT_TAGS "
                                               "on(REL_ENT_TAGS.EntID = MIDIENTITY.ID and REL_ENT_TAGS.tagID = ?)",
                                               tagId));
}
