// One groove with more than its result row: its kit pieces and its tags
// grouped by tag group.
#pragma once

#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "database/TagGroupInfo.h"
#include "database/MidiEntityInfo.h"

struct MidiEntityDetails
{
    MidiEntityInfo info;                    // default values for an unknown groove
    std::vector<KitPieceInfo> kitPieces;    // one per kit-piece assignment, prio -1
    std::vector<TagGroupInfo> tagGroups;    // ascending group id, only groups the groove uses
};
