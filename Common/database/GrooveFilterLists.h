// The value lists of a groove database that the browser's filter columns are
// built from: its libraries, kit pieces, power hands, time signatures, tags,
// resolutions and genres, and the value ranges of its grooves. The
// provider's filter model reads them of the active and the user database
// without the connection's other work.
#pragma once

#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/GrooveLibraryList.h"

struct MidiLibraryInfo;
struct TagGroupInfo;

class GrooveFilterLists : public GrooveLibraryList
{
public:
    // Id-name pairs in the order SQLite returns the rows.
    virtual std::vector<IdNamePair> getTimeSignatures() = 0;
    virtual std::vector<IdNamePair> getResolutions() = 0;
    // (name, id) pairs: the one list with the name first.
    virtual std::vector<IdNamePair> getGenres() = 0;
    // The kit-piece cache: read from KITPIECES while it is empty; loading a
    // mapping's kit pieces replaces it, in that mapping's order (the library
    // list is not read).
    virtual std::vector<KitPieceInfo> getKitPieces(std::vector<MidiLibraryInfo> libraryList) = 0;
    virtual std::vector<KitPieceInfo> getUsedKitPieces() = 0;
    virtual std::vector<KitPieceInfo> getUsedPowerHands() = 0;
    // The tags some groove carries, by group, ordered by name; stops a
    // background run first.
    virtual std::vector<TagGroupInfo> getUsedTags() = 0;
    virtual ValueRanges getValueRanges() = 0;

protected:
    ~GrooveFilterLists() = default;
};
