// What the Songwright's search asks of a groove database: the statements of
// one connection and the rhythm search over it. The loader thread owns its
// own instance (a read-only copy of the provider's connection), so nothing
// here is shared with another thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/MidiLibraryInfo.h"
#include "database/GrooveQuery.h"
#include "database/MidiEntityDetails.h"
#include "database/MidiEntityInfo.h"
#include "database/RhythmMatch.h"
#include "database/SongPartTagIds.h"

class LoopContainer;
class MidiLoop;
class PieceVendor;

// The tag ids the connection caches and the search steers by.
using SongwrightTagIds = SongPartTagIds;

class SongwrightDatabase
{
public:
    virtual ~SongwrightDatabase() = default;

    // The groove id of the row with that folder path and file name; empty
    // when there is none.
    virtual std::string findEntityIdByFile(const std::string& folderPath, const std::string& fileName) = 0;
    virtual std::string findHeaderIdByName(const std::string& name) = 0;
    virtual std::vector<MidiLibraryInfo> libraries() = 0;
    // (score, groove id) pairs, best (lowest) score first; none for a null or
    // empty loop.
    virtual std::vector<RhythmMatch> searchByRhythm(const MidiLoop* loop, const PieceVendor* vendor,
                                                    const LoopContainer* block, const GrooveQuery& filter) = 0;
    // Grooves of g's header and time signature with the mode's Type tag
    // (0 Beat, 1 Fill, 2 Ending) and g's feel below g's parent folder,
    // nearest in intensity first; rowCount above 0 limits them.
    virtual std::vector<MidiEntityInfo> similarGrooves(const std::string& entityId, int mode, int rowCount) = 0;
    // The row with kit pieces and tag groups; the default record when unknown.
    virtual MidiEntityDetails entityDetails(const std::string& entityId) = 0;
    // Headers of the grooves tagged Ending.
    virtual std::vector<std::string> endingHeaderIds() = 0;
    // The full-text search with the filter, at most limit rows.
    virtual std::vector<MidiEntityInfo> fullTextRows(const GrooveQuery& filter, int limit) = 0;
    virtual bool hasBeatTag(const std::string& entityId) = 0;
    virtual const SongwrightTagIds& tagIds() = 0;
    // The straight 4/4 ending of the core library the connection looked up
    // when it cached its ids (an empty id when it has none).
    virtual MidiEntityInfo fallbackEnding() = 0;
};
