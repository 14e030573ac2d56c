// What the percussion variations ask of the user groove database: the
// groove stored for a file and whether it carries the cached Straight tag,
// the ids of a kit piece and of a time signature by name, and the core
// percussion grooves of one power hand, time signature and feel with the
// rows they leave. Each list build owns a read-only copy of the database
// through it (GrooveReadingCopies.h) and closes it when the build ends.
#pragma once

#include <string>
#include <vector>

#include "database/ResultRow.h"

class PercussionGrooveLookup
{
public:
    // Deleting the copy through its face ends the connection.
    virtual ~PercussionGrooveLookup() = default;

    // Stops running work and closes the handle.
    virtual int close() = 0;
    // The MIDIENTITY id of the groove stored with that folder (as stored:
    // portable, ending on "/") and file name; empty when there is none.
    virtual std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName) = 0;
    virtual bool hasStraightTag(const std::string& entityId) = 0;
    // Empty when the name is not stored.
    virtual std::string findKitPieceIdByName(const std::string& name) = 0;
    virtual std::string findTimeSigIdByName(const std::string& name) = 0;
    // The grooves of the core percussion library with that power hand and
    // time signature that carry the cached Swing (else Straight) tag, lowest
    // intensity first, as (ID, Path, file name, Intensity) rows in
    // bufferedRows.
    virtual void findPercussionGrooves(std::string powerHandId, std::string timeSigId, bool swing) = 0;
    // The rows the last lookup left.
    virtual const std::vector<ResultRow>& bufferedRows() const = 0;
};
