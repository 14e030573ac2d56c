#include "provider/ProviderRhythmRanker.h"

#include <utility>

#include "rhythmsearch/RhythmSearch.h"
#include "provider/SQLMidiDataProvider.h"

void useRhythmSearchForRanking(SQLMidiDataProvider& provider)
{
    provider.setRhythmRanker([](SQLMidiConnection& connection, const MidiLoop* queryLoop, const PieceVendor& vendor,
                                const LoopContainer* pattern, bool tapped, GrooveQuery filter,
                                std::vector<RhythmMatch>& results) {
        // The provider keeps the nearest hundred.
        searchGroovesByRhythm(connection, queryLoop, vendor, pattern, tapped, std::move(filter), results,
                              SQLMidiDataProvider::kMaxRankedGrooves);
    });
}
