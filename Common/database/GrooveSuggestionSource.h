// What the Songwright's song-part suggestions ask of the groove database
// they read, beside the rhythm search: a header by name, the libraries, the
// candidates of a part nearest in intensity, one groove in detail, the
// headers that hold endings, the full-text search as records, the Beat tag
// test and the ending to fall back to. The suggestions' loader owns a
// read-only copy of the database through it (GrooveReadingCopies.h) and
// closes it when it is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/GrooveRhythmLookup.h"

struct GrooveQuery;
struct MidiEntityDetails;
struct MidiEntityInfo;
struct MidiLibraryInfo;

class GrooveSuggestionSource : public GrooveRhythmLookup
{
public:
    // Deleting the copy through its face ends the connection.
    virtual ~GrooveSuggestionSource() = default;

    // Stops running work and closes the handle.
    virtual int close() = 0;
    // Empty when no header has that name.
    virtual std::string findHeaderIdByName(const std::string& name) = 0;
    virtual std::vector<MidiLibraryInfo> getLibraries() = 0;
    // Grooves of the same header and time signature as the groove, tagged
    // with the part type's tag (0 beat, 1 fill, 2 ending) and the groove's
    // feel, below the groove's parent folder, nearest in intensity first; a
    // row count above 0 limits the list.
    virtual std::vector<MidiEntityInfo> getCandidatesByIntensity(std::string entityId, int32_t partType,
                                                                 int32_t rowCount) = 0;
    // The groove's row, kit pieces and tags by group; the default record for
    // an unknown id.
    virtual MidiEntityDetails getEntityInfo(std::string entityId) = 0;
    // Headers of the grooves carrying the cached "Ending" tag.
    virtual std::vector<std::string> getEndingHeaderIds() = 0;
    // The groove search in the foreground as records; a limit above 0
    // replaces the row limit.
    virtual std::vector<MidiEntityInfo> searchGrooveRows(GrooveQuery filter, int limit) = 0;
    virtual bool hasBeatTag(const std::string& entityId) = 0;
    // The straight 4/4 ending of the core library looked up with the cached
    // ids (an empty id when there is none).
    virtual const MidiEntityInfo& defaultEnding() const = 0;
};
