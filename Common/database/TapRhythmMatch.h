// The tap-rhythm match over a groove database file's in-memory indexes (the
// patterns come from HitPatternMaker).
#pragma once

#include <cstddef>
#include <vector>

#include "database/GrooveQuery.h"
#include "database/RhythmMatch.h"

namespace groovedb {

class GrooveIndexSource;

// Several readings of one query in one pass over the grooves: every groove of
// a reading's pattern length that passes the filter is scored from the
// file's patterns (patterns[group][bar], bars beyond barCount (at most 2)
// only count among the query's hits), ranked by its nearest reading (the
// reading's penalty added), and the nearest maxResults are kept, sorted by
// distance, then groove name in natural order, then id. Readings without
// patterns count for nothing; results stay as they were when none has any,
// or when the indexes cannot be read, and are emptied when nothing can match
// (no hit, a tempo bound that is no integer, no usable header id).
void matchRhythmReadings(GrooveIndexSource& indexes, std::vector<HitPatternReading> readings, GrooveQuery filter,
                         std::vector<RhythmMatch>& results, size_t maxResults);

}  // namespace groovedb
