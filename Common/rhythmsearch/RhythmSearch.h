// The tap-rhythm search: a query rhythm (tapped, or taken from a groove or a
// song block) becomes one hit string per kit piece and bar, and the groove
// database ranks its grooves by their pattern distance to it.
#pragma once

#include <string>
#include <vector>

#include "database/GrooveQuery.h"
#include "database/RhythmMatch.h"

class GrooveRhythmLookup;
class HitPatternMaker;
class LoopContainer;
class MidiLoop;
class PieceVendor;

// Most bars of a query that the match compares.
inline constexpr int kMaxRhythmQueryBars = 2;
// Positions compared of a query of two bars (and of none).
inline constexpr float kDefaultCompareLength = 32.0f;

// What the match receives for one query.
struct RhythmQuery
{
    int kickPiece = -1;        // the last piece whose name holds "Kick"; -1 none
    int snarePiece = -1;       // the last piece whose name holds "Snare"; -1 none
    int powerHandPiece = -1;   // the query loop's dominant piece; -1 none
    int barCount = 0;          // 0, 1 or 2
    // Leading positions of a stored bar that are compared when the query is
    // shorter than a bar: (window length / bar length) x positions of one bar.
    float compareLength = kDefaultCompareLength;
    int firstBar = 0;          // the loop's bar the kept strings begin with
    std::vector<std::vector<std::string>> patterns;   // [piece][bar]
    // The two bars a repeated bar was searched for, as they were played
    // ([piece][bar]); empty when the query kept its bars.
    std::vector<std::vector<std::string>> takePatterns;

    bool hasHits() const;
};

// The query of a loop: the bars of the window (the block's visible range in
// loop time, or the whole loop without a block), trimmed: two equal bars are
// one, a tapped query ends at its first silent bar, a longer query keeps its
// first bar with hits. No patterns for a window without bars.
RhythmQuery makeRhythmQuery(const HitPatternMaker& hitPatterns, const MidiLoop& queryLoop, const PieceVendor& vendor,
                            const LoopContainer* block, bool tapped);

// The shifts (beats) a tapped query is also read with: a start up to an
// eighth note late or early, in sixteenths. The taps are turned inside the
// window's whole bars (the tap recorder loops them).
inline constexpr double kTapShifts[] = {0.0, -0.25, 0.25, -0.5, 0.5};
// Added to a groove's distance when only a shifted reading of the taps
// found it (percent, as the distance).
inline constexpr float kTapShiftPenalty = 5.0f;

// Ranks the grooves that pass the filter by their distance to the query loop,
// nearest first, into results: the nearest `limit` of them, the match's
// most (5000) for -1. A tapped query is matched as tapped and in every
// reading of kTapShifts, each groove ranked by its nearest reading. A null
// loop, a loop without events or a window without bars leaves results
// untouched; a query without hits runs no match and empties them.
void searchGroovesByRhythm(GrooveRhythmLookup& connection, const MidiLoop* queryLoop, const PieceVendor& vendor,
                           const LoopContainer* block, bool tapped, GrooveQuery filter,
                           std::vector<RhythmMatch>& results, int limit);
