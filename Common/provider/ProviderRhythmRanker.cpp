/*
 * Wraps searchGroovesByRhythm in the provider's RhythmRanker type and fixes the result limit.
 */
#include "provider/ProviderRhythmRanker.h"

#include <utility>
#include <vector>

#include "rhythmsearch/RhythmSearch.h"

ProviderTypes::RhythmRanker rhythmSearchRanking()
{
    // The lambda captures nothing, so it depends on no object's lifetime; the filter arrives by
    // value and is moved on.
    return [](GrooveRhythmLookup& connection, const MidiLoop* queryLoop, const PieceVendor& vendor,
              const LoopContainer* pattern, bool tapped, GrooveQuery filter, std::vector<RhythmMatch>& results) {
        // The provider keeps the nearest hundred.
        searchGroovesByRhythm(connection, queryLoop, vendor, pattern, tapped, std::move(filter), results,
                              ProviderTypes::kMaxRankedGrooves);
    };
}
