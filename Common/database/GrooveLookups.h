// Questions about one groove of a groove database: its id and tags from its
// file, and from its id its tags, time signature, resolution, tempo,
// intensity, kit pieces, power hand, genre and header; plus the headers of
// the grooves carrying a tag. The two lookups by file keep their
// statements prepared, in the connection's own slots, while its handle is
// open; the connection deletes them before the handle closes.
//
// An empty groove id answers the empty result at once; an id that is not a
// decimal integer too, with a log line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/ResultRow.h"

class ForegroundRows;
class SQLConnection;
class SQLQuery;

class GrooveLookups
{
public:
    // The lookups by file run their statements on connection into rows (the
    // connection's result rows), preparing them on first use into the two
    // slots; the others run through runs.
    GrooveLookups(SQLConnection& connection, std::vector<ResultRow>& rows, ForegroundRows& runs,
                  std::unique_ptr<SQLQuery>& entityIdByFile, std::unique_ptr<SQLQuery>& tagIdsByFile);
    GrooveLookups(const GrooveLookups&) = delete;
    GrooveLookups& operator=(const GrooveLookups&) = delete;

    std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName);
    std::vector<std::string> getTagIdsByFile(const std::string& folderPath, const std::string& fileName);
    std::vector<std::string> getEntityTagIds(const std::string& entityId);
    std::string getEntityTimeSigId(const std::string& entityId);
    std::string getEntityTimeSigName(const std::string& entityId);
    IdNamePair getEntityResolution(const std::string& entityId);
    std::string getEntityTempo(const std::string& entityId);
    std::string getEntityIntensity(const std::string& entityId);
    std::vector<KitPieceInfo> getEntityKitPieces(const std::string& entityId);
    std::string getEntityPowerHandId(const std::string& entityId);
    IdNamePair getEntityGenre(const std::string& entityId);
    std::string getEntityHeaderId(const std::string& entityId);
    // The distinct headers of the grooves carrying the tag; none for an empty
    // tag id.
    std::vector<std::string> getHeaderIdsOfTag(const std::string& tagId);

    // The rows of a foreground run with the groove id bound to the
    // statement's one parameter; none, with nothing run, for an empty id or
    // one that is no number.
    const std::vector<ResultRow>& rowsForGroove(const char* sql, const std::string& entityId);

private:
    SQLConnection& connection_;
    std::vector<ResultRow>& rows_;
    ForegroundRows& runs_;
    std::unique_ptr<SQLQuery>& entityIdByFileQuery_;
    std::unique_ptr<SQLQuery>& tagIdsByFileQuery_;
};
