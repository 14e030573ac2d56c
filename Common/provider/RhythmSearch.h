// The tap-rhythm search over the groove database: the query loop's bars as
// hit patterns of every instrument group, ranked by the connection's
// pattern match.
#pragma once

#include <string>
#include <vector>

#include "GrooveQuery.h"
#include "RhythmMatch.h"

class MidiLoop;
class PieceVendor;
class SQLMidiConnection;

// What the match receives for one query loop.
struct RhythmQuery
{
    int kickGroup = -1;    // the last group whose name holds "Kick"; -1 none
    int snareGroup = -1;   // the last group whose name holds "Snare"; -1 none
    int leadGroup = -1;    // the loop's dominant group
    int barCount = 0;      // bars compared: those of the loop, at most 2
    float compareLength = 0.0f;   // 32nd notes per bar
    std::vector<std::vector<std::string>> patterns;   // [group][bar]
};

// Most bars of a query that the match compares.
inline constexpr int kMaxRhythmQueryBars = 2;

RhythmQuery makeRhythmQuery(SQLMidiConnection& connection, const MidiLoop& queryLoop, const PieceVendor& vendor);

// Appends the grooves matching the query loop under the filter, nearest
// first; limit -1 keeps every match. Nothing for a vendor without groups.
void searchGroovesByRhythm(SQLMidiConnection& connection, const MidiLoop& queryLoop, const PieceVendor& vendor,
                           const GrooveQuery& filter, std::vector<RhythmMatch>& results, int limit);
