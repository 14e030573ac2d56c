// What the browser's details and the favourite lists read of a groove
// database: records of grooves given by id, one groove in detail (row, kit
// pieces, tags by group), whether a groove carries a tag, and the
// favourites with their folders.
//
// An id that is not a decimal integer finds nothing.
#pragma once

#include <string>
#include <vector>

#include "database/FavoriteEntry.h"
#include "database/MidiEntityDetails.h"
#include "database/MidiEntityInfo.h"
#include "database/ResultRow.h"

class ForegroundRows;
class GrooveLookups;
class SQLConnection;

class GrooveDetails
{
public:
    // The tag test runs its statement on connection into rows (the
    // connection's result rows); the others run through runs and lookups.
    GrooveDetails(SQLConnection& connection, std::vector<ResultRow>& rows, ForegroundRows& runs,
                  GrooveLookups& lookups);

    std::vector<MidiEntityInfo> getEntityInfosForIds(const std::vector<std::string>& ids);
    MidiEntityInfo getEntityInfoById(const std::string& entityId);
    // The groove's row, kit pieces and tags by group (read whether or not it
    // has kit pieces); the default record for an unknown id.
    MidiEntityDetails getEntityInfo(const std::string& entityId);
    // A REL_ENT_TAGS row with that tag and groove exists; false for empty ids.
    bool isTagSetOnEntity(const std::string& entityId, const std::string& tagId);

    // (folder, file name, libraryColumn) of the favourites, of one library
    // when the id is not empty.
    std::vector<FavoriteEntry> favoriteEntries(const char* libraryColumn, const std::string& libraryId);
    // Every favourite; one of a library with parents once as stored and once
    // per parent with the library path in its folder replaced by the parent
    // key (no such copy when the folder does not contain the library path).
    std::vector<FavoriteEntry> getFavoriteFilesWithParents();

private:
    SQLConnection& connection_;
    std::vector<ResultRow>& rows_;
    ForegroundRows& runs_;
    GrooveLookups& lookups_;
};
