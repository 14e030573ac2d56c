// One entry of the browser's search history: everything that defines a
// search (filters, rhythm pattern, online and favourite switches, sort order,
// selection) at the moment it was recorded. A snapshot owns its pattern copy
// and moves, never copies, between the history lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/GrooveQuery.h"
#include "midi/MidiContainer.h"

struct SearchSnapshot
{
    std::unique_ptr<MidiContainer> pattern;   // the rhythm search pattern, or none
    GrooveQuery query;
    std::string selectedEntityId;
    int32_t selectedRow = -1;
    bool favoritesOnly = false;
    bool searchOnlyOnline = false;
    bool onlineSearchMode = false;
    int32_t sortColumn = -1;       // -1: by score
    int32_t sortDescending = 1;    // non-zero: descending
    int32_t resultCount = 0;
    int32_t knockseekState = 2;
};
