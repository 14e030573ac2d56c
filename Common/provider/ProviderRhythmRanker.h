// The rhythm engine's search as the ranking of the groove database
// provider's Knockseek searches; the editor hands it to the provider it
// creates (setRhythmRanker).
#pragma once

#include "provider/ProviderTypes.h"

// The provider's ranking thread then runs searchGroovesByRhythm on its
// connection copy with a copy of the filter, for the hundred it keeps.
ProviderTypes::RhythmRanker rhythmSearchRanking();
